/*
 * Mirrors the rows of a data source as tree items through three maps: id to item, key to item and
 * item to public row. SetDataSource clears and refills them; AddRow, RefreshRow and DeleteItem
 * keep them in step with the tree, and RenumberAfter follows rows that move up after a deletion.
 * Label edits and drags write to the source with its notifications paused and then adjust the tree
 * directly. Changes made elsewhere arrive through OnNotify, are moved to the main thread if
 * needed, and end in the same methods or in a full Rebuild.
 */
#include "gui/controls/tree_ctrl.h"

#include <wx/thread.h>

#include "comp/data_source.h"
#include "util/event_data.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

constexpr long kNoFocusStyle = 0x0002;
constexpr long kTwistButtonsStyle = 0x0010;

// States taken by SetRowState; ChangeRowState answers false to any other number.
enum RowState { kDelete = 0, kHide = 1, kShow = 2 };

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(TreeCtrl, wxTreeCtrl)
  EVT_CHAR(TreeCtrl::OnChar)
  EVT_TREE_END_LABEL_EDIT(wxID_ANY, TreeCtrl::OnTreeEvent)
  EVT_TREE_BEGIN_DRAG(wxID_ANY, TreeCtrl::OnTreeEvent)
  EVT_TREE_END_DRAG(wxID_ANY, TreeCtrl::OnTreeEvent)
  EVT_TREE_ITEM_RIGHT_CLICK(wxID_ANY, TreeCtrl::OnTreeEvent)
  EVT_MOUSE_EVENTS(TreeCtrl::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

TreeCtrl::TreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxValidator&, const wxString& name)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, name) {
  EnableSystemTheme(true);
}

// Observation ends before an owned source is deleted, because Unobserve still needs the live
// object.
TreeCtrl::~TreeCtrl() {
  SetClosing();
  if (source_) {
    Unobserve(source_);
    if (ownSource_) delete source_;
    source_ = nullptr;
  }
}

bool TreeCtrl::SetDataSource(util::DataSource* source, bool own, const std::wstring& idColumn,
                             const std::wstring& textColumn, const std::wstring& parentColumn,
                             const std::wstring& rootText, const std::wstring& filterColumn) {
  // Rebuild passes the source already bound. Without this test an owned source would be deleted
  // here and then read below.
  if (source != source_) {
    if (source_) {
      Unobserve(source_);
      if (ownSource_) delete source_;
    }
    source_ = source;
    if (source_) {
      Observe(source_);
      // FindIdRow uses this index to reach a parent's row; without one it has to scan the rows.
      if (!source_->HasIndexByName(idColumn)) source_->AddIndexByName(idColumn);
    }
  }
  ownSource_ = own;
  idColumn_ = idColumn;
  textColumn_ = textColumn;
  parentColumn_ = parentColumn;
  rootText_ = rootText;
  filterColumn_ = filterColumn;

  Freeze();
  DeleteAllItems();
  idToItem_.clear();
  keyToItem_.clear();
  itemToRow_.clear();
  // The root is entered in none of the three maps. A failed lookup in itemToRow_ is therefore how
  // the other methods recognise it.
  AddRoot(rootText_, folderImage_, -1, new TreeItemDataText(0, rootText_));
  if (source_) {
    const int idAt = source_->GetColumnNumber(idColumn_);
    const int parentAt = source_->GetColumnNumber(parentColumn_);
    for (int row = 0; row < source_->GetRowCount(); ++row) {
      const int stored = source_->GetStoredRow(row);
      const int id = stored >= 0 && idAt >= 0 ? source_->GetStoredInt(idAt, stored) : 0;
      const int parent = stored >= 0 && parentAt >= 0 ? source_->GetStoredInt(parentAt, stored) : 0;
      // A row whose parents CheckParentChain rejects gets no item. A row that names itself as
      // parent skips the check, since AddRow puts it under the root.
      if (id != parent && !source_->CheckParentChain(idColumn_, parentColumn_, id, parent)) continue;
      // Rows may come in any order. With id 5 (parent 2) at row 0 and id 2 (parent 0) at row 1,
      // adding row 0 first adds row 1 and then hangs 5 under it; when the loop reaches row 1, id 2
      // has its item and AddRow returns.
      if (!IsFiltering() || stored < 0 || !FilterHides(stored)) AddRow(row, false);
    }
  }
  Thaw();
  return true;
}

void TreeCtrl::Rebuild() {
  SetDataSource(source_, ownSource_, idColumn_, textColumn_, parentColumn_, rootText_, filterColumn_);
}

void TreeCtrl::SetShowAll(bool showAll, bool rebuild) {
  showAll_ = showAll;
  if (rebuild) Rebuild();
}

// A filter column that the source does not have hides nothing.
bool TreeCtrl::FilterHides(int storedRow) {
  const int column = source_->GetColumnNumber(filterColumn_);
  return column >= 0 && source_->GetStoredInt(column, storedRow) != 0;
}

int TreeCtrl::FindIdRow(int id) {
  const int idAt = source_->GetColumnNumber(idColumn_);
  if (idAt < 0) return -1;
  // The index the build installs gives the first row at once; it is checked against the cell
  // in case it is out of date.
  if (source_->HasIndex(idAt)) {
    const util::RowList& rows = source_->GetIndexRows(idAt, util::Variant(id));
    if (!rows.empty() && rows.front() < source_->GetRowCount() && source_->GetInt(idAt, rows.front()) == id) {
      return rows.front();
    }
  }
  for (int row = 0; row < source_->GetRowCount(); ++row) {
    if (source_->GetInt(idAt, row) == id) return row;
  }
  return -1;
}

// Works upwards by recursion: if the parent has no item yet, its row is looked up and added first,
// then this row is appended below it. Every refusal is silent, so callers must look in idToItem_
// to learn whether an item was made.
void TreeCtrl::AddRow(int row, bool force) {
  if (!source_) return;
  const int stored = row >= 0 ? source_->GetStoredRow(row) : -1;
  if (IsFiltering() && stored >= 0 && FilterHides(stored)) return;
  const int idAt = source_->GetColumnNumber(idColumn_);
  const int id = stored >= 0 && idAt >= 0 ? source_->GetStoredInt(idAt, stored) : 0;
  if (!force && idToItem_.count(id)) return;
  // Id 0 means the root in the parent column, so a row with that id cannot have an item of its
  // own.
  if (stored < 0 || id == 0 || row < 0) return;

  const wxString label = source_->GetStringByName(textColumn_, row);
  const int parentId = source_->GetIntByName(parentColumn_, row);
  const std::wstring key = util::IntToString(row);

  wxTreeItemId parent;
  if (parentId == 0 || parentId == id) {
    parent = GetRootItem();
  } else {
    // A parent whose own placing is under way is part of a loop of parents: it gets no item.
    if (!idToItem_.count(parentId) && !placing_.count(parentId)) {
      const int parentRow = FindIdRow(parentId);
      if (parentRow >= 0) {
        // Ends the recursion in a loop. If 1 names 2 and 2 names 1, adding 1 marks it and adds 2;
        // 2 finds 1 marked, gets no parent and returns, and then 1 finds no item for 2 and returns
        // as well.
        placing_.insert(id);
        AddRow(parentRow, force);
        placing_.erase(id);
      }
    }
    auto found = idToItem_.find(parentId);
    if (found != idToItem_.end()) parent = found->second;
  }
  // A parent that is absent, filtered out or in a loop leaves the row without an item; it is not
  // moved up to the root.
  if (!parent.IsOk()) return;

  SetItemImage(parent, folderImage_);
  const wxTreeItemId item = AppendItem(parent, label, leafImage_, -1, new TreeItemDataText(id, key));
  // With force these entries are redirected to the new item while the old one still stands in the
  // tree, which RefreshRow relies on.
  idToItem_[id] = item;
  keyToItem_[key] = item;
  itemToRow_[item] = row;
}

void TreeCtrl::CollectDescendants(const wxTreeItemId& item, ItemList& items) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
    items.push_back(child);
    CollectDescendants(child, items);
  }
}

// The descendants are collected first because Delete destroys them along with the item, and their
// ids would be left dangling in the maps. Map entries are matched by item, not by id or key, so an
// entry already redirected to a replacement item survives.
void TreeCtrl::DeleteItem(const wxTreeItemId& item) {
  ItemList gone{item};
  CollectDescendants(item, gone);
  std::set<wxTreeItemId, TreeItemLess> goneSet(gone.begin(), gone.end());
  for (const wxTreeItemId& each : gone) itemToRow_.erase(each);
  std::erase_if(idToItem_, [&](const auto& entry) { return goneSet.count(entry.second) != 0; });
  std::erase_if(keyToItem_, [&](const auto& entry) { return goneSet.count(entry.second) != 0; });
  if (dragItem_.IsOk() && goneSet.count(dragItem_)) dragItem_.Unset();
  Delete(item);
}

// Builds the new branch beside the old one and deletes the old one last. CollectDescendants lists
// parents before children, so each AddRow finds its parent's new item in idToItem_. If the row may
// no longer be shown, AddRow makes nothing, the maps still lead to the old item, and DeleteItem
// removes both.
void TreeCtrl::RefreshRow(int row) {
  if (!source_) return;
  const auto found = idToItem_.find(source_->GetIntByName(idColumn_, row));
  if (found == idToItem_.end()) return;
  Freeze();
  const wxTreeItemId old = found->second;
  const wxTreeItemId oldParent = GetItemParent(old);
  itemToRow_.erase(old);
  ItemList descendants;
  CollectDescendants(old, descendants);
  AddRow(row, true);
  for (const wxTreeItemId& item : descendants) {
    auto entry = itemToRow_.find(item);
    if (entry == itemToRow_.end()) continue;
    const int childRow = entry->second;
    itemToRow_.erase(entry);
    AddRow(childRow, true);
  }
  // A count of 1 means that only the old item is left here, so its parent is about to become a
  // leaf. If the new item went under the same parent the count is 2 and the folder image stays.
  if (oldParent.IsOk() && GetChildrenCount(oldParent, false) == 1) SetItemImage(oldParent, leafImage_);
  DeleteItem(old);
  Thaw();
}

// Call this once for each deleted row, after the source has dropped it: when row 3 goes, items at
// rows 4 and 5 are set to 3 and 4. The keys in keyToItem_ are not renumbered.
void TreeCtrl::RenumberAfter(int row) {
  for (auto& entry : itemToRow_) {
    if (entry.second > row) --entry.second;
  }
}

void TreeCtrl::WriteFilter(int row, bool hidden) {
  if (row >= 0 && !filterColumn_.empty()) source_->SetValueByName(filterColumn_, row, util::Variant(hidden));
}

bool TreeCtrl::SetRowState(int id, int state) {
  if (!source_) return false;
  std::set<int> met;
  return ChangeRowState(id, state, met);
}

// Hiding and deleting go down to the children first; showing goes up to the parents first. Each
// recursive call pauses and resumes notifications and freezes and thaws in pairs, so there must be
// no return in between. The set of ids met is shared by the whole operation.
bool TreeCtrl::ChangeRowState(int id, int state, std::set<int>& met) {
  met.insert(id);
  source_->PauseNotify(false);
  Freeze();
  bool result = true;
  const int parentAt = source_->GetColumnNumber(parentColumn_);
  const int idAt = source_->GetColumnNumber(idColumn_);
  // FindValueByName moves the source's current row, which is how the row number is obtained. It is
  // -1 when the source no longer has the id.
  int row = source_->FindValueByName(idColumn_, util::Variant(id), 0) ? source_->GetCurrentRow() : -1;

  if (state == kDelete || state == kHide) {
    // The children are listed before any is deleted, so none is skipped while the source
    // renumbers; an id met before in this operation (a loop) is not handled again.
    std::vector<int> children;
    if (parentAt >= 0 && idAt >= 0) {
      for (int r = 0; r < source_->GetRowCount(); ++r) {
        const int child = source_->GetInt(idAt, r);
        if (source_->GetInt(parentAt, r) == id && child != id) children.push_back(child);
      }
    }
    for (int child : children) {
      if (met.count(child)) continue;
      result = ChangeRowState(child, state, met);
      // One child that cannot be deleted turns the rest of the operation into hiding. If id 1 has
      // children 2 and 3 and 2 cannot go, then 2 is hidden, and so are 3 and 1, so that no
      // remaining row loses its parent.
      if (state == kDelete && !result) {
        result = ChangeRowState(child, kHide, met);
        state = kHide;
      }
    }
    // The children's deletions moved the rows below them.
    if (!children.empty()) {
      row = source_->FindValueByName(idColumn_, util::Variant(id), 0) ? source_->GetCurrentRow() : -1;
    }
  } else if (state == kShow) {
    const int parent = row >= 0 && parentAt >= 0 ? source_->GetInt(parentAt, row) : 0;
    // The parent must have its item before AddRow can place this row under it.
    if (parent >= 1 && !met.count(parent)) result = ChangeRowState(parent, kShow, met);
    // Showing the parents moved the current row.
    if (parent >= 1) row = source_->FindValueByName(idColumn_, util::Variant(id), 0) ? source_->GetCurrentRow() : -1;
  } else {
    result = false;
  }

  if (result) {
    bool writeCell = true;
    // While all rows are shown, hiding and showing change only the filter cell and leave the items
    // alone.
    if (!(showAll_ && (state == kHide || state == kShow))) {
      if (state == kShow) {
        writeCell = false;
        if (row >= 0) {
          // The cell is cleared first, because AddRow refuses a row whose filter cell still hides
          // it.
          WriteFilter(row, false);
          AddRow(row, false);
        }
      } else {
        auto found = idToItem_.find(id);
        // Read before DeleteItem erases the entry. It is the only record of the row number when
        // the source has dropped the row already.
        int itemRow = -1;
        if (found != idToItem_.end()) {
          auto entry = itemToRow_.find(found->second);
          if (entry != itemToRow_.end()) itemRow = entry->second;
          DeleteItem(found->second);
        }
        if (state == kDelete) {
          writeCell = false;
          if (row >= 0) {
            result = source_->DeleteRow(row);
            if (result) {
              RenumberAfter(row);
            } else if (!filterColumn_.empty()) {
              // A row that the source will not delete is marked hidden instead; its item has left
              // the tree by now.
              result = source_->SetValueByName(filterColumn_, row, util::Variant(true));
            }
          } else if (itemRow >= 0) {
            // The row is gone from the source already.
            RenumberAfter(itemRow);
          }
        }
      }
    }
    if (writeCell && (state == kHide || state == kShow)) WriteFilter(row, state == kHide);
  }

  source_->Commit();
  source_->ResumeNotify(false);
  Thaw();
  return result;
}

util::Variant TreeCtrl::GetSelectedValue(const std::wstring& column) {
  const wxTreeItemId item = GetSelectedItem();
  if (!source_ || !item.IsOk()) return util::Variant(0);
  auto found = itemToRow_.find(item);
  if (found == itemToRow_.end()) return util::Variant(0);
  return source_->GetValueByName(column.empty() ? idColumn_ : column, found->second);
}

wxTreeItemId TreeCtrl::GetSelectedItem() const {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !IsSelected(item)) return wxTreeItemId();
  if (item == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)) return wxTreeItemId();
  return item;
}

// An id without an item leaves the selection as it is and only opens a visible root.
void TreeCtrl::SelectById(int id) {
  auto found = idToItem_.find(id);
  if (found != idToItem_.end()) {
    if (IsSelected(found->second)) return;
    EnsureVisible(found->second);
    Expand(found->second);
    SelectItem(found->second, true);
    return;
  }
  const wxTreeItemId root = GetRootItem();
  if (root.IsOk() && !HasFlag(wxTR_HIDE_ROOT)) Expand(root);
}

void TreeCtrl::SelectByKey(const std::wstring& key) {
  auto found = keyToItem_.find(key);
  if (found == keyToItem_.end() || IsSelected(found->second)) return;
  EnsureVisible(found->second);
  SelectItem(found->second, true);
}

// Either style bit is enough to refuse the focus, from the keyboard too.
bool TreeCtrl::AcceptsFocus() const {
  if (GetWindowStyleFlag() & (kNoFocusStyle | kTwistButtonsStyle)) return false;
  return true;
}

void TreeCtrl::OnChar(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_F2 && !readOnly_) {
    const wxTreeItemId item = GetSelectedItem();
    if (item.IsOk()) EditLabel(item);
  }
  event.Skip();
}

// A right click also selects, so a handler that then asks GetSelectedValue gets the row under the
// pointer. Skip leaves the click to the native tree as well.
void TreeCtrl::OnMouse(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_RIGHT_DOWN) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item.IsOk()) SelectItem(item, true);
  }
  event.Skip();
}

// The event is queued, not handled at once, so its handler runs after the current method has
// thawed the tree and resumed notifications.
void TreeCtrl::PostCommand(wxEventType type, int value, long extra, const wxString& text) {
  wxCommandEvent command(type, GetId());
  command.SetEventObject(this);
  command.SetInt(value);
  command.SetExtraLong(extra);
  command.SetString(text);
  GetEventHandler()->AddPendingEvent(command);
}

void TreeCtrl::OnTreeEvent(wxTreeEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_TREE_END_LABEL_EDIT) {
    auto found = itemToRow_.find(event.GetItem());
    // A cancelled edit reports an empty label.
    if (source_ && found != itemToRow_.end() && !event.GetLabel().empty()) {
      source_->PauseNotify(false);
      source_->SetValueByName(textColumn_, found->second, util::Variant(event.GetLabel().ToStdWstring()));
      source_->ResumeNotify(false);
      PostCommand(wxEVT_TEXT, 0, 0, wxString());
    }
    event.Skip();
  } else if (type == wxEVT_TREE_BEGIN_DRAG) {
    if (idColumn_.empty() || readOnly_) {
      event.Skip();
      return;
    }
    // wxWidgets refuses a tree drag unless the handler allows it.
    event.Allow();
    dragItem_ = event.GetItem();
  } else if (type == wxEVT_TREE_END_DRAG) {
    Freeze();
    if (source_) source_->PauseNotify(false);
    const wxTreeItemId drop = event.GetItem();
    if (source_ && dragItem_.IsOk() && drop.IsOk() && dragItem_ != drop && dragItem_ != GetRootItem()) {
      auto from = itemToRow_.find(dragItem_);
      if (from != itemToRow_.end()) {
        const int row = from->second;
        auto onto = itemToRow_.find(drop);
        // Dropping on the root, which has no row, gives parent 0. Dropping on an item whose row
        // has id 3 writes 3 into the dragged row's parent cell, provided that CheckParentChain
        // accepts it.
        const int parent = onto == itemToRow_.end() ? 0 : source_->GetIntByName(idColumn_, onto->second);
        const int id = source_->GetIntByName(idColumn_, row);
        if (source_->CheckParentChain(idColumn_, parentColumn_, id, parent) &&
            source_->SetValueByName(parentColumn_, row, util::Variant(parent))) {
          RefreshRow(row);
        }
      }
    }
    dragItem_.Unset();
    if (source_) {
      source_->ResumeNotify(false);
      source_->Commit();
    }
    Thaw();
    // Posted at the end of a drag even when nothing was moved.
    PostCommand(wxEVT_TEXT, 0, 0, wxString());
  } else if (type == wxEVT_TREE_ITEM_RIGHT_CLICK) {
    if (readOnly_) {
      event.Skip();
      return;
    }
    auto found = itemToRow_.find(event.GetItem());
    const int row = source_ && found != itemToRow_.end() ? found->second : 0;
    const wxPoint at = event.GetPoint();
    // A click at 40, 25 sends the text "40,25" with the item's row as the value; the root sends
    // row 0.
    PostCommand(wxEVT_COMMAND_RIGHT_CLICK, row, 8, util::IntToString(at.x) + L"," + util::IntToString(at.y));
    event.Skip();
  } else {
    event.Skip();
  }
}

void TreeCtrl::OnNotify(util::ObserverEvent& event) {
  if (!wxIsMainThread()) {
    // The event is copied because the reference is good only during this call. The lambda is
    // mutable since HandleNotify takes a non-const reference.
    CallAfter([this, copy = event]() mutable { HandleNotify(copy); });
    return;
  }
  HandleNotify(event);
}

void TreeCtrl::HandleNotify(util::ObserverEvent& event) {
  // A queued event may come from a source that has been replaced since; it is dropped here.
  if (!source_ || event.sender != static_cast<util::Observee*>(source_)) return;
  if (event.id != util::EventRowAdded && event.id != util::EventCellChanged && event.id != util::EventRowDeleted) {
    Refresh();
    return;
  }
  // Without a payload there is no telling which row changed, so everything is built again.
  if (!event.payload) {
    Rebuild();
    Refresh();
    return;
  }
  const auto* cell = dynamic_cast<const util::RowColEventData*>(event.payload.get());
  if (!cell) return;
  if (event.id == util::EventRowAdded) {
    if (cell->row >= 0) AddRow(cell->row, false);
    Refresh();
    return;
  }
  if (event.id == util::EventCellChanged && (cell->row >= 0 || showAll_)) {
    ApplyCellChange(cell->row >= 0 ? cell->row : source_->GetCurrentRow(), cell->column);
    Refresh();
    return;
  }
  // A row went (or, by a cell change at no row, was hidden): the first id the source lacks is it.
  const int state = event.id == util::EventRowDeleted ? kDelete : kHide;
  std::vector<int> ids;
  for (const auto& entry : idToItem_) ids.push_back(entry.first);
  for (int id : ids) {
    if (!source_->FindValueByName(idColumn_, util::Variant(id), 0)) {
      SetRowState(id, state);
      return;
    }
  }
  // Every id with an item is still in the source, so the change cannot be pinned to one of them.
  Rebuild();
}

// A move is tested first, then the filter, and any other change rereads the label, whichever
// column it was in.
void TreeCtrl::ApplyCellChange(int row, int column) {
  if (source_->GetStoredRow(row) < 0) return;
  const int id = source_->GetIntByName(idColumn_, row);
  const int filterAt = filterColumn_.empty() ? -1 : source_->GetColumnNumber(filterColumn_);
  const bool filterChanged = filterAt >= 0 && column == filterAt;
  const bool hides = filterAt >= 0 && source_->GetInt(filterAt, row) != 0;
  auto found = idToItem_.find(id);
  if (found == idToItem_.end()) {
    // A row without an item matters only when its filter cell has just been cleared.
    if (filterChanged && !hides) SetRowState(id, kShow);
    return;
  }
  const wxTreeItemId item = found->second;
  const int parentId = source_->GetIntByName(parentColumn_, row);
  const wxTreeItemId current = GetItemParent(item);
  bool moved = false;
  // A row that names itself as its parent stands under the root, as one with parent 0 does.
  if (parentId == 0 || parentId == id) {
    moved = current != GetRootItem();
  } else if (parentId > 0) {
    auto parent = idToItem_.find(parentId);
    // If the new parent has no item, the row stays where it is.
    moved = parent != idToItem_.end() && parent->second != current;
  }
  if (moved) {
    RefreshRow(row);
  } else if (filterChanged) {
    SetRowState(id, hides ? kHide : kShow);
  } else {
    const std::wstring text = source_->GetStringByName(textColumn_, row);
    SetItemText(item, text);
    keyToItem_[text] = item;
  }
}

}  // namespace gui
