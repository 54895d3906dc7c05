// The combo box's tree selector: picks a row of a hierarchical source (id, display text, parent
// id) from a data-bound tree in the popup, which narrows to the rows whose text starts with the
// typed text (their ancestors kept) by writing the source's boolean column "_filter_field".
#pragma once

#include <string>
#include <vector>

#include "gui/controls/combo_selector.h"
#include "gui/controls/tree_ctrl.h"

namespace util {
class DataSource;
}

namespace gui {

class TreeCtrlSelector;

// The popup's tree. It points back at its selector without owning it.
class TreeCtrlSelectorWidget : public TreeCtrl {
 public:
  TreeCtrlSelectorWidget(wxWindow* parent, TreeCtrlSelector* selector, long style);

  // Shows the rows whose display text starts with the text (any case), with their ancestors;
  // unless forced, the text of the last filtering does nothing again.
  void FilterByText(const std::wstring& text, bool forced);
  // Selects the id's item as SelectById does; the selecting commits nothing.
  void ShowId(int id);

  TreeCtrlSelector* GetSelector() const { return selector_; }
  util::DataSource* GetSearchSource() const { return searchSource_; }
  void SetSearchSource(util::DataSource* source) { searchSource_ = source; }
  const std::wstring& GetFilterText() const { return filterText_; }
  void SetFilterText(const std::wstring& text) { filterText_ = text; }

  // The generic tree selects an item by itself at idle time when the current one went.
  void OnInternalIdle() override;

 protected:
  virtual void OnTreeSelection(wxTreeEvent& event);
  virtual void OnKey(wxKeyEvent& event);
  virtual void OnKillFocus(wxFocusEvent& event);

 private:
  // The selected value as text, handed to the selector's Commit.
  void CommitSelection(bool close, int navigation);

  TreeCtrlSelector* selector_;
  // Above 0 while the widget selects by itself: those selection events are not the user's.
  int pendingSelectionEvents_ = 0;
  util::DataSource* searchSource_ = nullptr;
  std::wstring filterText_;
  // A key that committed on its key-down: its character event commits no second time.
  int committedKey_ = 0;

  wxDECLARE_CLASS(TreeCtrlSelectorWidget);
  wxDECLARE_EVENT_TABLE();
};

class TreeCtrlSelector : public ComboSelector {
 public:
  // With ownsSources the selector deletes both sources when it goes.
  TreeCtrlSelector(util::DataSource* source, util::DataSource* searchSource, bool ownsSources,
                   const std::wstring& keyField, const std::wstring& displayField, const std::wstring& parentField);
  ~TreeCtrlSelector() override;

  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) override;
  void ShowValue(wxWindow* widget, const wxString& value) override;
  wxString GetDisplayText(const wxString& value) override;
  wxString LookupText(const wxString& key, const wxString& field) override;
  wxString LookupField(const wxString& key, int column) override;
  bool IsTextEditable() override { return true; }
  bool CanFilter() override { return false; }
  bool WidgetKeepsFocus() override { return false; }
  bool AutoCompletes() override { return true; }
  bool ParseText(const wxString& text, wxString& value, int* caret) override;
  // Binds the popup's tree to the source, filtered by "_filter_field".
  virtual void BindTree(TreeCtrl* tree);

  // When not zero, a new popup starts filtered by the empty text, with nothing selected.
  void SetFilterOnOpen(int filterOnOpen) { filterOnOpen_ = filterOnOpen; }
  // The tree's style; the popup adds buttons, lines at the root and a hidden root.
  void SetStyle(int style) { style_ = style; }
  // Texts tried in front of typed text that finds nothing by itself.
  void SetPrefixes(const std::vector<std::wstring>& prefixes) { prefixes_ = prefixes; }

  util::DataSource* GetSource() const { return source_; }
  const std::wstring& GetKeyField() const { return keyField_; }
  const std::wstring& GetDisplayField() const { return displayField_; }
  const std::wstring& GetParentField() const { return parentField_; }
  const std::wstring& GetTypedText() const { return typedText_; }
  // The display column's text of a public row; when no column has the display field's name,
  // the field evaluated as an expression for the row (the current row for -1). Quiet: a display
  // field that names no column is not logged.
  std::wstring DisplayText(int row, bool quiet = false);

 private:
  util::DataSource* source_;
  util::DataSource* searchSource_;
  bool ownsSources_;
  std::wstring keyField_;
  std::wstring displayField_;
  std::wstring parentField_;
  std::wstring typedText_;
  int filterOnOpen_ = 0;
  int style_ = 0;
  std::vector<std::wstring> prefixes_;
};

}  // namespace gui
