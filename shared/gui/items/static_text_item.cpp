/*
 * Creates text labels from resource items and maps their value properties onto the label.
 * CreateWindow works in layers, where a later step overrides an earlier one: clickable look,
 * common settings, the item's colours and font, then the rules tied to the item's name, and last
 * the wrap width.
 */
#include "gui/items/static_text_item.h"

#include "gui/controls/static_text.h"
#include "gui/items/window_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

constexpr int kStyleStaticClickable = 0x1000;

const StyleName kStyles[] = {
    {L"wxST_NO_AUTORESIZE", 0x1}, {L"wxALIGN_RIGHT", 0x200}, {L"STATIC_CLICKABLE", kStyleStaticClickable}};

}  // namespace

GuiControlStaticTextHandler::GuiControlStaticTextHandler() { AddStyleNames(kStyles); }

void GuiControlStaticTextHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticText"); }

GuiItem* GuiControlStaticTextHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticText(name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "label"));
  item->SetWrap(GetIntProperty(properties, "wrap", 0));
  return item;
}

wxObject* GuiControlStaticText::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                             CustomControlFactory) {
  // Every "&" shows as written, as property 1 sets labels.
  wxString label = GetLabel();
  // wxWidgets takes a single "&" as a mnemonic mark, so "A & B" is passed as "A && B" and drawn as
  // "A & B".
  label.Replace("&", "&&");
  auto* text = new StaticText(parent, id_, label, GetPosition(), GetSize(), GetStyle(), "staticText");
  // Set before the item's own colours, so an explicit foreground replaces the blue while the hand
  // cursor stays.
  if (GetStyle() & kStyleStaticClickable) {
    text->SetCursor(wxCursor(wxCURSOR_HAND));
    text->SetForegroundColour(wxColour(0, 0, 255));
  }
  ApplyCommonSettings(text);
  ResizeKeepingPosition(text, GetSize());
  if (background_.IsOk()) text->SetBackgroundColour(background_);
  if (foreground_.IsOk()) text->SetForegroundColour(foreground_);
  text->SetFont(GetFont());
  // A case-sensitive substring test. A name holding both words gets only the title look, which
  // also overrides the item's foreground and font.
  if (name_.Contains("TITLE")) {
    text->SetForegroundColour(wxColour(0, 45, 134));
    wxFont font = GetFont();
    font.SetPointSize(12);
    font.SetNumericWeight(700);
    text->SetFont(font);
  } else if (name_.Contains("WRAP")) {
    text->Wrap(640);
  }
  // Needs the final font, since wrapping measures the text with it. A width of 0, the default,
  // adds no wrapping.
  if (wrap_ != 0) text->Wrap(wrap_);
  return text;
}

bool GuiControlStaticText::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (id == kPropValue || id == kPropShownValue) id = kPropLabel;
  return GuiControl::SetProperty(window, id, text);
}

wxString GuiControlStaticText::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (!window) return wxString();
  if (id == kPropValue) return GuiControl::GetProperty(window, kPropLabel, defaultText);
  if (id == kPropShownValue) return ShownValue(defaultText, GuiControl::GetProperty(window, kPropLabel, defaultText));
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
