/*
 * Builds the items for a rich text control and for its toolbar, through two independent handlers
 * that each add their own style names and return null for a class text other than their own.
 */
#include "gui/loader/items/rich_text_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const StyleName kRichTextStyles[] = {{L"wxTE_READONLY", 0x10}};
// The toolbar's read-only name stands for the same bit, 0x10, as the text control's, but each
// handler adds only its own name.
const StyleName kToolbarStyles[] = {{L"wxRE_READONLY", 0x10}};

}  // namespace

GuiControlRichTextHandler::GuiControlRichTextHandler() { AddStyleNames(kRichTextStyles); }

void GuiControlRichTextHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxRichTextCtrl"); }

GuiItem* GuiControlRichTextHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  // The whole class text must match, so "wxRichTextCtrl#x" is refused. The test comes before the
  // allocation, which leaves nothing to free on refusal.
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
  // The flags are handed on as raw text; nothing is parsed or checked here.
  item->SetToolFlags(GetTextProperty(properties, "toolflags"));
  return item;
}

}  // namespace gui
