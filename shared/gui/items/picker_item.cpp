/*
 * Makes folder picker items and their windows. The handler stores the value text in the item, and
 * CreateWindow gives it to the picker as the start folder. Later property calls work on the live
 * window and leave the item as it is.
 */
#include "gui/items/picker_item.h"

#include <wx/filename.h>

#include "gui/controls/dir_picker.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The table's values, even where the toolkit's own differ.
const StyleName kStyles[] = {
    {L"wxDIRP_DEFAULT_STYLE", 0xa}, {L"wxDIRP_DIR_MUST_EXIST", 0x8},    {L"wxDIRP_CHANGE_DIR", 0x10},
    {L"wxDIRP_SMALL", 0x8000},      {L"wxFLP_OPEN", 0x400},             {L"wxFLP_SAVE", 0x800},
    {L"wxFLP_OVERWRITE_PROMPT", 0x1000}, {L"wxFLP_FILE_MUST_EXIST", 0x2000}, {L"wxFLP_CHANGE_DIR", 0x4000},
    {L"wxFLP_SMALL", 0x8000},
};

}  // namespace

// The names become usable in the style text of this handler's items. The default style 0xa already
// includes the must-exist bit 0x8.
GuiControlPickerHandler::GuiControlPickerHandler() { AddStyleNames(kStyles); }

void GuiControlPickerHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxDirPickerCtrl"); }

GuiItem* GuiControlPickerHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDirPicker(name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "value"));
  return item;
}

}  // namespace gui

namespace gui {

wxObject* GuiControlDirPicker::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* picker = new DirPicker(parent, GetId(), GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(picker);
  // Sets where browsing starts, whereas a value written later through SetProperty becomes the
  // picker's path.
  picker->SetStartFolder(GetValue());
  return picker;
}

bool GuiControlDirPicker::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* picker = dynamic_cast<DirPicker*>(window);
  // The id is tested before the window, so other ids reach the base whatever the window is, while
  // these three fail on a window that is not a DirPicker.
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) return GuiControl::SetProperty(window, id, text);
  if (!picker) return false;
  if (id == kPropReadOnly)
    picker->Enable(!TextToBool(text));
  else
    picker->SetPath(text);
  return true;
}

wxString GuiControlDirPicker::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* picker = dynamic_cast<DirPicker*>(window);
  if (id != kPropValue && id != kPropShownValue) return GuiControl::GetProperty(window, id, defaultText);
  if (!picker) return wxString();
  // A caller's non-empty text stands in for the shown value, and the picker is not read.
  if (id == kPropShownValue && !defaultText.empty()) return defaultText;
  wxFileName folder;
  // AssignDir takes the whole text as folders, so the last part is not mistaken for a file name.
  // Asking for the volume but no separator turns "C:\Data\" into "C:\Data" on Windows.
  folder.AssignDir(picker->GetPath());
  return folder.GetPath(wxPATH_GET_VOLUME);
}

}  // namespace gui
