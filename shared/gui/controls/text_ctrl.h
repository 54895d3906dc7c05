// The framework's text box: a wxTextCtrl with a value formatter chosen by format flags, a
// read-only look, a focus highlight, keyboard navigation between controls and a few editing
// keys; and the validator that lets only numbers in a range through.
#pragma once

#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "util/variant.h"

namespace util {
class Formatter;
}

namespace gui {

// Style bits the text box reads itself; the others go to wxTextCtrl.
enum TextStyle : long {
  kTextNoFocus = 0x2,
  kTextClickable = 0x4,
  kTextFocusIfReadOnly = 0x10000,
};

// Format flags as the resource loader names them ("wxFMT_...").
enum FormatFlag : int {
  kFormatCurrency = 0x10000,
  kFormatFixed = 0x20000,
  kFormatDate = 0x40000,
  kFormatCurrencyCrDr = 0x80000,
  kFormatDateTime = 0x100000,
  kFormatPercent = 0x200000,
  kFormatPrecise = 0x400000,
  kFormatInteger = 0x800000,
  kFormatTime = 0x1000000,
  kFormatTimeInt = 0x2000000,
  kFormatCommas = 0x8000000,
  kFormatNullZero = 0x10000000,
  kFormatFixed3dp = 0x20000000,
};

// Decimal places the flags ask for: 4 precise, 3 fixed-3dp, 0 integer, else 2.
int FormatPlaces(int formatFlags);
// A new formatter for the flags, by their precedence; null when no flag selects one.
util::Formatter* MakeFormatter(int formatFlags);

class TextCtrl : public wxTextCtrl {
 public:
  TextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& position, const wxSize& size, long style,
           int formatFlags, const wxString& name);
  ~TextCtrl() override;

  void SetReadOnly(bool readOnly);
  bool IsReadOnlyLook() const { return readOnlyLook_; }

  // The formatter's reading of the text, else the text itself.
  util::Variant GetVariant();
  // Shows the value given as text through the formatter, with the text-changed event.
  void SetVariant(const wxString& text);
  // Replaces the formatter by the one of the flags; the shown text stays.
  void SetFormat(int formatFlags);
  // Takes ownership.
  void SetFormatter(util::Formatter* formatter);
  util::Formatter* GetFormatter() const { return formatter_; }
  // -1 unless the formatter is a currency formatter.
  int GetCurrencyId() const;
  // Shows the value again in the new currency and rebuilds a numeric validator's characters.
  void SetCurrencyId(int id);

  // The spell-check dialog over the text; the corrected text is shown when it returns non-zero.
  void CheckSpelling();
  bool GetSpellCheck() const { return spellCheck_; }
  void SetSpellCheck(bool on) { spellCheck_ = on; }
  bool GetEnterPasses() const { return enterPasses_; }
  void SetEnterPasses(bool passes) { enterPasses_ = passes; }

  // The one-level undo of the text box (Escape).
  void Undo() override;

  bool SetBackgroundColour(const wxColour& colour) override;
  bool Enable(bool enable = true) override;
  bool AcceptsFocus() const override;
  bool AcceptsFocusFromKeyboard() const override;

  virtual void OnSetFocus(wxFocusEvent& event);
  virtual void OnKillFocus(wxFocusEvent& event);
  virtual void OnKey(wxKeyEvent& event);

 private:
  // The event-table entries call the virtual handlers, so subclasses override those.
  void HandleSetFocus(wxFocusEvent& event) { OnSetFocus(event); }
  void HandleKillFocus(wxFocusEvent& event) { OnKillFocus(event); }
  void HandleKey(wxKeyEvent& event) { OnKey(event); }
  // Acts on one character event; true when it must not reach the native control.
  bool ActOnChar(const wxKeyEvent& event);
  void CopyToClipboard();
  // The one-level undo: the text before the user's last edit.
  void NoteUserEdit();
  void UndoLastEdit();

  wxColour normalBackground_;
  util::Formatter* formatter_ = nullptr;
  bool spellCheck_ = true;
  bool readOnlyLook_;
  bool enterPasses_ = false;
  bool focused_ = false;
  bool editing_ = false;
  bool hasUndo_ = false;
  wxString undoText_;

  wxDECLARE_EVENT_TABLE();
};

// Lets only number characters through and checks a range when the dialog validates.
class NumericTextValidator : public wxTextValidator {
 public:
  // A currency id of 0 or less reads the text as a plain number, above 0 as money.
  NumericTextValidator(const wxString& name, double minimum, double maximum, bool twoDecimals, bool negativeAllowed,
                       int currencyId);
  NumericTextValidator(const NumericTextValidator& other);
  NumericTextValidator& operator=(const NumericTextValidator&) = delete;

  wxObject* Clone() const override { return new NumericTextValidator(*this); }
  bool Validate(wxWindow* parent) override;
  bool TransferToWindow() override { return true; }
  bool TransferFromWindow() override { return true; }

  // Keeps the id and rebuilds the allowed characters: digits, ",", ".", "%", "(", ")", "-" when
  // negatives are allowed, and the currency's symbol.
  void SetFormat(int currencyId);
  int GetCurrencyId() const { return currencyId_; }

 private:
  wxString transfer_;
  wxString name_;
  double minimum_;
  double maximum_;
  bool twoDecimals_;
  bool negativeAllowed_;
  int currencyId_;
};

}  // namespace gui
