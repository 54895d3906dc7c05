// Selectors that choose rows of a data source by key: the list selector with its popup list, and
// the multiple-choice selector whose value lists the ticked rows' keys.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "comp/data_source.h"
#include "gui/controls/combo_selector.h"
#include "gui/list/list_columns.h"
#include "gui/list/super_list.h"

namespace util {
class DataSourceView;
}

namespace gui {

class FlatButton;
class TextCtrl;

class SuperListSelector : public ComboSelector, public TextFilter {
 public:
  // Judges a row of the display view while the user types; the text is the filter's name (the
  // typed text, or the transform's result).
  using FilterFunction = util::DataSourceFilterFunction;
  using TextTransform = std::function<std::wstring(const std::wstring&)>;

  SuperListSelector(util::DataSource* source, const std::wstring& keyField, const std::wstring& displayField,
                    long style, double width);
  ~SuperListSelector() override;

  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) override;
  void ShowValue(wxWindow* widget, const wxString& value) override;
  wxString GetDisplayText(const wxString& value) override;
  wxString LookupText(const wxString& key, const wxString& field) override;
  wxString LookupField(const wxString& key, int column) override;
  bool IsTextEditable() override { return !filter_; }
  bool CanFilter() override { return static_cast<bool>(filter_); }
  bool ParseText(const wxString& text, wxString& value, int* caret) override;

  virtual void BindList(SuperList* list);
  virtual void SetDataSource(util::DataSource* source);
  virtual void AddChildSource(util::DataSource* source, const std::wstring& linkField, bool owned, bool clearFirst);

  // Setup, before the popup is used.
  void SetColumns(const std::vector<SuperListColumn>& columns);
  void AddPrefix(const std::wstring& text) { prefixes_.push_back(text); }
  void AddInfix(const std::wstring& text) { infixes_.push_back(text); }
  void SetFilterFunction(FilterFunction filter, TextTransform transform = TextTransform());
  void AddRowStyle(const ConditionalListStyle& style) { rowStyles_.push_back(style); }
  void AddFilter(const std::wstring& expression);
  // Narrows the display view to the rows the filter function passes for the text; an empty text
  // shows them all. Nothing without a filter function.
  void FilterByText(const std::wstring& text) override;
  // The display view.
  util::DataSource* GetFilteredRows() const override;
  void SetOwnsSource(bool owns) { ownsSource_ = owns; }

  util::DataSource* GetSource() const { return source_; }
  util::DataSourceView* GetDisplayView() const { return display_; }
  util::DataSourceView* GetRestrictingView() const { return restricting_; }
  const std::wstring& GetKeyField() const { return keyField_; }
  const std::wstring& GetDisplayField() const { return displayField_; }
  long GetStyle() const { return style_; }

 protected:
  // The restricting view when filter expressions are stored, else the source.
  util::DataSource* SearchSource() const;
  // Makes the row whose key equals the key current in the source; false when none has it.
  bool SeekKey(util::DataSource* source, const wxString& key);
  // The display field's text of the source's current row: its column, else the field evaluated
  // as an expression.
  std::wstring DisplayOfCurrentRow(util::DataSource* source);
  // Parses as the list selector does, also for a subclass that answers otherwise.
  bool ParseTypedText(const wxString& text, wxString& value, int* caret);
  // A new restricting view over the current source with the stored filter expressions; none
  // without them.
  void RebuildRestrictingView();
  // The columns the popup list shows: the configured ones, else one on the display field.
  std::vector<SuperListColumn> ListColumns() const;

  struct ChildSource {
    util::DataSource* source;
    std::wstring linkField;
    bool owned;
  };

  util::DataSource* source_ = nullptr;
  util::DataSourceView* restricting_ = nullptr;
  util::DataSourceView* display_ = nullptr;
  std::vector<ChildSource> children_;
  bool ownsSource_ = false;
  std::wstring keyField_;
  std::wstring displayField_;
  std::vector<SuperListColumn> columns_;
  std::vector<ConditionalListStyle> rowStyles_;
  long style_;
  double width_;
  std::vector<std::wstring> prefixes_;
  std::vector<std::wstring> infixes_;
  std::vector<std::wstring> filters_;
  FilterFunction filter_;
  TextTransform transform_;

 private:
  wxString DisplayText(const wxString& value);
};

// The popup list of a list selector: commits the selected row's key.
class SuperListSelectorWidget : public SuperList {
 public:
  SuperListSelectorWidget(SuperListSelector* selector, wxWindow* parent, long style);
  SuperListSelector* GetSelector() const { return selector_; }

 private:
  void OnListBox(wxCommandEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);

  SuperListSelector* selector_;

  wxDECLARE_CLASS(SuperListSelectorWidget);
  wxDECLARE_EVENT_TABLE();
};

// Several rows at once: the value is the ticked rows' keys joined by ",", text keys quoted.
class SuperListMultiSelector : public SuperListSelector {
 public:
  using SuperListSelector::SuperListSelector;
  ~SuperListMultiSelector() override;

  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) override;
  void ShowValue(wxWindow*, const wxString&) override {}
  wxString GetDisplayText(const wxString& value) override;
  // Also ticks exactly the value's rows.
  wxString LookupText(const wxString& value, const wxString& field) override;
  bool IsTextEditable() override { return false; }
  bool WidgetKeepsFocus() override { return true; }
  // Text typed into the host never changes the value.
  bool ParseText(const wxString&, wxString&, int*) override { return false; }
  // Ignores the value given and writes the ticked rows' keys.
  void Commit(const wxString& value, bool close, int navigation) override;
  void BindList(SuperList* list) override;
  void SetDataSource(util::DataSource* source) override;

  // The search box's parse: the key of the row whose display text the text begins.
  bool FindTypedText(const wxString& text, wxString& value) { return ParseTypedText(text, value, nullptr); }
  bool WrapsSource() const { return wraps_; }

 private:
  bool wraps_ = false;
};

// Keys of a multiple-choice value: split at commas outside single quotes; text keys lose their
// quotes and have doubled quotes inside made single again.
std::vector<std::wstring> SplitKeyList(const std::wstring& value, bool textKeys);
// One key as the value writes it: text keys in single quotes with quotes inside doubled.
std::wstring QuoteKey(const std::wstring& key, bool textKeys);

// The list inside the multiple-choice popup: commits on every tick and when the focus leaves.
class SuperListMultiSelectorWidget : public SuperList {
 public:
  SuperListMultiSelectorWidget(SuperListMultiSelector* selector, wxWindow* parent, long style);
  // Windows of the popup the focus may move into without closing it.
  void AddOwnWindow(wxWindow* window) { own_.insert(window); }
  bool IsOwnWindow(const wxWindow* window) const { return own_.count(const_cast<wxWindow*>(window)) != 0; }

 private:
  void OnCellChanged(wxCommandEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnKey(wxKeyEvent& event);

  SuperListMultiSelector* selector_;
  std::set<wxWindow*> own_;

  wxDECLARE_CLASS(SuperListMultiSelectorWidget);
  wxDECLARE_EVENT_TABLE();
};

// The multiple-choice popup: a search box, "All", "None" and "Invert", and the list.
class SuperListAdvancedMultiSelectorWidget : public wxPanel {
 public:
  static constexpr int kSearchId = 3531;
  static constexpr int kAllId = 3532;
  static constexpr int kNoneId = 3533;
  static constexpr int kInvertId = 3534;

  SuperListAdvancedMultiSelectorWidget(SuperListMultiSelector* selector, wxWindow* parent, long style,
                                       const std::wstring& keyField);

  TextCtrl* GetSearchBox() const { return search_; }
  FlatButton* GetButton(int id) const;
  SuperListMultiSelectorWidget* GetList() const { return list_; }

 private:
  void OnKillFocus(wxFocusEvent& event);
  void OnButtonCommand(wxCommandEvent& event);
  void OnSearchText(wxCommandEvent& event);
  void OnSearchEnter(wxCommandEvent& event);
  // Sets "selected" on every visible row of the list's source by the rule.
  void Tick(const std::function<bool(bool)>& rule);

  SuperListMultiSelector* selector_;
  TextCtrl* search_ = nullptr;
  FlatButton* all_ = nullptr;
  FlatButton* none_ = nullptr;
  FlatButton* invert_ = nullptr;
  SuperListMultiSelectorWidget* list_ = nullptr;
  std::wstring keyField_;

  wxDECLARE_CLASS(SuperListAdvancedMultiSelectorWidget);
};

}  // namespace gui
