// The data-bound tree: the rows of a data source shown as a hierarchy (an id column, a parent-id
// column and a label column), with label edits and drag-and-drop moves written back, and the
// source's change events followed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "gui/base/control_types.h"
#include "util/observer.h"
#include "util/variant.h"

namespace util {
class DataSource;
}

namespace gui {

// wxTreeItemId has no order of its own.
struct TreeItemLess {
  bool operator()(const wxTreeItemId& a, const wxTreeItemId& b) const { return a.GetID() < b.GetID(); }
};

// Every item carries a TreeItemDataText: the row's id (0 for the root) and the item's key, the
// decimal text of the public row the item was built from (the root text for the root).
class TreeCtrl : public wxTreeCtrl, public util::Observer {
 public:
  using ItemList = std::vector<wxTreeItemId>;

  // The validator argument has no effect.
  TreeCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
           const wxValidator& validator = wxDefaultValidator, const wxString& name = "treeCtrl");
  ~TreeCtrl() override;

  // Binds the source and rebuilds the whole tree. Always true.
  bool SetDataSource(util::DataSource* source, bool own, const std::wstring& idColumn,
                     const std::wstring& textColumn, const std::wstring& parentColumn,
                     const std::wstring& rootText, const std::wstring& filterColumn);
  // With rebuild, the tree is built again over the same binding.
  void SetShowAll(bool showAll, bool rebuild);
  bool IsShowingAll() const { return showAll_; }

  // The column's value (the id column for an empty name; "=" begins an expression) at the row of
  // the selected item; the integer 0 with nothing selected or the root selected.
  util::Variant GetSelectedValue(const std::wstring& column = std::wstring());
  void SelectById(int id);
  void SelectByKey(const std::wstring& key);

  // Inserts the item of one public row (its parents first when they have none yet); with force
  // also for an id that already has an item.
  void AddRow(int row, bool force);
  // Re-creates the item of a row whose id has one, with its subtree, under the parent it names now.
  void RefreshRow(int row);
  // Every descendant, depth first, each before its own children.
  void CollectDescendants(const wxTreeItemId& item, ItemList& items) const;
  // State 0 deletes the row of the id, 1 hides it, 2 shows it again, each with its family.
  bool SetRowState(int id, int state);

  // The selected item; none when nothing is highlighted or the selection is a hidden root (the
  // generic tree keeps a current item after UnselectAll).
  wxTreeItemId GetSelectedItem() const;

  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  util::DataSource* GetDataSource() const { return source_; }
  bool OwnsDataSource() const { return ownSource_; }
  const std::wstring& GetIdColumn() const { return idColumn_; }
  const std::wstring& GetTextColumn() const { return textColumn_; }
  const std::wstring& GetParentColumn() const { return parentColumn_; }
  const std::wstring& GetRootText() const { return rootText_; }
  const std::wstring& GetFilterColumn() const { return filterColumn_; }
  const std::map<int, wxTreeItemId>& GetIdToItem() const { return idToItem_; }
  const std::map<std::wstring, wxTreeItemId>& GetKeyToItem() const { return keyToItem_; }
  const std::map<wxTreeItemId, int, TreeItemLess>& GetItemToRow() const { return itemToRow_; }

  bool AcceptsFocus() const override;
  bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

  int GetPriority() const override { return 75; }
  // Off the main thread the work is handed to the main thread.
  void OnNotify(util::ObserverEvent& event) override;

 protected:
  virtual void OnChar(wxKeyEvent& event);
  virtual void OnMouse(wxMouseEvent& event);
  virtual void OnTreeEvent(wxTreeEvent& event);

  // SetDataSource again with the current binding.
  void Rebuild();

 private:
  void HandleNotify(util::ObserverEvent& event);
  // A cell change at a row: a move, a hide or show, or a new label.
  void ApplyCellChange(int row, int column);
  bool ChangeRowState(int id, int state, std::set<int>& met);
  // Deletes the item and drops every map entry that leads to it or to one of its descendants.
  void DeleteItem(const wxTreeItemId& item);
  // Every itemToRow value above the row is one lower.
  void RenumberAfter(int row);
  bool IsFiltering() const { return !showAll_ && !filterColumn_.empty(); }
  // The filter cell of a stored row; a cell that is not 0 hides the row.
  bool FilterHides(int storedRow);
  // The first public row with the id; -1 when none. Leaves the current row alone.
  int FindIdRow(int id);
  void WriteFilter(int row, bool hidden);
  void PostCommand(wxEventType type, int value, long extra, const wxString& text);

  std::map<int, wxTreeItemId> idToItem_;
  std::map<std::wstring, wxTreeItemId> keyToItem_;
  std::map<wxTreeItemId, int, TreeItemLess> itemToRow_;
  int folderImage_ = -1;
  int leafImage_ = -1;
  util::DataSource* source_ = nullptr;
  bool ownSource_ = false;
  std::wstring idColumn_, textColumn_, parentColumn_;
  std::wstring rootText_;
  std::wstring filterColumn_;
  bool showAll_ = false;
  wxTreeItemId dragItem_;
  bool readOnly_ = false;
  std::set<int> placing_;  // ids whose AddRow is looking for their parents

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
