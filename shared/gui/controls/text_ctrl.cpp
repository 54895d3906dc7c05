/*
 * Provides a text box that shows values through a formatter it owns, highlights itself while
 * focused, moves the focus with Enter and the arrow keys and keeps one level of undo, and a
 * validator that limits characters and range. SetVariant formats a value into the box and
 * GetVariant parses the text back; when an editable box loses the focus, its text is parsed and
 * formatted again. The focus and read-only flags choose the background. A character goes through
 * ActOnChar first, and only what that leaves over can save the undo text.
 */
#include "gui/controls/text_ctrl.h"

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "gui/controls/spell_check_dialog.h"
#include "gui/loader/gui_item.h"
#include "util/c_number.h"
#include "util/currency.h"
#include "util/formatter.h"
#include "util/help_text.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// In character events Ctrl with a letter arrives as the letter's place in the alphabet: A is 1, C
// is 3.
constexpr int kCharCtrlA = 1;
constexpr int kCharCtrlC = 3;

// Half the entry's own left margin, measured on the first text box; negative when the toolkit
// does not tell it.
int DefaultLeftMargin(const wxTextCtrl& box) {
  // Worked out once and reused for later boxes: a left margin of 5 gives 2, and an unknown one
  // gives -1, which tells the constructor to set none.
  static const int margin = [&box] {
    const int x = box.GetMargins().x;
    return x < 0 ? -1 : x / 2;
  }();
  return margin;
}

// Typing, deleting, cutting and pasting: what the one-level undo takes back.
bool ChangesText(const wxKeyEvent& event) {
  constexpr int kCharCtrlV = 22, kCharCtrlX = 24;
  const int code = event.GetKeyCode();
  if (code == WXK_BACK || code == WXK_DELETE || code == kCharCtrlV || code == kCharCtrlX) return true;
  const wxChar c = event.GetUnicodeKey();
  return c != WXK_NONE && c >= WXK_SPACE && !event.HasAnyModifiers();
}

// The result is constant, so ActOnChar can return it directly to say that the key is used up.
bool MovesFocus(TextCtrl& box, bool forward) {
  box.Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
  return true;
}

}  // namespace

// The first match wins: precise together with integer gives 4 places, and none of these flags
// gives 2.
int FormatPlaces(int flags) {
  if (flags & kFormatPrecise) return 4;
  if (flags & kFormatFixed3dp) return 3;
  if (flags & kFormatInteger) return 0;
  return 2;
}

// The caller owns the result; null means plain text. The tests run in order, so a currency flag
// beats a date flag, and the commas flag is read only for plain numbers.
util::Formatter* MakeFormatter(int flags) {
  const int places = FormatPlaces(flags);
  const bool nullZero = (flags & kFormatNullZero) != 0;
  // Must come before the single tests, or the currency test below would take the pair.
  if ((flags & kFormatCurrency) && (flags & kFormatPercent)) return new util::FormatterCurrencyOrPercent(places);
  if (flags & kFormatCurrency) return new util::FormatterCurrency(nullZero, false, places);
  if (flags & kFormatCurrencyCrDr) return new util::FormatterCurrency(false, true, places);
  if (flags & kFormatPercent) return new util::FormatterPercent(places);
  if (flags & (kFormatFixed | kFormatFixed3dp | kFormatPrecise | kFormatInteger))
    return new util::FormatterNumber(places, nullZero, false, (flags & kFormatCommas) != 0);
  if (flags & kFormatDate) return new util::FormatterDate(L"%d/%m/%Y", false);
  if (flags & kFormatDateTime) return new util::FormatterDate(L"%d/%m/%Y %sI:%M%p", false);
  if (flags & kFormatTime) return new util::FormatterTime(L"%sI:%M %p", true);
  if (flags & kFormatTimeInt) return new util::FormatterIntTime(L"%sI:%M %p", false);
  return nullptr;
}

// ---- TextCtrl ---------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(TextCtrl, wxTextCtrl)
  EVT_SET_FOCUS(TextCtrl::HandleSetFocus)
  EVT_KILL_FOCUS(TextCtrl::HandleKillFocus)
  EVT_CHAR(TextCtrl::HandleKey)
  EVT_KEY_DOWN(TextCtrl::HandleKey)
wxEND_EVENT_TABLE()

TextCtrl::TextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& position, const wxSize& size,
                   long style, int formatFlags, const wxString& name)
    : wxTextCtrl(parent, id, value, position, size, (style & wxTE_MULTILINE) ? style : style | wxTE_PROCESS_ENTER,
                 wxDefaultValidator, name),
      readOnlyLook_((style & wxTE_READONLY) != 0) {
  // Read before SetMargins, because the first box fixes the value for the others and its own
  // margin must still be untouched.
  const int margin = DefaultLeftMargin(*this);
  if (margin >= 0) SetMargins(margin, -1);
  // The base method is called so that the grey is not stored in normalBackground_, which
  // SetReadOnly(false) brings back.
  if (readOnlyLook_) wxTextCtrl::SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
  if (style & kTextClickable) SetCursor(wxCursor(wxCURSOR_HAND));
  // The initial value stays as given; the formatter is first applied by SetVariant or when the
  // focus leaves.
  SetFormat(formatFlags);
}

TextCtrl::~TextCtrl() { delete formatter_; }

void TextCtrl::SetReadOnly(bool readOnly) {
  readOnlyLook_ = readOnly;
  SetEditable(!readOnly);
  wxTextCtrl::SetBackgroundColour(readOnly ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT) : normalBackground_);
  Refresh();
}

util::Variant TextCtrl::GetVariant() {
  const std::wstring text = GetValue().ToStdWstring();
  if (formatter_) return formatter_->Parse(text, this);
  return util::Variant(text);
}

void TextCtrl::SetVariant(const wxString& text) {
  if (formatter_)
    SetValue(formatter_->Format(util::Variant(text.ToStdWstring()), this));
  else
    SetValue(text);
  SetInsertionPoint(0);
  // Ends the running edit, so the next change by key saves this text for undo.
  editing_ = false;
}

void TextCtrl::SetFormat(int formatFlags) { SetFormatter(MakeFormatter(formatFlags)); }

// Takes ownership; null means plain text. The text on show is not formatted again.
void TextCtrl::SetFormatter(util::Formatter* formatter) {
  // Without this test, setting the current formatter again would delete it and keep the dangling
  // pointer.
  if (formatter == formatter_) return;
  delete formatter_;
  formatter_ = formatter;
}

int TextCtrl::GetCurrencyId() const {
  // Gives null both without a formatter and for one that is not a currency formatter, hence -1 for
  // either.
  const auto* currency = dynamic_cast<const util::IFormatterCurrency*>(formatter_);
  return currency ? currency->GetCurrencyId() : -1;
}

void TextCtrl::SetCurrencyId(int id) {
  auto* currency = dynamic_cast<util::IFormatterCurrency*>(formatter_);
  if (!currency || currency->GetCurrencyId() == id) return;
  // Parsed while the old currency is still set, since the text on show was written with it;
  // SetVariant then formats it with the new one.
  const wxString text = GetVariant().ToString(0, 2);
  currency->SetCurrencyId(id);
  SetVariant(text);
  // The validator has its own character list, which must take in the new symbol or typing it would
  // be refused.
  if (auto* validator = dynamic_cast<NumericTextValidator*>(GetValidator())) validator->SetFormat(id);
}

bool TextCtrl::SetBackgroundColour(const wxColour& colour) {
  normalBackground_ = colour;
  // The focus highlight stays; the colour shows when the focus leaves.
  if (focused_) return true;
  Refresh();
  return wxTextCtrl::SetBackgroundColour(colour);
}

bool TextCtrl::Enable(bool enable) {
  // The focus moves on while the box is still enabled, so it does not stay on a disabled window.
  if (!enable && FindFocus() == this && GetParent()) GetParent()->NavigateIn(wxNavigationKeyEvent::IsForward);
  return wxTextCtrl::Enable(enable);
}

bool TextCtrl::AcceptsFocus() const {
  // This flag wins over everything below, even over the one that lets a read-only box take the
  // focus.
  if (GetWindowStyleFlag() & kTextNoFocus) return false;
  if (readOnlyLook_ && !(GetWindowStyleFlag() & kTextFocusIfReadOnly)) return false;
  if (!IsShown()) return false;
  // Asks about the box alone; a disabled parent does not count here.
  return IsThisEnabled();
}

bool TextCtrl::AcceptsFocusFromKeyboard() const { return AcceptsFocus(); }

void TextCtrl::OnSetFocus(wxFocusEvent& event) {
  focused_ = true;
  // Each visit starts a new undo step: the first change saves the text as it then stands.
  editing_ = false;
  if (!readOnlyLook_) {
    wxColour highlight;
    AssignHighlightColour(highlight);
    wxTextCtrl::SetBackgroundColour(highlight);
  }
  const wxString help = GetHelpTextAtPoint(wxDefaultPosition, wxHelpEvent::Origin_Unknown);
  if (!help.empty()) util::ShowHelpText(help.ToStdWstring());
  // Selecting everything lets typing replace the old value; a selection already made and the caret
  // of a multi-line box are kept.
  if (!HasSelection() && !IsMultiLine()) {
    SetInsertionPoint(0);
    SelectAll();
  }
  // The toolkit needs focus events passed on for its own handling, such as the caret.
  event.Skip();
}

void TextCtrl::OnKillFocus(wxFocusEvent& event) {
  focused_ = false;
  if (!readOnlyLook_) {
    if (formatter_) {
      const wxString text = formatter_->Format(GetVariant(), this);
      // Written only when different, as SetValue sends a text event and the caret would jump for
      // nothing.
      if (text != GetValue()) {
        SetValue(text);
        SetInsertionPoint(0);
      }
    }
    wxTextCtrl::SetBackgroundColour(normalBackground_);
    Refresh();
  }
  if (!GetHelpTextAtPoint(wxDefaultPosition, wxHelpEvent::Origin_Unknown).empty()) util::ShowHelpText(L"");
  event.Skip();
}

void TextCtrl::OnKey(wxKeyEvent& event) {
  // Key-down events must be skipped, or no character event would follow; the work is done on the
  // latter.
  if (event.GetEventType() != wxEVT_CHAR) {
    event.Skip();
    return;
  }
  // Returning without Skip keeps the key from the native control. In a read-only box that goes for
  // every character, but Ctrl+C has already copied inside ActOnChar.
  if (ActOnChar(event) || readOnlyLook_) return;
  // Runs before the key is passed on, while the box still holds the old text.
  if (ChangesText(event)) NoteUserEdit();
  event.Skip();
}

// True means the key must go no further. False does not mean that nothing was done: Escape undoes
// and is still passed on.
bool TextCtrl::ActOnChar(const wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  const bool ctrl = (modifiers & wxMOD_CONTROL) != 0;
  const bool alt = (modifiers & wxMOD_ALT) != 0;
  const bool shift = (modifiers & wxMOD_SHIFT) != 0;
  if (ctrl && !alt && (code == kCharCtrlA || code == kCharCtrlC)) {
    if (code == kCharCtrlA)
      SelectAll();
    else
      CopyToClipboard();
    return false;
  }
  // Keys with modifiers stay with the native control, so Shift+Left can extend the selection.
  if (alt || shift || modifiers != wxMOD_NONE) return false;

  long from = 0, to = 0;
  GetSelection(&from, &to);
  const bool selection = from != to;
  const long caret = GetInsertionPoint();
  // Where the focus moves the key is not passed on: GTK's own bindings would move it again.
  switch (code) {
    case WXK_ESCAPE:
      Undo();
      return false;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (enterPasses_ || IsMultiLine()) return false;
      return MovesFocus(*this, true);
    case WXK_F2:
      // F2 toggles: with all 12 characters selected (0 to 12) the caret goes to the end, otherwise
      // everything is selected.
      if (from == 0 && to == GetLastPosition() && selection)
        SetInsertionPointEnd();
      else
        SelectAll();
      return false;
    case WXK_LEFT:
      // With a selection the arrow is left to the native control, so after the select-all on entry
      // the first Left does not leave the box.
      if (caret == 0 && !selection) return MovesFocus(*this, false);
      return false;
    case WXK_RIGHT:
      if (caret == GetLastPosition() && !selection) return MovesFocus(*this, true);
      return false;
    case WXK_UP:
    case WXK_DOWN: {
      const bool up = code == WXK_UP;
      if (!IsMultiLine()) return MovesFocus(*this, !up);
      long x = 0, y = 0;
      const bool known = PositionToXY(caret, &x, &y);
      // In a box of 3 lines Up leaves from y = 0 and Down from y = 2; a caret whose line is
      // unknown leaves too.
      if (!known || (up ? y == 0 : y >= GetNumberOfLines() - 1)) return MovesFocus(*this, !up);
      return false;
    }
    case WXK_F7:
      // A read-only box has nothing the dialog could correct.
      if (!spellCheck_ || readOnlyLook_) return false;
      CheckSpelling();
      return true;
    default:
      return false;
  }
}

void TextCtrl::CheckSpelling() {
  std::wstring text = GetValue().ToStdWstring();
  // On 0 the text is not written back, so the caret and the undo state stay as they are.
  if (ShowSpellCheck(this, &text) != 0) SetVariant(text);
}

void TextCtrl::CopyToClipboard() {
  wxString text = GetStringSelection();
  if (text.empty()) text = GetValue();
  if (!wxTheClipboard->Open()) return;
  // The clipboard takes ownership of the data object.
  if (!text.empty()) wxTheClipboard->SetData(new wxTextDataObject(text));
  // Flush lets the text outlive the program and must come before Close.
  wxTheClipboard->Flush();
  wxTheClipboard->Close();
}

void TextCtrl::Undo() { UndoLastEdit(); }

void TextCtrl::NoteUserEdit() {
  // Only the first change of a run saves: typing "abc" behind "x" keeps "x" for undo, not "xab".
  if (editing_) return;
  undoText_ = GetValue();
  hasUndo_ = true;
  editing_ = true;
}

void TextCtrl::UndoLastEdit() {
  // wxGTK's own Undo changes nothing, so the box keeps one level itself; undoing twice redoes.
  if (!hasUndo_) return;
  const wxString current = GetValue();
  SetValue(undoText_);
  SetInsertionPointEnd();
  // The texts swap places: undoing "new" shows "old" and keeps "new" for the next undo.
  undoText_ = current;
  editing_ = false;
}

// ---- NumericTextValidator ---------------------------------------------------------------------

NumericTextValidator::NumericTextValidator(const wxString& name, double minimum, double maximum, bool twoDecimals,
                                           bool negativeAllowed, int currencyId)
    : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST, &transfer_),
      name_(name),
      minimum_(minimum),
      maximum_(maximum),
      twoDecimals_(twoDecimals),
      negativeAllowed_(negativeAllowed),
      currencyId_(currencyId) {
  // Comes after the initialisers because it reads negativeAllowed_ and minimum_.
  SetFormat(currencyId);
}

// Hands the base this object's own transfer_; copying the base would keep a pointer into the other
// validator, which may be gone first.
NumericTextValidator::NumericTextValidator(const NumericTextValidator& other)
    : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST, &transfer_),
      name_(other.name_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      twoDecimals_(other.twoDecimals_),
      negativeAllowed_(other.negativeAllowed_),
      currencyId_(other.currencyId_) {
  SetFormat(currencyId_);
}

void NumericTextValidator::SetFormat(int currencyId) {
  currencyId_ = currencyId;
  wxArrayString chars;
  for (const wchar_t* c = L"0123456789,.%()"; *c; ++c) chars.Add(wxString(*c));
  // Both conditions count: with a minimum of 0 no minus sign can be typed even when negatives are
  // allowed.
  if (negativeAllowed_ && minimum_ < 0) chars.Add("-");
  // A symbol of several characters is added one by one, as the filter checks single characters.
  for (wchar_t c : util::GetCurrencySymbol(currencyId)) chars.Add(wxString(c));
  SetIncludes(chars);
}

bool NumericTextValidator::Validate(wxWindow* parent) {
  // The character filter goes first, so the number is read only from text that passed it.
  if (!wxTextValidator::Validate(parent)) return false;
  auto* text = dynamic_cast<wxTextEntry*>(GetWindow());
  if (!text) return false;
  const std::wstring value = text->GetValue().ToStdWstring();
  const double number = currencyId_ <= 0 ? util::CToDouble(value) : util::Currency(value).ToDouble();
  // Both limits are included: from 0 to 100, 100 passes and 100.01 does not.
  if (minimum_ <= number && number <= maximum_) return true;
  // Affects only how the limits read in the message, not the check above.
  const int places = twoDecimals_ ? 2 : 0;
  const wxString message = name_ + " must be between " + util::DoubleToString(minimum_, places) + " and " +
                           util::DoubleToString(maximum_, places) + ".";
  wxMessageDialog(parent, message, "Out of range", wxOK).ShowModal();
  return false;
}

}  // namespace gui
