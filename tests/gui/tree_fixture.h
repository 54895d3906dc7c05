// A data-bound tree in a shown frame over a small manual source (id, name, parent, hide) that
// records its deletions, filter writes and commits, and the tree drawn as text.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "comp/data_source_manual.h"
#include "forms_fixture.h"
#include "gui/controls/tree_ctrl.h"

// The entries joined by "|"; the list is emptied.
inline std::string TakeJoined(std::vector<std::string>& entries) {
  std::string joined;
  for (const auto& entry : entries) joined += (joined.empty() ? "" : "|") + entry;
  entries.clear();
  return joined;
}

struct TreeRow {
  int id;
  std::wstring name;
  int parent;
  int hide = 0;
};

// Refuses to delete the rows of the ids in `refused`.
class RecordingSource : public util::DataSourceManual {
 public:
  // The fourth column is the filter column, by default an integer column "hide".
  explicit RecordingSource(const std::wstring& filterName = L"hide", int filterType = util::VariantInt)
      : DataSourceManual({{L"id", util::VariantInt},
                          {L"name", util::VariantString},
                          {L"parent", util::VariantInt},
                          {filterName, filterType}}) {}
  explicit RecordingSource(const std::vector<TreeRow>& rows) : RecordingSource() { Add(rows); }

  void Add(const std::vector<TreeRow>& rows) {
    for (const TreeRow& row : rows) {
      util::Variant filter = GetColumnType(3) == util::VariantBool ? util::Variant(row.hide != 0) : util::Variant(row.hide);
      AddRow({util::Variant(row.id), util::Variant(row.name), util::Variant(row.parent), filter});
    }
  }
  ~RecordingSource() override {
    if (deleted) ++*deleted;
  }
  bool RemoveStoredRow(int row) override {
    const int id = GetStoredInt(0, row);
    if (refused.count(id)) return false;
    journal.push_back("del " + std::to_string(id));
    return DataSourceManual::RemoveStoredRow(row);
  }
  bool SetStoredValue(int column, int row, const util::Variant& value) override {
    const bool changed = DataSourceManual::SetStoredValue(column, row, value);
    if (changed && column == 3) {
      journal.push_back("hide " + std::to_string(GetStoredInt(0, row)) + "=" + std::to_string(value.ToInt()));
    }
    return changed;
  }
  bool Commit() override {
    ++commits;
    return true;
  }
  // The ids of the visible rows, in order, each with its hide cell when that is not 0.
  std::string Ids() {
    std::string text;
    for (int row = 0; row < GetRowCount(); ++row) {
      text += (text.empty() ? "" : ",") + std::to_string(GetInt(0, row));
      if (GetInt(3, row) != 0) text += "h";
    }
    return text;
  }
  std::string TakeJournal() { return TakeJoined(journal); }

  std::set<int> refused;
  std::vector<std::string> journal;
  int commits = 0;
  int* deleted = nullptr;
};

// "Root[A[B],C]": each label followed by its children in brackets.
inline std::string Outline(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  std::string text = tree.GetItemText(item).ToStdString();
  std::string children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
    children += (children.empty() ? "" : ",") + Outline(tree, child);
  }
  return children.empty() ? text : text + "[" + children + "]";
}
inline std::string Outline(const wxTreeCtrl& tree) {
  return tree.GetRootItem().IsOk() ? Outline(tree, tree.GetRootItem()) : std::string();
}

class TreeFixture : public ::testing::Test {
 protected:
  explicit TreeFixture(long style = wxTR_DEFAULT_STYLE)
      : frame_(new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(20, 20), wxSize(400, 400))) {
    tree_ = new gui::TreeCtrl(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 300), style);
    frame_->Show();
    // The label editor's own text events come up from below.
    tree_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      if (event.GetEventObject() == tree_) ++texts_;
      event.Skip();
    });
    tree_->Bind(wxEVT_COMMAND_RIGHT_CLICK, [this](wxCommandEvent& event) {
      rightClicks_.push_back(event);
      event.Skip();
    });
  }
  ~TreeFixture() override {
    frame_->Destroy();
    Flush();
  }

  // Binds a new source of the rows (owned by the tree) with the filter column "hide".
  RecordingSource& Bind(const std::vector<TreeRow>& rows, bool showAll = false) {
    source_ = new RecordingSource(rows);
    tree_->SetShowAll(showAll, false);
    tree_->SetDataSource(source_, true, L"id", L"name", L"parent", L"Root", L"hide");
    return *source_;
  }
  // Handles the events the tree posted.
  void Deliver() { wxTheApp->ProcessPendingEvents(); }
  wxTreeItemId ItemOf(int id) const {
    auto found = tree_->GetIdToItem().find(id);
    return found == tree_->GetIdToItem().end() ? wxTreeItemId() : found->second;
  }
  std::string Label(const wxTreeItemId& item) const {
    return item.IsOk() ? tree_->GetItemText(item).ToStdString() : std::string("none");
  }
  // The item rows as "label=row", in label order.
  std::string Rows() const {
    std::map<std::string, int> byLabel;
    for (const auto& [item, row] : tree_->GetItemToRow()) byLabel[Label(item)] = row;
    std::string text;
    for (const auto& [label, row] : byLabel) text += (text.empty() ? "" : ",") + label + "=" + std::to_string(row);
    return text;
  }

  wxFrame* frame_;
  gui::TreeCtrl* tree_;
  RecordingSource* source_ = nullptr;
  int texts_ = 0;
  std::vector<wxCommandEvent> rightClicks_;
};
