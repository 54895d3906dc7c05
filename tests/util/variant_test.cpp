/*
 * Pins down how a Variant reads, stores, shares and empties its values, mostly through tables of
 * named cases run by one loop. Reading converts the payload and leaves it as it is. A setter
 * converts its argument into the type already held, and only an empty value takes the argument's
 * type. Copies share one reference-counted payload until one of them is written, so tests compare
 * payload addresses and counts as well as contents. Two texts are checked: the payload's own, from
 * GetData()->ToString(), and the display text of Variant::ToString, which differ for dates and
 * currencies.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <ctime>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/variant.h"
#include "util/variant_data.h"

namespace {

using util::Currency;
using util::Decimal;
using util::Variant;
using util::VariantType;

std::string Narrow(const std::wstring& text) { return platform::ToUtf8(text); }

// The length comes from the string, so an empty text makes a Blob of size 0. Callers pass
// temporaries and read the value later, which works only because SetBlob copies the bytes.
Variant Blob(const std::string& bytes) {
  Variant v(VariantType(util::VariantBlob));
  v.SetBlob(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return v;
}

// Builds the date from UTC fields, so its seconds don't depend on the machine's time zone, unlike
// the day, month, year constructor of wxDateTime, which takes local time. tm counts years from
// 1900 and months from 0, as wxDateTime::Month does. The constructor used here takes milliseconds:
// 2 January 1970 is 86400 seconds, passed as 86400000.
wxDateTime Utc(int year, wxDateTime::Month month, int day, int hour = 0, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return wxDateTime(wxLongLong(static_cast<long long>(timegm(&tm)) * 1000));
}

Variant DecimalValue(const wchar_t* text) { return Variant(Decimal(std::wstring(text))); }
Variant CurrencyValue(const wchar_t* text, int id = -1) { return Variant(Currency(std::wstring(text), id)); }

TEST(VariantTypes, FactoryCodes) {
  struct Case {
    int code;
    int type;
  };
  // The code is not always the resulting type: 7 and 8 both give type 8, while -1 and 11, outside
  // the range, give the empty type 0.
  const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3},   {4, 4}, {5, 5},
                        {6, 6},  {7, 8}, {8, 8}, {9, 9}, {10, 10}, {11, 0}};
  for (const Case& c : cases) {
    const Variant v{VariantType(c.code)};
    EXPECT_EQ(v.GetType(), c.type) << "code " << c.code;
  }
  // A Date made from its code alone starts as the null date, so it reads as null from the start.
  const Variant date{VariantType(7)};
  EXPECT_TRUE(date.GetDateRef().IsEqualTo(util::NullDate()));
  EXPECT_TRUE(date.IsNull());
  EXPECT_EQ(Variant(VariantType(util::VariantCurrency)).ToString(0, 2), L"0.00");
  EXPECT_EQ(Variant(VariantType(util::VariantCurrency)).GetData()->ToString(), Currency().ToString(-1, 0));
}

// Each payload type read as each type.
TEST(VariantConversions, ReadingByPayloadType) {
  int target = 0;
  struct Case {
    const char* name;
    Variant value;
    int toInt;
    bool toBool;
    double toDouble;
    std::wstring payloadText;
  };
  const wxDateTime day2 = Utc(1970, wxDateTime::Jan, 2);
  // Fractions are cut toward zero, so -2.5 reads as -2. Text is read as far as it forms a number:
  // " 12abc" gives 12. ToBool of a text goes by its spelling and not by that number: "No" and
  // "0.00" are false, yet " 0" is true because of the space. A date before 1970 reads as -1, like
  // the null date, and not as its -86400 seconds; ToBool tells the two apart. Bytes that are not
  // valid UTF-8 give an empty text instead of a partial one.
  const Case cases[] = {
      {"Int", Variant(-42), -42, true, -42.0, L"-42"},
      {"IntZero", Variant(0), 0, false, 0.0, L"0"},
      {"Bool", Variant(true), 1, true, 1.0, L"1"},
      {"Double", Variant(3.14159), 3, true, 3.14159, L"3.14"},
      {"DoubleNegative", Variant(-2.5), -2, true, -2.5, L"-2.50"},
      {"DoubleNaN", Variant(std::nan("")), 0, true, std::nan(""), L"nan"},
      {"StringHex", Variant(L"0x1A"), 26, true, 26.0, L"0x1A"},
      {"StringNumber", Variant(L" 12abc"), 12, true, 12.0, L" 12abc"},
      {"StringFalse", Variant(L"No"), 0, false, 0.0, L"No"},
      {"StringZeroes", Variant(L"0.00"), 0, false, 0.0, L"0.00"},
      {"StringSpaceZero", Variant(L" 0"), 0, true, 0.0, L" 0"},
      {"Pointer", Variant(static_cast<void*>(&target)), 0, false, 0.0, L""},
      {"Blob", Blob("abc"), 0, false, 0.0, L"abc"},
      {"BlobInvalidUtf8", Blob("a\xC3"), 0, false, 0.0, L""},
      {"BlobOverlong", Blob("\xC0\xAF"), 0, false, 0.0, L""},
      {"Date", Variant(day2), 86400, true, 86400.0, L"19700102"},
      {"DateBefore1970", Variant(Utc(1969, wxDateTime::Dec, 31)), -1, true, -1.0, L"19691231"},
      {"NullDate", Variant(util::NullDate()), -1, false, -1.0, L""},
      {"Decimal", DecimalValue(L"-7.90"), -7, true, -7.9, L"-7.90"},
      {"Currency", CurrencyValue(L"1234.5"), 1234, true, 1234.5, L"\u221e1,234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.ToInt(), c.toInt);
    EXPECT_EQ(c.value.ToBool(), c.toBool);
    // NaN is unequal to itself, so the equality check below would fail on a correct result.
    if (std::isnan(c.toDouble))
      EXPECT_TRUE(std::isnan(c.value.ToDouble()));
    else
      EXPECT_DOUBLE_EQ(c.value.ToDouble(), c.toDouble);
    EXPECT_EQ(Narrow(c.value.GetData()->ToString()), Narrow(c.payloadText));
  }
}

TEST(VariantConversions, DisplayTextByPlaces) {
  struct Case {
    const char* name;
    Variant value;
    int places;
    std::wstring text;
  };
  // A places value of -1 means six decimals for a Double but the number's own scale for a Decimal.
  // Halves round away from zero, so 2.5 at 0 places is 3, where printf would usually print 2. The
  // Decimal 1.005 gives 1.01 because it is held exactly; the nearest double lies just below and
  // would round to 1.00.
  const Case cases[] = {
      {"Empty", Variant(), 2, L""},
      {"Pointer", Variant(static_cast<void*>(nullptr)), 2, L""},
      {"Int", Variant(5), 2, L"5"},
      {"DoubleTwo", Variant(3.14159), 2, L"3.14"},
      {"DoubleMinusOne", Variant(3.14159), -1, L"3.141590"},
      {"DoubleHalfAway", Variant(2.5), 0, L"3"},
      {"String", Variant(L"x y"), 0, L"x y"},
      {"Date", Variant(wxDateTime(15, wxDateTime::Mar, 2026, 9, 30, 5)), 2, L"2026-03-15 09:30:05"},
      {"DecimalOwnScale", DecimalValue(L"1.5"), -1, L"1.5"},
      {"DecimalPlaces", DecimalValue(L"1.005"), 2, L"1.01"},
      // A currency prints without symbol or grouping here.
      {"Currency", CurrencyValue(L"1234.5"), 2, L"1234.50"},
      {"Blob", Blob("\xC3\xA9t\xC3\xA9"), 2, L"\u00e9t\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(c.value.ToString(0, c.places)), Narrow(c.text)) << c.name;
}

TEST(VariantConversions, DatesFromNumbersAndText) {
  // Numbers are taken as seconds since 1970. Zero gives the null date instead of 1 January 1970,
  // and a negative number gives an invalid date, which is a different result.
  EXPECT_TRUE(Variant(0).ToDate().IsEqualTo(util::NullDate()));
  EXPECT_FALSE(Variant(-1).ToDate().IsValid());
  EXPECT_TRUE(Variant(86400).ToDate().IsEqualTo(Utc(1970, wxDateTime::Jan, 2)));
  EXPECT_TRUE(Variant(false).ToDate().IsEqualTo(util::NullDate()));
  // The fraction is cut, not rounded: 1.9 becomes second 1, which is 1000 milliseconds.
  EXPECT_TRUE(Variant(1.9).ToDate().IsEqualTo(wxDateTime(wxLongLong(1000))));
  EXPECT_TRUE(Variant(L"").ToDate().IsEqualTo(util::NullDate()));
  EXPECT_FALSE(Variant(L"99999").ToDate().IsValid());  // a digit text that fails its check
  EXPECT_TRUE(Variant(L"20260315").ToDate().IsEqualTo(wxDateTime(15, wxDateTime::Mar, 2026)));
  EXPECT_TRUE(Variant(static_cast<void*>(nullptr)).ToDate().IsEqualTo(util::NullDate()));
  EXPECT_TRUE(DecimalValue(L"86400.7").ToDate().IsEqualTo(Utc(1970, wxDateTime::Jan, 2)));
  // GetDateRef never converts.
  EXPECT_TRUE(Variant(86400).GetDateRef().IsEqualTo(util::NullDate()));
  EXPECT_TRUE(Variant(5).GetStringRef().empty());
  // %ss followed by d yields the day with its English ordinal ending, here 22nd, which plain
  // strftime has no code for.
  EXPECT_EQ(Variant(wxDateTime(22, wxDateTime::Mar, 2026)).FormatDate(L"%ssd of %B"), L"22nd of March");
  // The number is first read as a date, and 0 is the null date, so there is nothing to format.
  EXPECT_EQ(Variant(0).FormatDate(L"standard"), L"");
}

TEST(VariantConversions, DecimalsAndCurrencies) {
  struct Case {
    const char* name;
    Variant value;
    std::wstring decimal;  // ToDecimal with its own scale
    std::wstring money;    // ToCurrency as money text
    int id;
  };
  int target = 0;
  // The scale of the decimal depends on the source: an Int gives none, a Double, Pointer or Date
  // gives six places, and text or Decimal keeps the places it was written with. As money, the
  // minus sign goes in front of the symbol.
  const Case cases[] = {
      {"Int", Variant(-12), L"-12", L"-\u221e12.00", -1},
      {"Bool", Variant(true), L"1", L"\u221e1.00", -1},
      {"Double", Variant(2.5), L"2.500000", L"\u221e2.50", -1},
      // ToDecimal of a text does not clean it; the currency reading does.
      {"StringPlain", Variant(L"12.50"), L"12.50", L"\u221e12.50", -1},
      {"StringBrackets", Variant(L"(12.50)"), L"0.00", L"-\u221e12.50", -1},
      {"Pointer", Variant(static_cast<void*>(&target)), L"0.000000", L"\u221e0.00", -1},
      {"Date", Variant(Utc(1970, wxDateTime::Jan, 2)), L"86400.000000", L"\u221e86,400.00", -1},
      {"Decimal", DecimalValue(L"3.25"), L"3.25", L"\u221e3.25", -1},
      {"CurrencyKeepsId", CurrencyValue(L"4.5", 7), L"4.5", L"\u221e4.50", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Narrow(c.value.ToDecimal().ToString(-1, 0)), Narrow(c.decimal));
    const Currency money = c.value.ToCurrency();
    EXPECT_EQ(Narrow(money.ToString(2, 0)), Narrow(c.money));
    // Only a Currency brings an id with it; each other source in the table reports -1.
    EXPECT_EQ(money.GetCurrencyId(), c.id);
  }
  const Variant empty;
  EXPECT_EQ(empty.ToDecimal().ToString(-1, 0), L"0");
  // The symbol marks a currency read from an empty value, so callers can tell it from a real
  // amount of zero.
  EXPECT_EQ(empty.ToCurrency().GetSymbol(), L"N/A");
  EXPECT_EQ(empty.ToCurrency().GetCurrencyId(), -1);
}

TEST(VariantConversions, BlobNumbersWriteTheDebugLine) {
  testsupport::DebugLines debug;
  EXPECT_EQ(Blob("12.5").ToDecimal().ToString(-1, 0), L"12.5");
  EXPECT_EQ(Blob("").ToDecimal().ToString(-1, 0), L"0");
  EXPECT_EQ(Blob("").ToCurrency().GetSymbol(), L"N/A");
  EXPECT_EQ(Blob("7").ToCurrency().ToString(2, 0), L"\u221e7.00");
  // Each of the four conversions writes exactly one line. The empty blobs count too, and the
  // currency readings write the same decimal wording.
  ASSERT_EQ(debug.Lines().size(), 4u);
  for (const auto& line : debug.Lines()) EXPECT_EQ(line, L"Really shouldn't do Blob->Decimal conversions");
  EXPECT_EQ(Blob("").ToString(), L"");
}

TEST(VariantConversions, PointersAndBuffers) {
  int target = 0;
  EXPECT_EQ(Variant(static_cast<void*>(&target)).ToPointer(), &target);
  const Variant text(L"abc");
  // For a String the pointer leads into the value's own buffer, not to a copy, so it is good only
  // while that value lives unchanged.
  EXPECT_EQ(text.ToPointer(), text.GetStringRef().c_str());
  const Variant blob = Blob("xy");
  // Fatal, because the next line would build a string from a null pointer.
  ASSERT_NE(blob.ToPointer(), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(blob.ToPointer()), 2), "xy");
  EXPECT_EQ(Variant(5).ToPointer(), nullptr);
  EXPECT_EQ(Variant().ToPointer(), nullptr);
}

TEST(VariantConversions, SizesInUtf16Bytes) {
  // A String counts its UTF-16 units plus a terminator, two bytes each: "abc" is (3 + 1) * 2 = 8,
  // and even an empty text takes 2. A Blob reports its plain byte count, and types without a
  // buffer report 0.
  EXPECT_EQ(Variant(L"").GetSize(), 2);
  EXPECT_EQ(Variant(L"abc").GetSize(), 8);
  EXPECT_EQ(Variant(L"a\U0001F600").GetSize(), 8);  // the emoji is two UTF-16 units
  EXPECT_EQ(Blob("abcd").GetSize(), 4);
  EXPECT_EQ(Variant(5).GetSize(), 0);
  EXPECT_EQ(Variant().GetSize(), 0);
}

// Each setter into a payload of each type.
TEST(VariantConversions, StoringByPayloadType) {
  struct Case {
    const char* name;
    int type;
    std::function<void(Variant&)> set;
    std::wstring text;  // the payload's ToString afterwards
  };
  // The payload's type decides how the argument is converted. Brackets mean a negative number when
  // text is stored into a Decimal, so "(12.50)" becomes -12.50, although ToDecimal on a String
  // holding the same text gives 0.00. NaN stored into a Bool is true, since it isn't zero. The
  // scale follows the source: a Bool or an empty text leaves six places, a date gives the whole
  // number 86400. Pairs with no conversion, such as a pointer into an Int, leave the starting
  // value alone.
  const Case cases[] = {
      {"IntIntoString", util::VariantString, [](Variant& v) { v.SetInt(5); }, L"5"},
      {"HexTextIntoInt", util::VariantInt, [](Variant& v) { v.SetString(L"0x1A"); }, L"26"},
      {"TextIntoInt", util::VariantInt, [](Variant& v) { v.SetString(L"12abc"); }, L"12"},
      {"WordIntoDouble", util::VariantDouble, [](Variant& v) { v.SetString(L"abc"); }, L"0.00"},
      {"BracketsIntoDecimal", util::VariantDecimal, [](Variant& v) { v.SetString(L"(12.50)"); }, L"-12.50"},
      {"EmptyIntoDecimal", util::VariantDecimal, [](Variant& v) { v.SetString(L""); }, L"0.000000"},
      {"DoubleIntoInt", util::VariantInt, [](Variant& v) { v.SetDouble(2.999); }, L"2"},
      {"NegativeDoubleIntoInt", util::VariantInt, [](Variant& v) { v.SetDouble(-2.5); }, L"-2"},
      {"DoubleIntoString", util::VariantString, [](Variant& v) { v.SetDouble(2.5); }, L"2.50"},
      {"DoubleIntoBool", util::VariantBool, [](Variant& v) { v.SetDouble(std::nan("")); }, L"1"},
      {"BoolIntoDecimal", util::VariantDecimal, [](Variant& v) { v.SetBool(true); }, L"1.000000"},
      {"BoolIntoDouble", util::VariantDouble, [](Variant& v) { v.SetBool(true); }, L"1.00"},
      {"IntZeroIntoDate", util::VariantDate, [](Variant& v) { v.SetInt(0); }, L""},
      {"DayIntoDate", util::VariantDate, [](Variant& v) { v.SetInt(86400); }, L"19700102"},
      {"DateIntoDecimal", util::VariantDecimal, [](Variant& v) { v.SetDate(Utc(1970, wxDateTime::Jan, 2)); }, L"86400"},
      {"DateIntoInt", util::VariantInt, [](Variant& v) { v.SetDate(Utc(1970, wxDateTime::Jan, 2)); }, L"86400"},
      {"NullDateIntoBool", util::VariantBool, [](Variant& v) { v.SetDate(util::NullDate()); }, L"0"},
      {"DateIntoString", util::VariantString, [](Variant& v) { v.SetDate(wxDateTime(3, wxDateTime::Feb, 2026)); },
       L"20260203"},
      {"DecimalIntoInt", util::VariantInt, [](Variant& v) { v.SetDecimal(Decimal(std::wstring(L"-9.99"))); }, L"-9"},
      {"DecimalIntoString", util::VariantString, [](Variant& v) { v.SetDecimal(Decimal(std::wstring(L"1.50"))); },
       L"1.50"},
      // A currency passed as a decimal converts as money.
      {"CurrencyAsDecimalIntoString", util::VariantString,
       [](Variant& v) { v.SetDecimal(Currency(std::wstring(L"1234.5"))); }, L"\u221e1,234.50"},
      {"CurrencyIntoString", util::VariantString, [](Variant& v) { v.SetCurrency(Currency(std::wstring(L"2"))); },
       L"\u221e2.00"},
      {"CurrencyIntoDecimal", util::VariantDecimal,
       [](Variant& v) { v.SetCurrency(Currency(std::wstring(L"2.5"), 7)); }, L"2.5"},
      {"DecimalIntoCurrency", util::VariantCurrency, [](Variant& v) { v.SetDecimal(Decimal(std::wstring(L"3"))); },
       L"\u221e3.00"},
      {"TextIntoBlob", util::VariantBlob, [](Variant& v) { v.SetString(L"\u00e9"); }, L"\u00e9"},
      {"PointerIgnoredByInt", util::VariantInt, [](Variant& v) { v.SetPointer(&v); }, L"0"},
      {"BlobIgnoredByString", util::VariantString,
       [](Variant& v) { v.SetBlob(reinterpret_cast<const unsigned char*>("x"), 1); }, L""},
      {"IntIgnoredByBlob", util::VariantBlob, [](Variant& v) { v.SetInt(3); }, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is typed but otherwise blank, so the rows about ignored arguments expect that
    // type's default text, such as 0 for an Int.
    Variant v{VariantType(c.type)};
    c.set(v);
    EXPECT_EQ(v.GetType(), c.type);
    EXPECT_EQ(Narrow(v.GetData()->ToString()), Narrow(c.text));
  }
}

TEST(VariantConversions, SettersOnEmptyValuesTakeTheirOwnType) {
  struct Case {
    std::function<void(Variant&)> set;
    int type;
  };
  int target = 0;
  const Case cases[] = {
      {[](Variant& v) { v.SetInt(1); }, util::VariantInt},
      {[](Variant& v) { v.SetBool(true); }, util::VariantBool},
      {[](Variant& v) { v.SetDouble(1.5); }, util::VariantDouble},
      {[](Variant& v) { v.SetString(L"x"); }, util::VariantString},
      {[](Variant& v) { v.SetDate(wxDateTime::Now()); }, util::VariantDate},
      {[](Variant& v) { v.SetDecimal(Decimal(2)); }, util::VariantDecimal},
      {[](Variant& v) { v.SetCurrency(Currency()); }, util::VariantCurrency},
      {[&](Variant& v) { v.SetPointer(&target); }, util::VariantPointer},
      {[](Variant& v) { v.SetBlob(nullptr, 0); }, util::VariantBlob},
  };
  for (const Case& c : cases) {
    // This value has no payload at all, so the setter creates one. The type follows from which
    // setter is called, even when it gets a default Currency or a null blob of length 0.
    Variant v;
    c.set(v);
    EXPECT_EQ(v.GetType(), c.type);
  }
}

TEST(VariantConversions, CurrencyStoresKeepTheirIdOrTakeTheNewOne) {
  Variant v(Currency(std::wstring(L"1"), 7));
  // A plain decimal replaces the amount and its scale but not the currency id. SetInt below
  // behaves the same way.
  v.SetDecimal(Decimal(std::wstring(L"5.5")));
  EXPECT_EQ(v.ToCurrency().GetCurrencyId(), 7);
  EXPECT_EQ(v.ToString(0, -1), L"5.5");
  // A Currency carries an id of its own, and that one replaces the stored 7.
  v.SetCurrency(Currency(std::wstring(L"2"), 3));
  EXPECT_EQ(v.ToCurrency().GetCurrencyId(), 3);
  v.SetInt(4);
  EXPECT_EQ(v.ToCurrency().GetCurrencyId(), 3);
  EXPECT_EQ(v.ToInt(), 4);
}

TEST(VariantNull, MarkersAndTheirReadings) {
  Variant i(7);
  // Shares the payload with i, so SetNull has to give i a payload of its own first, or this copy
  // would turn null too.
  const Variant before = i;
  i.SetNull();
  EXPECT_TRUE(i.IsNull());
  // The stored marker never shows in a reading: a null Int gives 0, and the same holds for a null
  // Double below.
  EXPECT_EQ(i.ToInt(), 0);
  EXPECT_EQ(i.ToString(), L"0");
  EXPECT_FALSE(before.IsNull());
  EXPECT_EQ(before.ToInt(), 7);
  // A copy keeps the marker.
  Variant copy = i;
  copy.SetNull();
  EXPECT_TRUE(copy.IsNull());

  Variant d(2.5);
  d.SetNull();
  EXPECT_TRUE(d.IsNull());
  EXPECT_EQ(d.ToDouble(), 0.0);

  Variant s(L"x");
  // A String has no null marker, so SetNull leaves the text in place and the value stays non-null.
  s.SetNull();
  EXPECT_FALSE(s.IsNull());
  EXPECT_EQ(s.ToString(), L"x");
  EXPECT_TRUE(Variant().IsNull());
  // For dates, null is judged by the date itself and needs no SetNull: the null date, time 0 and
  // an invalid date all count.
  EXPECT_TRUE(Variant(util::NullDate()).IsNull());
  EXPECT_TRUE(Variant(wxDateTime(wxLongLong(0))).IsNull());
  EXPECT_TRUE(Variant(util::InvalidDate()).IsNull());
  EXPECT_FALSE(Variant(wxDateTime(1, wxDateTime::Jan, 2026)).IsNull());
}

TEST(VariantCopyOnWrite, ACopyNeverChanges) {
  Variant a(1);
  Variant b = a;
  EXPECT_EQ(a.GetData(), b.GetData());
  EXPECT_EQ(a.GetData()->GetRefCount(), 2);
  // The count is 2 here, so the setter moves a to a new payload and gives up its share of the old
  // one. That leaves two payloads with a count of 1 each.
  a.SetInt(2);
  EXPECT_EQ(b.ToInt(), 1);
  EXPECT_EQ(a.ToInt(), 2);
  EXPECT_NE(a.GetData(), b.GetData());
  EXPECT_EQ(a.GetData()->GetRefCount(), 1);
  EXPECT_EQ(b.GetData()->GetRefCount(), 1);

  // In place when unshared.
  const util::VariantData* own = a.GetData();
  a.SetInt(3);
  EXPECT_EQ(a.GetData(), own);

  Variant text(L"abc");
  Variant textCopy = text;
  // Appending changes the text in place, so it needs the same split as a setter, or textCopy would
  // grow too.
  text += Variant(L"d");
  EXPECT_EQ(textCopy.ToString(), L"abc");
  EXPECT_EQ(text.ToString(), L"abcd");

  Variant blob = Blob("12");
  Variant blobCopy = blob;
  blob.SetBlob(reinterpret_cast<const unsigned char*>("345"), 3);
  EXPECT_EQ(blobCopy.GetSize(), 2);
  EXPECT_EQ(blob.GetSize(), 3);
}

TEST(VariantCopyOnWrite, AssignmentKeepsTheCount) {
  Variant a(1);
  Variant& same = a;
  // Self-assignment with a count of 1: dropping the old reference before taking the new one would
  // free the payload still being assigned.
  a = same;
  EXPECT_EQ(a.GetData()->GetRefCount(), 1);
  Variant b = a;
  b = a;
  EXPECT_EQ(a.GetData()->GetRefCount(), 2);
  a.Assign(b);
  EXPECT_EQ(a.GetData()->GetRefCount(), 2);
  Variant c(L"x");
  // c gives up its String payload and becomes the third holder of the Int, after a and b.
  c = a;
  EXPECT_EQ(a.GetData()->GetRefCount(), 3);
  c.Clear();
  EXPECT_EQ(c.GetType(), 0);
  EXPECT_EQ(a.GetData()->GetRefCount(), 2);

  // A move hands the reference over instead of adding one: the count stays at 2 and the source is
  // left empty with type 0.
  Variant moved = std::move(b);
  EXPECT_EQ(b.GetType(), 0);
  EXPECT_EQ(moved.ToInt(), 1);
  EXPECT_EQ(a.GetData()->GetRefCount(), 2);

  Variant x(1), y(L"y");
  x.Swap(y);
  EXPECT_EQ(x.GetType(), util::VariantString);
  EXPECT_EQ(y.ToInt(), 1);
}

TEST(VariantMends, DoublesOutOfRangeSaturate) {
  struct Case {
    double value;
    int toInt;
  };
  // Converting a double outside the int range is undefined in C++, so the limits have to be
  // applied before the cast. The edges are tested from both sides: -2147483648.9 is clamped to
  // INT_MIN, while -2147483647.9 is in range and merely loses its fraction. NaN has no nearest
  // limit and gives 0.
  const Case cases[] = {{1e20, INT_MAX},   {-1e20, INT_MIN},    {2147483647.5, INT_MAX}, {-2147483648.9, INT_MIN},
                        {std::nan(""), 0}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},    {-2147483647.9, -2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(Variant(c.value).ToInt(), c.toInt) << c.value;
    // The same values go through the setter as well, since storing converts on its own path into
    // the Int payload.
    Variant i(0);
    i.SetDouble(c.value);
    // INT_MAX is the Int's null marker, so a saturated high value reads as null.
    if (c.toInt == INT_MAX) {
      EXPECT_TRUE(i.IsNull()) << c.value;
    } else {
      EXPECT_EQ(i.ToInt(), c.toInt) << c.value;
    }
  }
  EXPECT_EQ(DecimalValue(L"99999999999").ToInt(), INT_MAX);
  EXPECT_EQ(CurrencyValue(L"-99999999999").ToInt(), INT_MIN);
  // A date's seconds saturate instead of wrapping into some other date.
  EXPECT_FALSE(Variant(1e300).ToDate().IsValid());
  // NaN counts as 0 seconds, and 0 seconds is the null date.
  EXPECT_TRUE(Variant(std::nan("")).ToDate().IsEqualTo(util::NullDate()));
  // ToInt of a date after 2038 keeps the low 32 bits.
  const wxDateTime late = Utc(2106, wxDateTime::Feb, 7, 6, 28);  // 2^32 seconds and a bit
  // 06:28:00 on that day is 4294967280 seconds, 16 less than 2^32. Its low 32 bits read as an int
  // are -16, so a late date can come out negative instead of being clamped like a double.
  EXPECT_EQ(Variant(late).ToInt(), static_cast<int>(util::DateToSeconds(late) & 0xFFFFFFFF));
}

TEST(VariantMends, BlobSetFromItsOwnBytes) {
  Variant blob = Blob("abcdef");
  const auto* own = static_cast<const unsigned char*>(blob.ToPointer());
  // The source lies inside the buffer being replaced, so the three bytes have to be copied out
  // before the old buffer is freed or overwritten.
  blob.SetBlob(own + 2, 3);
  EXPECT_EQ(blob.ToString(), L"cde");
  blob.SetBlob(static_cast<const unsigned char*>(blob.ToPointer()), blob.GetSize());
  EXPECT_EQ(blob.ToString(), L"cde");
  // A null pointer makes the blob empty whatever length comes with it, and a length of 0 does so
  // whatever the pointer is.
  blob.SetBlob(nullptr, 5);
  EXPECT_EQ(blob.GetSize(), 0);
  EXPECT_EQ(blob.ToPointer(), nullptr);
  blob.SetBlob(reinterpret_cast<const unsigned char*>("x"), 0);
  EXPECT_EQ(blob.GetSize(), 0);
}

TEST(VariantMends, StringStoredFromItsOwnText) {
  Variant text(L"same");
  Variant shared = text;
  // The argument refers to text inside the payload that text is about to leave. It must stay
  // readable through the split, and the other holder must keep its value.
  text.SetString(text.GetStringRef());
  EXPECT_EQ(text.ToString(), L"same");
  EXPECT_EQ(shared.ToString(), L"same");
}

}  // namespace
