// What the forms route of controls that are not built yet: the combo's command event type and
// the tree's item data. The combo and the tree take these over when they come.
#pragma once

#include <string>

#include <wx/event.h>
#include <wx/treebase.h>

namespace gui {

// Posted by a combo box when its edit button is pressed or F10 is typed (`gui::SuperComboEvent`).
const wxEventTypeTag<wxCommandEvent>& EVT_SUPERCOMBO();

// The data of every item of the data-bound tree: the row's id and the item's key.
class TreeItemDataText : public wxTreeItemData {
 public:
  TreeItemDataText(int id, const std::wstring& text) : id(id), text(text) {}

  int id;
  std::wstring text;
};

}  // namespace gui
