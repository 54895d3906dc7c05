/*
 * Offers the rows of a data source as a tree in a combo's popup, each row naming its parent by
 * key. The selector translates between key and shown text; the widget shows the tree, narrows it
 * to the typed text and commits the chosen key through the selector. ParseText stores the typed
 * text, which ShowValue later applies as the filter. Seeks and lookups move the source's current
 * row, so callers cannot count on its place afterwards.
 */
#include "gui/combo/tree_selector.h"

#include <algorithm>
#include <set>

#include "comp/data_source.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// BindTree names this column to the tree and FilterByText writes its marks there, so both must use
// the same name.
const wchar_t kFilterField[] = L"_filter_field";

bool IsCommitKey(int code) { return code == WXK_TAB || code == WXK_RETURN || code == WXK_F4 || code == WXK_F9; }

}  // namespace

wxIMPLEMENT_CLASS(TreeCtrlSelectorWidget, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(TreeCtrlSelectorWidget, TreeCtrl)
  EVT_TREE_SEL_CHANGED(wxID_ANY, TreeCtrlSelectorWidget::OnTreeSelection)
  EVT_TREE_ITEM_ACTIVATED(wxID_ANY, TreeCtrlSelectorWidget::OnTreeSelection)
  EVT_KEY_DOWN(TreeCtrlSelectorWidget::OnKey)
  EVT_CHAR(TreeCtrlSelectorWidget::OnKey)
  EVT_KILL_FOCUS(TreeCtrlSelectorWidget::OnKillFocus)
wxEND_EVENT_TABLE()
// clang-format on

// ---- The popup's tree ------------------------------------------------------------------------

TreeCtrlSelectorWidget::TreeCtrlSelectorWidget(wxWindow* parent, TreeCtrlSelector* selector, long style)
    : TreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(320, 200), style, wxDefaultValidator, "treeCtrl"),
      selector_(selector) {}

void TreeCtrlSelectorWidget::OnInternalIdle() {
  // Selection events raised during idle work are not the user's choice; OnTreeSelection ignores
  // them while the counter is above zero.
  ++pendingSelectionEvents_;
  TreeCtrl::OnInternalIdle();
  --pendingSelectionEvents_;
}

void TreeCtrlSelectorWidget::ShowId(int id) {
  // A counter, unlike a flag, lets this run inside another guarded call without ending that guard
  // early.
  ++pendingSelectionEvents_;
  SelectById(id);
  --pendingSelectionEvents_;
}

void TreeCtrlSelectorWidget::CommitSelection(bool close, int navigation) {
  if (selector_) selector_->Commit(GetSelectedValue().ToString(0, 2), close, navigation);
}

void TreeCtrlSelectorWidget::OnTreeSelection(wxTreeEvent& event) {
  event.Skip();
  if (pendingSelectionEvents_ > 0) return;
  const bool activated = event.GetEventType() == wxEVT_TREE_ITEM_ACTIVATED;
  if (!activated && !event.GetItem().IsOk()) return;
  // A mere selection change passes the key on and leaves the popup open; activation closes it too.
  CommitSelection(activated, 0);
}

void TreeCtrlSelectorWidget::OnKey(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const bool character = event.GetEventType() == wxEVT_CHAR;
  if (!IsCommitKey(code)) {
    if (!character) committedKey_ = 0;
    event.Skip();
    return;
  }
  // The character of a key that committed on its key-down has done its work: handed on, the
  // tree would activate the item (Return) and commit a second time.
  if (character && committedKey_ == code) {
    committedKey_ = 0;
    return;
  }
  // A Return key-down commits here and is noted in committedKey_, so its character is dropped
  // above. The combo's text box sends a character alone; with nothing noted, that commits here as
  // well and goes no further.
  CommitSelection(true, code == WXK_TAB ? (event.ShiftDown() ? 2 : 1) : 0);
  if (character) return;
  committedKey_ = code;
  event.Skip();
}

void TreeCtrlSelectorWidget::OnKillFocus(wxFocusEvent& event) {
  if (selector_) selector_->NotifyKillFocus(event.GetWindow());
  event.Skip();
}

void TreeCtrlSelectorWidget::FilterByText(const std::wstring& text, bool forced) {
  const std::wstring lower = util::ToLower(text);
  util::DebugOutput(L"Filtering " + lower);
  util::DataSource* source = GetDataSource();
  if (!searchSource_ || !source || !selector_) return;
  // The same text would only repeat the work; forced gets past this, even for an empty text.
  if (!forced && lower == filterText_) return;
  filterText_ = lower;
  UnselectAll();
  if (lower.empty()) {
    if (!IsShowingAll()) SetShowAll(true, true);
    return;
  }
  const int filterAt = source->GetColumnNumber(kFilterField, true);
  if (filterAt < 0) {
    util::DebugOutput(L"TreeCtrlSelectorWidget::FilterByText() Error: the source has no column '_filter_field'.");
    return;
  }
  // Rows now hidden must be found too, since they may have to show again. Notifications wait until
  // all marks are set.
  source->SuspendFilter();
  source->PauseNotify(false);
  const int keyAt = source->GetColumnNumber(selector_->GetKeyField());
  const int searchKeyAt = searchSource_->GetColumnNumber(selector_->GetKeyField());
  std::set<int> visited;
  for (int searchRow = 0; searchRow < searchSource_->GetRowCount(); ++searchRow) {
    const int stored = searchSource_->GetStoredRow(searchRow);
    const int id = stored >= 0 && searchKeyAt >= 0 ? searchSource_->GetStoredInt(searchKeyAt, stored) : 0;
    if (keyAt < 0 || !source->FindValue(keyAt, util::Variant(id), 0)) continue;
    std::vector<int> chain;
    bool match = false;
    for (int row = source->GetCurrentRow();;) {
      const int rowId = source->GetInt(keyAt, row);
      // A row met before in this walk closes a loop of parents.
      if (visited.count(rowId) || std::find(chain.begin(), chain.end(), row) != chain.end()) break;
      chain.push_back(row);
      // One match decides for the whole chain: with "ste" typed, and Bars under Steel under
      // Metals, a walk from Bars finds Steel matching, and all three get false in the filter
      // column.
      if (!match) match = util::ToLower(selector_->DisplayText(row, true)).starts_with(lower);
      const int parent = source->GetIntByName(selector_->GetParentField(), row);
      // The climb ends at a row that is its own parent, has no positive parent id or names one not
      // found. FindValue also sets the current row read next.
      if (parent == rowId || parent <= 0 || !source->FindValue(keyAt, util::Variant(parent), 0)) break;
      row = source->GetCurrentRow();
    }
    std::sort(chain.begin(), chain.end());
    for (int row : chain) {
      // Each row keeps the mark of the first walk that reaches it; later walks stop there.
      visited.insert(source->GetInt(keyAt, row));
      source->SetValue(filterAt, row, util::Variant(!match));
    }
  }
  source->ResumeFilter();
  source->ResumeNotify(false);
  SetShowAll(false, true);
  Refresh();
}

// ---- The selector --------------------------------------------------------------------------

TreeCtrlSelector::TreeCtrlSelector(util::DataSource* source, util::DataSource* searchSource, bool ownsSources,
                                   const std::wstring& keyField, const std::wstring& displayField,
                                   const std::wstring& parentField)
    : source_(source),
      searchSource_(searchSource),
      ownsSources_(ownsSources),
      keyField_(keyField),
      displayField_(displayField),
      parentField_(parentField) {}

TreeCtrlSelector::~TreeCtrlSelector() {
  if (!ownsSources_) return;
  // Both pointers may name the same source, which must be deleted only once.
  if (searchSource_ != source_) delete searchSource_;
  delete source_;
}

wxWindow* TreeCtrlSelector::CreateWidget(wxWindow* parent, const WidgetParams&) {
  auto* tree =
      new TreeCtrlSelectorWidget(parent, this, style_ | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
  tree->SetReadOnly(true);
  tree->SetSearchSource(searchSource_);
  tree->SetShowAll(true, false);
  BindTree(tree);
  // Forced, because an empty text equals the filter text of a new tree and would be skipped.
  if (filterOnOpen_ != 0) tree->FilterByText(std::wstring(), true);
  tree->SetFilterText(util::ToLower(typedText_));
  return tree;
}

void TreeCtrlSelector::BindTree(TreeCtrl* tree) {
  tree->SetDataSource(source_, false, keyField_, displayField_, parentField_, std::wstring(), kFilterField);
}

void TreeCtrlSelector::ShowValue(wxWindow* widget, const wxString& value) {
  auto* tree = dynamic_cast<TreeCtrlSelectorWidget*>(widget);
  // Otherwise the filter comes first, as it clears the selection, and ShowId then selects the item
  // without committing it.
  if (!tree || tree->GetSelectedValue().ToString(0, 2) == value.ToStdWstring()) return;
  tree->FilterByText(typedText_, false);
  tree->ShowId(util::StringToInt(value.ToStdWstring()));
}

std::wstring TreeCtrlSelector::DisplayText(int row, bool quiet) {
  // displayField_ is a column name or, if no such column exists, an expression evaluated on the
  // row. A negative row means the current one.
  const int column = source_->GetColumnNumber(displayField_, quiet);
  if (column >= 0) return source_->GetString(column, row);
  comp::DataSourceData data(source_);
  return comp::Expression(displayField_).Evaluate(&data, row < 0 ? source_->GetCurrentRow() : row).ToString(0, 2);
}

// Every path returns true, so a miss shows only in value: empty as a rule, the typed text if key
// and display field are the same, unchanged if the display field is an expression.
bool TreeCtrlSelector::ParseText(const wxString& text, wxString& value, int* caret) {
  std::wstring typed = text.ToStdWstring();
  // Only the text before the caret counts: "Smith" with the caret at 2 is parsed as "Sm". A caret
  // of 0 takes it all.
  if (caret && *caret > 0 && static_cast<size_t>(*caret) < typed.size()) typed.resize(static_cast<size_t>(*caret));
  typedText_ = typed;
  if (typed.empty()) {
    value.clear();
    return true;
  }
  const int displayAt = source_->GetColumnNumber(displayField_, true);
  if (displayAt < 0) {
    const comp::Expression expression(displayField_);
    comp::DataSourceData data(source_);
    const std::wstring lower = util::ToLower(typed);
    for (int row = 0; row < source_->GetRowCount(); ++row) {
      const std::wstring shown = expression.Evaluate(&data, row).ToString(0, 2);
      if (util::ToLower(shown.substr(0, lower.size())) == lower) {
        value = source_->GetStringByName(keyField_, row);
        return true;
      }
    }
    return true;
  }
  if (!source_->Seek(displayAt, typed)) {
    for (const std::wstring& prefix : prefixes_) {
      if (source_->GetCurrentRow() >= 0) break;
      // Typed "Sm" with a prefix "The " seeks "The Sm" and puts the caret at 6, behind the matched
      // part.
      if (source_->Seek(displayAt, prefix + typed) && caret) *caret = static_cast<int>(typed.size() + prefix.size());
    }
  }
  if (source_->GetCurrentRow() >= 0) {
    value = source_->GetStringByName(keyField_, -1);
  } else {
    value = keyField_ == displayField_ ? wxString(typed) : wxString();
  }
  return true;
}

wxString TreeCtrlSelector::GetDisplayText(const wxString& value) {
  if (value.empty() || (keyField_ == displayField_ && !IsValueRequired())) return value;
  source_->PauseNotify(false);
  bool suspended = false;
  bool found = source_->SeekByName(keyField_, value.ToStdWstring());
  if (!found) {
    // A key hidden by the current filter still needs its text, so all rows are searched.
    source_->SuspendFilter();
    suspended = true;
    found = source_->SeekByName(keyField_, value.ToStdWstring());
  }
  const std::wstring text = found ? DisplayText(-1) : std::wstring();
  // Comes after the text is read, since the returning filter may hide the row again.
  if (suspended) source_->ResumeFilter();
  source_->ResumeNotify(false);
  return text;
}

wxString TreeCtrlSelector::LookupText(const wxString& key, const wxString& field) {
  if (!source_->Seek(source_->GetColumnNumber(keyField_), key.ToStdWstring())) return wxString();
  const std::wstring name = field.ToStdWstring();
  // A field such as "=Price" is evaluated as the expression "Price" on the row just found.
  if (!name.empty() && name[0] == L'=') {
    comp::DataSourceData data(source_);
    return comp::Expression(name.substr(1)).Evaluate(&data).ToString(0, 2);
  }
  const int column = source_->GetColumnNumber(name);
  return column >= 0 ? wxString(source_->GetString(column, -1)) : wxString();
}

wxString TreeCtrlSelector::LookupField(const wxString& key, int column) {
  if (!source_->Seek(source_->GetColumnNumber(keyField_), key.ToStdWstring())) return wxString();
  if (column < 0 || column >= source_->GetColumnCount()) return wxString();
  return source_->GetString(column, -1);
}

}  // namespace gui
