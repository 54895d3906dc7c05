// The formatter a text box makes from its format flags, by precedence.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include <wx/datetime.h>

#include "gui/controls/text_ctrl.h"
#include "util/formatter.h"

namespace {

using namespace gui;

struct FormatCase {
  const char* what;
  int flags;
  // Made with new in the table. The loop takes ownership of it, so a row must not share its
  // formatter with another.
  util::Formatter* expected;  // null: no formatter
};

// The same kind, and the same text for a spread of values (places, empty zero, separators).
void ExpectSameFormatter(const util::Formatter* actual, const util::Formatter* expected, const char* what) {
  if (!expected) {
    EXPECT_EQ(actual, nullptr) << what;
    return;
  }
  // Stops the helper here when the formatter is missing, as the lines below dereference it.
  ASSERT_NE(actual, nullptr) << what;
  // typeid on the dereferenced pointers compares the real classes, not the common base.
  EXPECT_EQ(typeid(*actual), typeid(*expected)) << what;
  // Zero shows whether it is left empty, 1234.56789 the separators and up to four places, -2.5 the
  // form of negatives, and 0.125 the rounding. The date tells the date and time formats apart.
  const util::Variant values[] = {util::Variant(0.0), util::Variant(1234.56789), util::Variant(-2.5),
                                  util::Variant(0.125), util::Variant(wxDateTime(5, wxDateTime::Mar, 2024, 15, 7))};
  for (const auto& value : values) {
    EXPECT_EQ(actual->Format(value, nullptr), expected->Format(value, nullptr))
        << what << ": " << value.ToString(0, 4);
  }
  const auto* currency = dynamic_cast<const util::IFormatterCurrency*>(actual);
  if (currency) {
    // A formatter made from flags alone has no currency chosen yet.
    EXPECT_EQ(currency->GetCurrencyId(), -1) << what;
  }
}

TEST(TextBoxFormat, FlagsChooseTheFormatterAndItsPlacesByPrecedence) {
  // Most rows set two or more competing flags, and the expected formatter shows which one wins.
  // Fixed with date, for example, gives a number with two places.
  const FormatCase cases[] = {
      {"currency with percent", kFormatCurrency | kFormatPercent, new util::FormatterCurrencyOrPercent(2)},
      {"currency wins over credit/debit", kFormatCurrency | kFormatCurrencyCrDr | kFormatNullZero,
       new util::FormatterCurrency(true, false, 2)},
      {"currency and integer: no places", kFormatCurrency | kFormatInteger, new util::FormatterCurrency(false, false, 0)},
      {"credit/debit never empties zero", kFormatCurrencyCrDr | kFormatNullZero,
       new util::FormatterCurrency(false, true, 2)},
      {"percent wins over fixed", kFormatPercent | kFormatFixed, new util::FormatterPercent(2)},
      {"fixed", kFormatFixed, new util::FormatterNumber(2, false, false, false)},
      {"precise wins over 3dp", kFormatFixed3dp | kFormatPrecise, new util::FormatterNumber(4, false, false, false)},
      {"3dp wins over integer", kFormatFixed3dp | kFormatInteger, new util::FormatterNumber(3, false, false, false)},
      {"integer with commas and empty zero", kFormatInteger | kFormatCommas | kFormatNullZero,
       new util::FormatterNumber(0, true, false, true)},
      {"number wins over date", kFormatFixed | kFormatDate, new util::FormatterNumber(2, false, false, false)},
      {"date wins over date-time", kFormatDate | kFormatDateTime, new util::FormatterDate(L"%d/%m/%Y", false)},
      {"date-time", kFormatDateTime | kFormatTime, new util::FormatterDate(L"%d/%m/%Y %sI:%M%p", false)},
      {"time", kFormatTime | kFormatTimeInt, new util::FormatterTime(L"%sI:%M %p", true)},
      {"time of day", kFormatTimeInt, new util::FormatterIntTime(L"%sI:%M %p", false)},
      {"commas alone select nothing", kFormatCommas | kFormatNullZero, nullptr},
      {"no flags", 0, nullptr},
  };
  for (const auto& c : cases) {
    // Both formatters are freed at the end of the pass, also when the comparison stops early.
    std::unique_ptr<util::Formatter> expected(c.expected);
    std::unique_ptr<util::Formatter> actual(MakeFormatter(c.flags));
    ExpectSameFormatter(actual.get(), expected.get(), c.what);
  }
}

TEST(TextBoxFormat, PlacesFollowPrecisionFlags) {
  const struct {
    int flags;
    // Precise gives 4 places and beats 3dp with 3, which beats integer with 0. With none of them
    // it is 2, so kFormatFixed adds nothing to the default.
    int places;
  } cases[] = {{0, 2},
               {kFormatFixed, 2},
               {kFormatInteger, 0},
               {kFormatFixed3dp | kFormatInteger, 3},
               {kFormatPrecise | kFormatFixed3dp | kFormatInteger, 4}};
  for (const auto& c : cases) EXPECT_EQ(FormatPlaces(c.flags), c.places) << std::hex << c.flags;
}

}  // namespace
