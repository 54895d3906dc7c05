#include "gui/controls/rich_text.h"

#include <cmath>
#include <memory>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/settings.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "gui/controls/spell_check_dialog.h"
#include "util/help_text.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

RichTextStore*& StorePointer() {
  static RichTextStore* store = nullptr;
  return store;
}

// Every box puts a fresh handler of its own kind in the place of the "XML" one; the list is
// process-wide and RemoveHandler deletes the one it takes out.
void InstallXmlHandler() {
  wxRichTextBuffer::RemoveHandler("XML");
  wxRichTextBuffer::AddHandler(new RichTextXMLHandler);
}

int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

double FontScale(const wxRichTextDrawingContext& context) {
  return context.GetBuffer() ? context.GetBuffer()->GetFontScale() : 1.0;
}

constexpr long kStyleNoFocus = 0x2;

}  // namespace

RichTextStore* GetRichTextStore() { return StorePointer(); }
void SetRichTextStore(RichTextStore* store) { StorePointer() = store; }

// ---- RichTextImage ----------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(RichTextImage, wxRichTextImage);

bool RichTextImage::ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                                  bool* recurse) {
  const bool ok = wxRichTextImage::ImportFromXML(buffer, node, handler, recurse);
  if (ok && dpi_ == 1 && GetProperties().HasProperty("DPI")) {
    dpi_ = static_cast<int>(GetProperties().GetPropertyLong("DPI"));
    if (buffer && !buffer->GetProperties().HasProperty("DPI"))
      buffer->GetProperties().SetProperty("DPI", static_cast<long>(dpi_));
  }
  return ok;
}

void RichTextImage::NoteDpi() {
  if (dpi_ != 1) GetProperties().SetProperty("DPI", static_cast<long>(dpi_));
}

bool RichTextImage::ExportXML(wxOutputStream& stream, int indent, wxRichTextXMLHandler* handler) {
  NoteDpi();
  return wxRichTextImage::ExportXML(stream, indent, handler);
}

bool RichTextImage::ExportXML(wxXmlNode* parent, wxRichTextXMLHandler* handler) {
  NoteDpi();
  return wxRichTextImage::ExportXML(parent, handler);
}

bool RichTextImage::LoadImageCache(wxDC& dc, wxRichTextDrawingContext& context, wxSize& retImageSize,
                                   bool resetCache, const wxSize& parentSize) {
  if (dpi_ == 1) dpi_ = dc.GetPPI().x;
  const bool ok = wxRichTextImage::LoadImageCache(dc, context, retImageSize, resetCache, parentSize);
  const double scale = FontScale(context);
  retImageSize = wxSize(Scaled(retImageSize.x, scale), Scaled(retImageSize.y, scale));
  return ok;
}

bool RichTextImage::LoadAndScaleImageCache(wxImage& image, const wxSize& size, wxRichTextDrawingContext& context,
                                           bool& changed) {
  const double scale = FontScale(context);
  return wxRichTextImage::LoadAndScaleImageCache(image, wxSize(Scaled(size.x, scale), Scaled(size.y, scale)),
                                                 context, changed);
}

// ---- RichTextXMLHandler -----------------------------------------------------------------------

RichTextXMLHandler::RichTextXMLHandler() : wxRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML) {
  RegisterNodeName("image", "RichTextImage");
}

wxRichTextObject* RichTextXMLHandler::CreateObjectForXMLName(wxRichTextObject* parent, const wxString& name) const {
  if (name == "image") return new RichTextImage(parent);
  return wxRichTextXMLHandler::CreateObjectForXMLName(parent, name);
}

// ---- RichText ---------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(RichText, wxRichTextCtrl)
  EVT_SET_FOCUS(RichText::HandleSetFocus)
  EVT_KILL_FOCUS(RichText::HandleKillFocus)
  EVT_CHAR(RichText::HandleKey)
  EVT_KEY_DOWN(RichText::HandleKey)
wxEND_EVENT_TABLE()

RichText::RichText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator&, const wxString& name)
    : wxRichTextCtrl(parent, id, value, position, size, style | wxVSCROLL | wxWANTS_CHARS, wxDefaultValidator, name),
      readOnly_((style & wxRE_READONLY) != 0) {
  InstallXmlHandler();
  GetBuffer().Modify(false);
  normalBackground_ = GetBackgroundColour();
  if (readOnly_) wxWindow::SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
}

RichText::RichText() : windowless_(true) {
  InstallXmlHandler();
  // The font is read and kept by the window base alone: GetFont of a window without a font and
  // the control's own SetFont would both reach for the widget.
  if (!m_font.IsOk()) wxWindowBase::SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  wxRichTextAttr basic;
  basic.SetFont(m_font, wxTEXT_ATTR_FONT & ~wxTEXT_ATTR_FONT_PIXEL_SIZE);
  basic.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  basic.SetAlignment(wxTEXT_ALIGNMENT_LEFT);
  basic.SetParagraphSpacingAfter(10);
  basic.SetParagraphSpacingBefore(0);
  basic.SetLineSpacing(wxTEXT_ATTR_LINE_SPACING_NORMAL);
  GetBuffer().SetBasicStyle(basic);
  GetBuffer().SetDefaultStyle(wxRichTextAttr());
  GetBuffer().Reset();
  GetBuffer().SetRichTextCtrl(this);
}

RichText::~RichText() = default;

void RichText::ClearContent() {
  if (windowless_) {
    GetBuffer().ResetAndClearCommands();
    GetBuffer().Invalidate(wxRICHTEXT_ALL);
    return;
  }
  Clear();
}

void RichText::LoadXml(const wxString& xml) {
  // XML may stand anywhere in the value: what comes before it is no part of it.
  wxStringInputStream in(xml.Mid(static_cast<size_t>(xml.Find("<?xml"))));
  RichTextXMLHandler handler;
  {
    // What the handler cannot read stays as it left it, and leaves no log box behind.
    wxLogNull quiet;
    handler.LoadFile(&GetBuffer(), in);
  }
  if (windowless_) return;
  SetInsertionPoint(0);
  LayoutContent();
  PositionCaret();
  SetupScrollbars(true);
}

void RichText::SetValue(const util::Variant& value) {
  wxString text = value.GetType() == util::VariantInt ? wxString(util::IntToString(value.ToInt()))
                                                             : wxString(value.ToString(0, 2));
  if (text.empty() || text == "0") {
    ClearContent();
    contentId_ = 0;
  } else {
    if (!text.Contains("<?xml")) {
      const int number = util::StringToInt(text.ToStdWstring());
      wxString stored;
      if (RichTextStore* store = GetRichTextStore(); store && store->Load(number, stored)) {
        contentId_ = number;
        text = stored;
      }
    }
    if (!text.Contains("<?xml")) {
      wxMessageDialog box(windowless_ ? nullptr : this,
                          "There was an error encountered while loading the Rich Text from XML.",
                          "Error Loading Rich Text", wxOK | wxCENTRE);
      box.ShowModal();
      ClearContent();
      contentId_ = 0;
    } else {
      LoadXml(text);
    }
  }
  if (!windowless_) Refresh();
  GetBuffer().Modify(false);
}

namespace {

// Puts a RichTextImage in place of every other image under the object; whether any was replaced.
bool AdoptImages(wxRichTextCompositeObject* composite) {
  bool replaced = false;
  for (auto node = composite->GetChildren().GetFirst(); node; node = node->GetNext()) {
    wxRichTextObject* child = node->GetData();
    if (auto* image = dynamic_cast<wxRichTextImage*>(child)) {
      if (dynamic_cast<RichTextImage*>(image)) continue;
      auto* own = new RichTextImage(*image);
      own->SetParent(composite);
      node->SetData(own);
      image->Dereference();
      replaced = true;
    } else if (auto* inner = dynamic_cast<wxRichTextCompositeObject*>(child)) {
      replaced = AdoptImages(inner) || replaced;
    }
  }
  return replaced;
}

}  // namespace

wxString RichText::GetXml() {
  const bool modified = GetBuffer().IsModified();
  RichTextXMLHandler handler;
  handler.SetFlags(wxRICHTEXT_HANDLER_INCLUDE_STYLESHEET);
  // Saved, read back and saved again, so that every image comes out as a RichTextImage; the
  // read-back goes into a copy, so the box keeps its undo history, caret and selection, and its
  // own images are replaced in place below.
  wxMemoryOutputStream first;
  handler.SaveFile(&GetBuffer(), first);
  wxRichTextBuffer copy;
  wxMemoryInputStream in(first);
  handler.LoadFile(&copy, in);
  wxString xml;
  wxStringOutputStream out(&xml);
  handler.SaveFile(&copy, out);
  xml = out.GetString();
  // The box's own images become RichTextImages as the read-back made them, so that they learn
  // their resolution when next laid out (images written into the box, such as the toolbar's
  // Insert Image, are plain ones).
  if (AdoptImages(&GetBuffer())) GetBuffer().Invalidate(wxRICHTEXT_ALL);
  GetBuffer().Modify(modified);

  // A subreport marker that shares its text element with other text on both sides gets a
  // paragraph of its own; one per call.
  wxRegEx subreport(R"(([^>])(!subreport!=sub\([^!]*,[^!]*\)!subreport!)([^<]))");
  if (subreport.IsValid() && subreport.Matches(xml)) {
    subreport.Replace(&xml, R"(\1</text></paragraph><paragraph><text>\2</text></paragraph><paragraph><text>\3)", 1);
    GetBuffer().Modify(true);
  }
  return xml;
}

int RichText::GetContentHeight() const {
  // The empty paragraph every buffer keeps has a line, but no content worth room.
  if (GetBuffer().GetOwnRange().GetEnd() <= 0) return 0;
  const auto last = GetBuffer().GetChildren().GetLast();
  if (!last) return 0;
  auto* paragraph = dynamic_cast<wxRichTextParagraph*>(last->GetData());
  if (!paragraph || paragraph->GetLines().empty()) return 0;
  const wxRichTextLine* line = paragraph->GetLines().back();
  return paragraph->GetPosition().y + line->GetPosition().y + line->GetSize().y;
}

void RichText::CheckSpelling() {
  if (windowless_) return;
  const long caret = GetCaretPosition();
  const bool whole = !HasSelection();
  const wxRichTextRange range = whole ? wxRichTextRange(0, GetLastPosition()) : GetInternalSelectionRange();

  // The range goes to a windowless box directly, never through the system clipboard.
  RichText checker;
  checker.GetBuffer().Clear();
  GetFocusObject()->CopyFragment(range, checker.GetBuffer());
  const bool partial = checker.GetBuffer().GetPartialParagraph();
  checker.GetBuffer().UpdateRanges();

  wxXmlDocument document;
  {
    wxStringInputStream in(checker.GetXml());
    if (!document.Load(in, "UTF-8") || !document.GetRoot()) return;
  }
  if (ShowSpellCheck(this, document.GetRoot()) == 0) return;

  wxString text;
  {
    wxStringOutputStream out(&text);
    document.Save(out, 2);
    text = out.GetString();
  }
  checker.SetValue(util::Variant(text.ToStdWstring()));
  wxRichTextBuffer fragment;
  checker.GetBuffer().CopyFragment(wxRichTextRange(0, checker.GetBuffer().GetOwnRange().GetEnd()), fragment);
  // The end of the last paragraph cannot be deleted: content reaching it is merged in.
  fragment.SetPartialParagraph(partial || range.GetEnd() >= GetLastPosition());

  BeginBatchUndo("SpellCheck");
  // The selection's end is exclusive, the range's inclusive.
  SetSelectionRange(wxRichTextRange(range.GetStart(), range.GetEnd() + 1));
  long position = range.GetStart();
  DeleteSelectedContent(&position);
  GetFocusObject()->InsertParagraphsWithUndo(&GetBuffer(), range.GetStart(), fragment, this, 0);
  SetCaretPosition(caret, false);
  EndBatchUndo();
  SelectNone();
}

void RichText::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  SetEditable(!readOnly);
  if (windowless_) return;
  // Only a box without a colour of its own takes the read-only look; switching off keeps it.
  if (readOnly && !ownBackground_) wxWindow::SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
  Refresh();
}

int RichText::SaveToStore(int id) {
  RichTextStore* store = GetRichTextStore();
  contentId_ = store && store->Save(GetXml(), id) ? id : 0;
  return contentId_;
}

bool RichText::SetBackgroundColour(const wxColour& colour) {
  if (readOnly_) return true;
  normalBackground_ = colour;
  ownBackground_ = colour.IsOk();
  wxRichTextCtrl::SetBackgroundColour(colour);
  Refresh();
  return true;
}

bool RichText::Enable(bool enable) {
  if (!enable && FindFocus() == this && GetParent()) GetParent()->NavigateIn(wxNavigationKeyEvent::IsForward);
  return wxRichTextCtrl::Enable(enable);
}

bool RichText::AcceptsFocus() const {
  if (GetWindowStyleFlag() & kStyleNoFocus) return false;
  return !readOnly_ && IsShown() && IsEnabled();
}

bool RichText::AcceptsFocusFromKeyboard() const { return AcceptsFocus(); }

void RichText::OnSetFocus(wxFocusEvent& event) {
  const wxString help = GetHelpTextAtPoint(wxDefaultPosition, wxHelpEvent::Origin_Unknown);
  if (!help.empty()) util::ShowHelpText(help.ToStdWstring());
  event.Skip();
}

void RichText::OnKillFocus(wxFocusEvent& event) {
  if (!GetHelpTextAtPoint(wxDefaultPosition, wxHelpEvent::Origin_Unknown).empty()) util::ShowHelpText(L"");
  event.Skip();
}

void RichText::OnKey(wxKeyEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR) {
    event.Skip();
    return;
  }
  const int code = event.GetKeyCode();
  if (code == WXK_PAGEUP || code == WXK_PAGEDOWN) event.ResumePropagation(5);
  bool skip = true;
  if (!event.ControlDown() && !event.ShiftDown() && !event.AltDown()) {
    // GTK follows an unhandled key-down with a character event of the same key: the keys act
    // on the key-down only, so that F2 does not toggle twice.
    if (type == wxEVT_KEY_DOWN)
      skip = ActOnKey(event);
    else
      skip = code != WXK_F7;
  }
  // A read-only box keeps every key from the base control.
  if (!readOnly_) event.Skip(skip);
}

bool RichText::ActOnKey(const wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_F2:
      if (GetStringSelection() == GetValue()) {
        // The caret goes to the end (a collapsed SetSelection would put it one beyond).
        SelectNone();
        SetInsertionPoint(GetLastPosition());
      } else {
        SetSelection(-1, -1);
      }
      return true;
    case WXK_RIGHT:
      if (GetInsertionPoint() == GetLastPosition()) Navigate(wxNavigationKeyEvent::IsForward);
      return true;
    case WXK_LEFT:
      if (GetInsertionPoint() == 0) Navigate(wxNavigationKeyEvent::IsBackward);
      return true;
    case WXK_UP:
    case WXK_DOWN: {
      const bool up = event.GetKeyCode() == WXK_UP;
      long x = 0, y = 0;
      const bool known = PositionToXY(GetInsertionPoint(), &x, &y);
      if (known && (up ? y != 0 : y < GetNumberOfLines() - 1)) return true;
      Navigate(up ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
      return false;
    }
    case WXK_F7:
      // A read-only box has nothing the dialog could correct.
      if (spellCheck_ && !readOnly_) CheckSpelling();
      return false;
    default:
      return true;
  }
}

}  // namespace gui
