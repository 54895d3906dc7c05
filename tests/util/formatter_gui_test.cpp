/*
 * Checks in a live window that formatting or parsing in credit/debit mode recolours the control
 * passed as the second argument, red for a negative amount and black for a positive one, and that
 * the plain mode does not.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "util/currency.h"
#include "util/formatter.h"
#include "util/variant.h"

namespace {

// The credit/debit colouring reaches a real text control through the windowing toolkit's hook.
TEST(FormatterColour, CreditDebitColoursTheTextControl) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "formatter");
  auto* text = new wxTextCtrl(frame, wxID_ANY);
  frame->Show();
  // Blue is neither result colour, so the red seen next must come from Format.
  text->SetForegroundColour(*wxBLUE);

  const util::FormatterCurrency crdr(false, true, 2);
  EXPECT_EQ(crdr.Format(util::Variant(-5.0), text), L"\u221e5.00 DR");
  EXPECT_EQ(text->GetForegroundColour(), wxColour("RED"));
  crdr.Format(util::Variant(5.0), text);
  EXPECT_EQ(text->GetForegroundColour(), wxColour("BLACK"));
  crdr.Parse(L"(3.00)", text);
  EXPECT_EQ(text->GetForegroundColour(), wxColour("RED"));
  crdr.Parse(L"3.00 CR", text);
  EXPECT_EQ(text->GetForegroundColour(), wxColour("BLACK"));

  // Without credit/debit mode the colour is left alone.
  text->SetForegroundColour(*wxBLUE);
  util::FormatterCurrency(false, false, 2).Format(util::Variant(-5.0), text);
  util::FormatterCurrency(false, false, 2).Parse(L"-5", text);
  EXPECT_EQ(text->GetForegroundColour(), *wxBLUE);
  // The frame is the control's parent, so destroying it also destroys the control.
  frame->Destroy();
}

}  // namespace
