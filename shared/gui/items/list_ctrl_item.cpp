/*
 * Puts a native wxListCtrl behind the loader's general item interface. The handler registers the
 * style names and builds the item, which creates the window; callers then pass that window back
 * into the item's methods, and each casts it to wxListCtrl first. Without such a window the
 * property methods hand over to GuiControl and the entry methods return false. Images are named
 * through the list property, and entries refer to them by index.
 */
#include "gui/items/list_ctrl_item.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "gui/items/window_helpers.h"
#include "util/image_database.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The bits equal wxWidgets' own, since GetStyle() goes to the constructor unchanged. The mask
// names join a whole group: 0x3c is 0x4, 0x8, 0x10 and 0x20, the four view modes. 0x200 is listed
// under two names.
const StyleName kStyles[] = {
    {L"wxLC_VRULES", 0x1},          {L"wxLC_HRULES", 0x2},          {L"wxLC_ICON", 0x4},
    {L"wxLC_SMALL_ICON", 0x8},      {L"wxLC_LIST", 0x10},           {L"wxLC_REPORT", 0x20},
    {L"wxLC_ALIGN_TOP", 0x40},      {L"wxLC_ALIGN_LEFT", 0x80},     {L"wxLC_AUTOARRANGE", 0x100},
    {L"wxLC_VIRTUAL", 0x200},       {L"wxLC_EDIT_LABELS", 0x400},   {L"wxLC_NO_HEADER", 0x800},
    {L"wxLC_NO_SORT_HEADER", 0x1000}, {L"wxLC_SINGLE_SEL", 0x2000}, {L"wxLC_SORT_ASCENDING", 0x4000},
    {L"wxLC_SORT_DESCENDING", 0x8000}, {L"wxLC_MASK_TYPE", 0x3c},   {L"wxLC_MASK_ALIGN", 0xc0},
    {L"wxLC_MASK_SORT", 0xc000},    {L"wxLC_USER_TEXT", 0x200},
};

}  // namespace

GuiControlListCtrlHandler::GuiControlListCtrlHandler() { AddStyleNames(kStyles); }

void GuiControlListCtrlHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxListCtrl"); }

GuiItem* GuiControlListCtrlHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlListCtrl(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlListCtrl::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  auto* list =
      new wxListCtrl(parent, id_, GetPosition(), GetSize(), GetStyle(), wxDefaultValidator, "listCtrl");
  ApplyCommonSettings(list);
  return list;
}

bool GuiControlListCtrl::SetListProperty(wxWindow* window, int id, const wxArrayString& list) {
  auto* control = dynamic_cast<wxListCtrl*>(window);
  if (!control || id != kPropImageList || list.empty()) return GuiControl::SetListProperty(window, id, list);
  std::vector<wxBitmap> images;
  wxSize size;
  for (const wxString& name : list) {
    images.push_back(util::GetImage(name.ToStdWstring()));
    // The first image that loads sets the size for the whole list, because a wxImageList has one
    // size for its images.
    if (size == wxSize() && images.back().IsOk()) size = images.back().GetSize();
  }
  if (size == wxSize()) {
    // None of the names has an image: entries show none, and no earlier list stays behind.
    control->AssignImageList(nullptr, wxIMAGE_LIST_NORMAL);
    return true;
  }
  auto* imageList = new wxImageList(size.x, size.y, false, static_cast<int>(images.size()));
  // A missing image keeps its place, so the indexes still match the names.
  for (const wxBitmap& image : images) imageList->Add(image.IsOk() ? image : wxBitmap(size.x, size.y));
  // Assigning, unlike setting, makes the control the owner that deletes the image list, so nothing
  // here may delete it.
  control->AssignImageList(imageList, wxIMAGE_LIST_NORMAL);
  return true;
}

bool GuiControlListCtrl::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* list = dynamic_cast<wxListCtrl*>(window);
  if (!list || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  // The search starts at the first entry and wants the whole text, not a prefix; an unknown text
  // leaves the selection as it was.
  const long found = list->FindItem(-1, text, false);
  if (found == wxNOT_FOUND) return false;
  list->SetItemState(found, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  return true;
}

wxString GuiControlListCtrl::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* list = dynamic_cast<wxListCtrl*>(window);
  if (!list || (id != kPropValue && id != kPropShownValue)) return GuiControl::GetProperty(window, id, defaultText);
  // Starting from -1 includes entry 0, so with several entries selected the one with the lowest
  // index is the value.
  const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const wxString value = selected == -1 ? wxString() : list->GetItemText(selected);
  return id == kPropValue ? value : ShownValue(defaultText, value);
}

bool GuiControlListCtrl::AppendItem(wxWindow* window, const wxString& text, int image) {
  auto* list = dynamic_cast<wxListCtrl*>(window);
  if (!list) return false;
  // A report list takes entries only into a column.
  if (list->InReportView() && list->GetColumnCount() == 0) list->InsertColumn(0, wxString());
  // Index 0 puts the newest entry on top: without a sort style, appending A and then B shows B, A.
  list->InsertItem(0, text, image >= 0 ? image : -1);
  return true;
}

bool GuiControlListCtrl::ClearItems(wxWindow* window) {
  auto* list = dynamic_cast<wxListCtrl*>(window);
  return list && list->DeleteAllItems();
}

}  // namespace gui
