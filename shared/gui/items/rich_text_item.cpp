/*
 * Makes the rich-text box and its tool strip, each with a handler that accepts one class name and
 * an item that makes the window and answers property calls. The box carries content, spell check
 * and a read-only state; the strip carries tool flags and shows read-only as being disabled.
 * Property calls find the control by casting the given window, and a window of another type goes
 * to the control base.
 */
#include "gui/items/rich_text_item.h"

#include "gui/controls/rich_text.h"
#include "gui/controls/rich_text_toolbar.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"

namespace gui {

namespace {

// Both tables give the same bit, 0x10, under different names, and each handler registers only its
// own.
const StyleName kRichTextStyles[] = {{L"wxTE_READONLY", 0x10}};
const StyleName kToolbarStyles[] = {{L"wxRE_READONLY", 0x10}};

}  // namespace

GuiControlRichTextHandler::GuiControlRichTextHandler() { AddStyleNames(kRichTextStyles); }

void GuiControlRichTextHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxRichTextCtrl"); }

GuiItem* GuiControlRichTextHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  // The whole class text has to match, so a name followed by "#" and more text is refused here.
  // The test comes before the allocation, so a refusal leaves nothing to free.
  if (classText != "wxRichTextCtrl") return nullptr;
  auto* item = new GuiControlRichText(name, parent);
  ReadCommon(item, properties);
  return item;
}

GuiControlRichTextToolbarHandler::GuiControlRichTextToolbarHandler() { AddStyleNames(kToolbarStyles); }

void GuiControlRichTextToolbarHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("RichTextCtrlToolbar");
}

GuiItem* GuiControlRichTextToolbarHandler::CreateItem(const wxString& classText, const wxString& name,
                                                      GuiItem* parent, const PropertyMap& properties,
                                                      const ChildNodes&) {
  if (classText != "RichTextCtrlToolbar") return nullptr;
  auto* item = new GuiControlRichTextToolbar(name, parent);
  ReadCommon(item, properties);
  // Kept as plain text in the item and handed to the strip when its window is made.
  item->SetToolFlags(GetTextProperty(properties, "toolflags"));
  return item;
}

// ---- Window halves ----------------------------------------------------------------------------

namespace {

// The font is set in every case, but a colour only when it is valid, so an unset colour leaves the
// control's current one in place.
void ApplyFontAndColours(wxWindow* window, const GuiControl& item) {
  window->SetFont(item.GetFont());
  if (item.GetBackgroundColour().IsOk()) window->SetBackgroundColour(item.GetBackgroundColour());
  if (item.GetForegroundColour().IsOk()) window->SetForegroundColour(item.GetForegroundColour());
}

}  // namespace

wxObject* GuiControlRichText::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  auto* box = new RichText(parent, id_, GetValue(), GetPosition(), GetSize(), GetStyle(), wxDefaultValidator, "text");
  ApplyCommonSettings(box);
  // In wxWidgets a margin of -1 keeps the existing value, so only the left margin becomes zero.
  box->SetMargins(0, -1);
  ApplyFontAndColours(box, *this);
  return box;
}

bool GuiControlRichText::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* box = dynamic_cast<RichText*>(window);
  if (!box) return GuiControl::SetProperty(window, id, text);
  switch (id) {
    case kPropValue:
    case kPropShownValue:
      // Both value ids replace the content in the same way; they differ only when read back.
      box->SetValue(util::Variant(text.ToStdWstring()));
      return true;
    case kPropReadOnly:
      box->SetReadOnly(TextToBool(text));
      return true;
    // Answered with true although nothing changes, which keeps the id from reaching the base.
    case kPropMaxLength:
      // A rich text box has no length limit.
      return true;
    case kPropSpellCheck:
      box->SetSpellCheck(TextToBool(text));
      return true;
    default:
      return GuiControl::SetProperty(window, id, text);
  }
}

wxString GuiControlRichText::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* box = dynamic_cast<RichText*>(window);
  if (!box) return GuiControl::GetProperty(window, id, defaultText);
  switch (id) {
    case kPropValue:
      // The caller's default text selects the format here and is not a fallback value.
      if (defaultText == "text") return box->GetValue();
      if (defaultText == "db") {
        // Without a store nothing is kept: the number of no content.
        if (!GetRichTextStore()) return "0";
        // Reading in this form also writes: the content is saved under the box's current content
        // id, and the number that the save returns becomes the text.
        return wxString::Format("%d", box->SaveToStore(box->GetContentId()));
      }
      return box->GetXml();
    case kPropReadOnly:
      // The box reports whether it can be edited, which is the opposite of the property, hence the
      // negation.
      return BoolToText(!box->IsEditable());
    case kPropSpellCheck:
      return BoolToText(box->GetSpellCheck());
    case kPropShownValue:
      // A non-empty text from the caller wins over the content; "Draft" comes back as "Draft", and
      // an empty text gives the XML.
      return defaultText.empty() ? box->GetXml() : defaultText;
    default:
      return GuiControl::GetProperty(window, id, defaultText);
  }
}

wxObject* GuiControlRichTextToolbar::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                                  CustomControlFactory) {
  auto* bar = new RichTextToolbar(parent, id_, GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(bar);
  ApplyFontAndColours(bar, *this);
  bar->SetToolFlags(toolFlags_);
  return bar;
}

bool GuiControlRichTextToolbar::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* bar = dynamic_cast<RichTextToolbar*>(window);
  // Only the read-only id on a real strip is handled here; everything else goes to the base.
  if (!bar || id != kPropReadOnly) return GuiControl::SetProperty(window, id, text);
  // Negated because a true read-only text has to switch the tools off.
  bar->SetToolsEnabled(!TextToBool(text));
  return true;
}

wxString GuiControlRichTextToolbar::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* bar = dynamic_cast<RichTextToolbar*>(window);
  if (!bar || id != kPropReadOnly) return GuiControl::GetProperty(window, id, defaultText);
  // IsThisEnabled looks at the strip's own state, so a disabled parent does not make it read as
  // read-only.
  return BoolToText(!bar->IsThisEnabled());
}

}  // namespace gui
