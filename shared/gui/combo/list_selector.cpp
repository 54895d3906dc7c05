/*
 * Turns keys into display text and typed text into keys for a combo whose choices come from a data
 * source, and fills its popup list. A selector works on up to three layers: the source, a
 * restricting view that exists for fixed filters, and the display view that the popup shows and
 * that typing may narrow. Lookups position a layer's current row and then read from it, so the
 * seek has to come first. The multiple-choice selector keeps its choice as ticks in a "selected"
 * column: LookupText sets them from a key list, and Commit builds the key list from them. The
 * widgets pass clicks, keys and focus changes to Commit and NotifyKillFocus.
 */
#include "gui/combo/list_selector.h"

#include <algorithm>
#include <set>

#include <wx/sizer.h>

#include "comp/data_source_view.h"
#include "gui/controls/flat_button.h"
#include "gui/combo/super_combo.h"
#include "gui/controls/text_ctrl.h"
#include "gui/base/event_handlers.h"
#include "gui/list/super_list_box.h"
#include "gui/loader/gui_item.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

std::wstring Text(const wxString& text) { return text.ToStdWstring(); }

std::wstring ValueText(const util::Variant& value) { return value.ToString(0, 2); }

// Suspends a source's filters for the scope.
class FilterSuspension {
 public:
  explicit FilterSuspension(util::DataSource* source) : source_(source) { source_->SuspendFilter(); }
  ~FilterSuspension() { source_->ResumeFilter(); }
  FilterSuspension(const FilterSuspension&) = delete;
  FilterSuspension& operator=(const FilterSuspension&) = delete;

 private:
  util::DataSource* source_;
};

// The typed text sought in a display column: a row whose whole text equals it (in any case) first,
// so that a shown text finds its own row; else the first row whose text begins with it.
bool SeekTyped(util::DataSource* source, int column, const std::wstring& text) {
  // Integer columns and empty text skip the whole-text search. Either search leaves the source's
  // current row on its match, which is where ParseTypedText reads the key.
  if (source->GetColumnType(column) != util::VariantInt && !text.empty() &&
      source->FindValue(column, util::Variant(text)))
    return true;
  return source->Seek(column, text);
}

// Lets a child window's focus events reach the window that judges them.
void PassFocus(wxWindow* child, wxWindow* to) {
  if (child) child->PushEventHandler(new PassingEventHandler(to, false));
}

// The list body hands its focus events to the list, but for a kill focus that names no window
// (GTK's, when the focus goes to another top-level window): that one is handed on here.
void PassUnnamedKillFocus(wxWindow* body, wxWindow* list) {
  if (!body) return;
  body->Bind(wxEVT_KILL_FOCUS, [list](wxFocusEvent& event) {
    event.Skip();
    if (event.GetWindow()) return;
    wxFocusEvent copy(event);
    // The copy carries the list's id and object, so the list's handlers take it for the list's own
    // loss of focus.
    copy.SetId(list->GetId());
    copy.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(copy);
  });
}

}  // namespace

// ---- SuperListSelector ------------------------------------------------------------------------

SuperListSelector::SuperListSelector(util::DataSource* source, const std::wstring& keyField,
                                     const std::wstring& displayField, long style, double width)
    : source_(source), keyField_(keyField), displayField_(displayField), style_(style), width_(width) {
  if (!source) {
    // Without a source the view is empty, but display_ is still set, so later code can use it
    // untested and SetDataSource can fill it.
    display_ = new util::DataSourceView();
    return;
  }
  const int key = source->GetColumnNumber(keyField, true);
  if (key >= 0 && !source->HasIndex(key)) {
    // The index is added to the source itself, not to a view, so it remains there for other users
    // of that source. Only integer keys get one.
    if (source->GetColumnType(key) == util::VariantInt)
      source->AddIndex(key, new util::DataSourceIndexNumeric);
    else
      util::DebugOutput(L"SuperListSelector: non-int key field?");
  }
  display_ = new util::DataSourceView(source, false, keyField);
}

util::DataSource* SuperListSelector::GetFilteredRows() const { return display_; }

SuperListSelector::~SuperListSelector() {
  // The views let go of the source before it goes.
  delete restricting_;
  delete display_;
  for (const ChildSource& child : children_) {
    if (child.owned) delete child.source;
  }
  if (ownsSource_) delete source_;
}

// Tests filters_ and not restricting_, because AddFilter with an empty expression creates the view
// without adding a filter.
util::DataSource* SuperListSelector::SearchSource() const { return filters_.empty() ? source_ : restricting_; }

// Moves the source's current row to the key and tells whether it was found. An empty key or an
// unknown key field clears the current row, so that no row of an earlier lookup is read by
// mistake.
bool SuperListSelector::SeekKey(util::DataSource* source, const wxString& key) {
  const int column = source ? source->GetColumnNumber(keyField_, true) : -1;
  if (column < 0 || key.empty()) {
    if (source) source->SetCurrentRow(-1);
    return false;
  }
  if (source->GetColumnType(column) == util::VariantInt) return source->Seek(column, Text(key));
  // The whole key, exactly: "1" is not the row of "12".
  const std::wstring wanted = Text(key);
  return source->FindRow([&](util::DataSourceRowView& row) { return source->GetString(column, row.row) == wanted; });
}

std::wstring SuperListSelector::DisplayOfCurrentRow(util::DataSource* source) {
  const int column = source->GetColumnNumber(displayField_, true);
  // A row of -1 means the current row, which the caller has just set through SeekKey.
  if (column >= 0) return source->GetString(column, -1);
  return ValueText(source->EvaluateExpression(comp::Expression(displayField_), source->GetCurrentRow()));
}

std::vector<SuperListColumn> SuperListSelector::ListColumns() const {
  if (!columns_.empty()) return columns_;
  // Without columns of its own, the list shows the display field alone, under an empty heading. It
  // reads from display_, so typed filtering applies to it.
  return {SuperListColumn(wxString(), SuperListField(1.0, display_, displayField_), 0, width_)};
}

bool SuperListSelector::ParseText(const wxString& text, wxString& value, int* caret) {
  return ParseTypedText(text, value, caret);
}

// Tries the typed text as it stands, then behind each prefix, then with each infix before its last
// character, and stops at the first match. The result is true even when nothing matches; the value
// then tells the outcome, and caret receives the length of the text that was tried with success.
bool SuperListSelector::ParseTypedText(const wxString& typed, wxString& value, int* caret) {
  if (typed.empty()) {
    value.clear();
    return true;
  }
  const std::wstring text = Text(typed);
  if (caret) *caret = static_cast<int>(text.size());
  util::DataSource* search = SearchSource();
  const int column = search ? search->GetColumnNumber(displayField_, true) : -1;
  if (column < 0) {
    // An expression: the first visible row whose shown text begins with the typed text, in any case.
    if (keyField_ == displayField_) value = typed;
    if (!search) return true;
    const comp::Expression expression(displayField_);
    const std::wstring lowered = util::ToLower(text);
    const int count = search->GetRowCount();
    for (int row = 0; row < count; ++row) {
      const std::wstring shown = ValueText(search->EvaluateExpression(expression, row));
      // Compares as many characters as were typed: "sm" finds "Smith", while a shown "S" is too
      // short to match.
      if (util::ToLower(shown.substr(0, std::min(shown.size(), text.size()))) == lowered) {
        value = search->GetStringByName(keyField_, row);
        break;
      }
    }
    return true;
  }
  // The prefixes are tried only if the plain search found nothing and left no current row.
  if (!SeekTyped(search, column, text) && search->GetCurrentRow() < 0) {
    for (const std::wstring& prefix : prefixes_) {
      if (SeekTyped(search, column, prefix + text)) {
        // Counts the prefix as well: "12" found as "AB12" puts the caret at 2 + 2 = 4.
        if (caret) *caret = static_cast<int>(prefix.size() + text.size());
        break;
      }
    }
  }
  value.clear();
  // A current row means that one of the searches succeeded. The value was cleared just before, so
  // text without a match yields an empty key unless one of the next branches supplies a value.
  if (search->GetCurrentRow() >= 0) {
    value = search->GetStringByName(keyField_, -1);
  } else if (keyField_ == displayField_) {
    value = typed;
  } else if (!infixes_.empty() && text.size() > 1) {
    for (const std::wstring& infix : infixes_) {
      // Typed "A5" with the infix "00" is sought as "A005", and the caret moves from 2 to 4. At
      // least two characters are needed, so that something stands before the infix.
      const std::wstring tried = text.substr(0, text.size() - 1) + infix + text.back();
      if (SeekTyped(search, column, tried)) {
        if (caret) *caret += static_cast<int>(infix.size());
        value = search->GetStringByName(keyField_, -1);
        break;
      }
    }
  }
  return true;
}

wxString SuperListSelector::DisplayText(const wxString& value) {
  // When key and display are the same field and no listed value is required, the value is its own
  // text and no row is sought.
  if (keyField_ == displayField_ && !IsValueRequired()) return value;
  util::DataSource* search = SearchSource();
  if (!search) return wxString();
  // The seeks below move the current row, so the source's notices are paused until the method
  // returns.
  util::DataSourcePauseNotify pause(source_);
  if (SeekKey(search, value)) return DisplayOfCurrentRow(search);
  // A value may belong to a row that the source's own filter hides; it still gets its text. This
  // does not apply to the restricting view: a row shut out by the selector's fixed filters shows
  // as empty.
  if (search == source_ && source_->IsFiltered()) {
    FilterSuspension all(source_);
    if (SeekKey(search, value)) return DisplayOfCurrentRow(search);
  }
  return wxString();
}

wxString SuperListSelector::GetDisplayText(const wxString& value) {
  wxString text = DisplayText(value);
  const int key = util::StringToInt(Text(value));
  // The host is asked only for a key that reads as a number above 0, so an empty value causes no
  // request.
  if (text.empty() && key > 0 && GetGlue()) {
    // The host may fetch the missing row; one more try then.
    auto* combo = dynamic_cast<SuperCombo*>(GetGlue()->GetHostWindow());
    if (combo && combo->RequestMissingKey(key)) text = DisplayText(value);
  }
  return text;
}

wxString SuperListSelector::LookupText(const wxString& key, const wxString& field) {
  // Searches the source itself and not the restricting view, so the fixed filters do not hide a
  // row from this lookup. A null source also ends here, since SeekKey then returns false.
  if (!SeekKey(source_, key)) return wxString();
  const std::wstring name = Text(field);
  // A field beginning with "=" is an expression: "=a+b" evaluates "a+b" on the row that was found.
  if (!name.empty() && name[0] == L'=') {
    const comp::DataSourceData data(source_);
    return ValueText(comp::Expression(name.substr(1)).Evaluate(&data, source_->GetCurrentRow()));
  }
  const int column = source_->GetColumnNumber(name, true);
  if (column >= 0) return source_->GetString(column, -1);
  // The field may live in a linked source. The link field has the same name on both sides: its
  // value in the found row is sought in the child, and the first child with both the column and a
  // matching row answers.
  for (const ChildSource& child : children_) {
    if (child.source->GetColumnNumber(name, true) < 0) continue;
    const util::Variant link = source_->GetValueByName(child.linkField, -1);
    if (child.source->FindValueByName(child.linkField, link, 0)) return child.source->GetStringByName(name, -1);
  }
  return wxString();
}

wxString SuperListSelector::LookupField(const wxString& key, int column) {
  if (!SeekKey(source_, key)) return wxString();
  return source_->GetString(column, -1);
}

void SuperListSelector::ShowValue(wxWindow* widget, const wxString& value) {
  auto* list = dynamic_cast<SuperListSelectorWidget*>(widget);
  if (list && list->GetListBox()) list->GetListBox()->SelectByKey(value);
}

wxWindow* SuperListSelector::CreateWidget(wxWindow* parent, const WidgetParams&) {
  auto* list = new SuperListSelectorWidget(this, parent, style_ | wxBORDER_SIMPLE);
  BindList(list);
  return list;
}

void SuperListSelector::BindList(SuperList* list) {
  // Clears what an earlier typing left in the display view, so the popup opens on the rows
  // unfiltered by text.
  FilterByText(std::wstring());
  if (list->GetListBox()) list->SetDataSource(display_, keyField_, false, true);
  for (const ChildSource& child : children_) list->SetDataSource(child.source, child.linkField, false, false);
  // Up to 2.0 the width is a share for the single default column; above that it is pixels for the
  // whole list. A width of 250 fixes the list at 250 and keeps its height.
  if (width_ > 2.0) {
    const int width = static_cast<int>(width_);
    list->SetSize(wxSize(width, list->GetSize().y));
    list->SetMinSize(wxSize(width, list->GetMinSize().y));
  }
  list->SetColumns(ListColumns());
  for (const ConditionalListStyle& style : rowStyles_) list->AddRowStyle(style);
}

// Makes the view again from the stored filter texts, on whatever source_ now holds. With no
// filters it stays null, and SearchSource falls back to the source.
void SuperListSelector::RebuildRestrictingView() {
  delete restricting_;
  restricting_ = nullptr;
  if (filters_.empty()) return;
  restricting_ = new util::DataSourceView(source_, false, keyField_);
  for (const std::wstring& filter : filters_) restricting_->AddFilter(filter);
}

void SuperListSelector::SetDataSource(util::DataSource* source) {
  util::DataSource* old = source_;
  source_ = source;
  // Both views are moved to the new source before the old one is deleted, as they would otherwise
  // point to a deleted object.
  RebuildRestrictingView();
  display_->SetSource(source_, false, keyField_);
  // Passing the same source again must not delete it. Ownership is a setting of the selector, so
  // it covers the new source as it did the old.
  if (ownsSource_ && old != source) delete old;
}

void SuperListSelector::AddChildSource(util::DataSource* source, const std::wstring& linkField, bool owned,
                                       bool clearFirst) {
  // Children handed over as owned are deleted here or in the destructor; the others remain the
  // caller's. A null source with clearFirst simply empties the list.
  if (clearFirst) {
    for (const ChildSource& child : children_) {
      if (child.owned) delete child.source;
    }
    children_.clear();
  }
  if (source) children_.push_back({source, linkField, owned});
}

void SuperListSelector::SetColumns(const std::vector<SuperListColumn>& columns) {
  columns_ = columns;
  for (SuperListColumn& column : columns_) {
    for (SuperListField& field : column.fields) {
      // Callers describe columns by the source they know. Redirecting those fields to the display
      // view makes the list follow its filtering; fields of other sources stay as given.
      if (field.source == source_) field.source = display_;
    }
  }
}

void SuperListSelector::SetFilterFunction(FilterFunction filter, TextTransform transform) {
  // The filter works on a display column. With an expression or without a source, an earlier
  // filter and its transform are dropped as well, so FilterByText then does nothing.
  if (!source_ || source_->GetColumnNumber(displayField_, true) < 0) {
    util::DebugOutput(L"Ignoring selector filter function with expression based display field");
    filter_ = nullptr;
    transform_ = nullptr;
    return;
  }
  filter_ = std::move(filter);
  transform_ = std::move(transform);
}

void SuperListSelector::AddFilter(const std::wstring& expression) {
  // The view is filled with the earlier filters before the new one is stored, so that the new one
  // is not added twice.
  if (!restricting_) {
    restricting_ = new util::DataSourceView(source_, false, keyField_);
    for (const std::wstring& filter : filters_) restricting_->AddFilter(filter);
  }
  if (expression.empty()) return;
  filters_.push_back(expression);
  restricting_->AddFilter(expression);
}

// Narrows the display view alone. ParseTypedText and DisplayText work on the source or the
// restricting view, so they still find rows that typing has hidden from the popup.
void SuperListSelector::FilterByText(const std::wstring& text) {
  if (!filter_) return;
  if (text.empty()) {
    display_->ClearFilters();
    return;
  }
  display_->AddFilterFunction(filter_, transform_ ? transform_(text) : text);
}

// ---- SuperListSelectorWidget ------------------------------------------------------------------

wxIMPLEMENT_CLASS(SuperListSelectorWidget, wxPanel);

wxBEGIN_EVENT_TABLE(SuperListSelectorWidget, SuperList)
  EVT_LISTBOX(wxID_ANY, SuperListSelectorWidget::OnListBox)
  EVT_KEY_DOWN(SuperListSelectorWidget::OnKey)
  EVT_CHAR(SuperListSelectorWidget::OnKey)
  EVT_KILL_FOCUS(SuperListSelectorWidget::OnKillFocus)
wxEND_EVENT_TABLE()

SuperListSelectorWidget::SuperListSelectorWidget(SuperListSelector* selector, wxWindow* parent, long style)
    : SuperList(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style), selector_(selector) {
  PassUnnamedKillFocus(GetListBox(), this);
}

void SuperListSelectorWidget::OnListBox(wxCommandEvent& event) {
  const wxString key = GetListBox() ? GetListBox()->GetSelectedKey() : wxString();
  // A selection event with bit 0x4 in its extra long commits the key but leaves the popup open.
  selector_->Commit(key, !(event.GetExtraLong() & 0x4), 0);
  event.Skip();
}

void SuperListSelectorWidget::OnKey(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_F4:
    case WXK_F9:
    case WXK_NUMPAD_ENTER: {
      const wxString key = GetSelectedKey();
      // With no row selected nothing is committed, so the host's value is not replaced by an empty
      // key. The event is skipped in either case and goes on to other handlers.
      if (!key.empty()) selector_->Commit(key, true, 0);
      break;
    }
    default:
      break;
  }
  event.Skip();
}

void SuperListSelectorWidget::OnKillFocus(wxFocusEvent& event) {
  // Focus passing from the list to its own body stays within the popup and is not reported.
  if (event.GetWindow() != GetListBox()) selector_->NotifyKillFocus(event.GetWindow());
  event.Skip();
}

// ---- Multiple-choice value --------------------------------------------------------------------

std::vector<std::wstring> SplitKeyList(const std::wstring& value, bool textKeys) {
  std::vector<std::wstring> tokens;
  std::wstring token;
  bool quoted = false;
  auto finish = [&] {
    if (!token.empty()) tokens.push_back(token);
    token.clear();
  };
  for (wchar_t c : value) {
    // Commas inside quotes do not split. A doubled quote flips the state twice and so leaves it
    // unchanged. Quotes stay in the token here and are removed below.
    if (c == L'\'') quoted = !quoted;
    if (c == L',' && !quoted) {
      finish();
      continue;
    }
    token += c;
  }
  finish();
  if (!textKeys) return tokens;
  for (std::wstring& key : tokens) {
    // With text keys, 'a,b','it''s' gives a,b and it's. A token without both outer quotes is kept
    // as it stands. Empty tokens were dropped before, so 1,,2 has two keys, but a quoted empty
    // text '' survives as an empty key.
    if (key.size() < 2 || key.front() != L'\'' || key.back() != L'\'') continue;
    key = util::ReplaceAllCopy(key.substr(1, key.size() - 2), L"''", L"'");
  }
  return tokens;
}

// The inverse of the unquoting in SplitKeyList: it's becomes 'it''s'. Number keys are written
// bare.
std::wstring QuoteKey(const std::wstring& key, bool textKeys) {
  return textKeys ? L"'" + util::ReplaceAllCopy(key, L"'", L"''") + L"'" : key;
}

// ---- SuperListMultiSelector -------------------------------------------------------------------

SuperListMultiSelector::~SuperListMultiSelector() {
  // If the selector owns its source, the base destructor deletes source_, wrapper included, so
  // there is nothing to do here.
  if (!wraps_ || ownsSource_) return;
  // The wrapper is ours even when the caller's source is not; the views let go of it first.
  delete restricting_;
  restricting_ = nullptr;
  display_->SetSource(nullptr, false, keyField_);
  delete source_;
  // The base destructor runs next. It finds no restricting view and no source, and deletes only
  // the display view and the owned children.
  source_ = nullptr;
}

wxString SuperListMultiSelector::GetDisplayText(const wxString& value) {
  if (keyField_ == displayField_ && !IsValueRequired()) return value;
  return LookupText(value, displayField_);
}

// Does two jobs in one pass: ticks exactly the rows whose keys are in the value, and joins their
// texts. The texts follow the order of the rows, so "7,3" and "3,7" give the same result.
wxString SuperListMultiSelector::LookupText(const wxString& value, const wxString& field) {
  if (!source_) return wxString();
  util::DataSourcePauseNotify pause(source_);
  source_->SetCurrentRow(-1);
  if (value.empty()) return wxString();
  const bool textKeys = source_->GetColumnTypeByName(keyField_) == util::VariantString;
  const std::vector<std::wstring> list = SplitKeyList(Text(value), textKeys);
  const std::set<std::wstring> keys(list.begin(), list.end());
  const int column = source_->GetColumnNumber(Text(field), true);
  // A field that is no column is evaluated as an expression on each matching row.
  const comp::Expression expression(column < 0 ? Text(field) : std::wstring());
  std::wstring text;
  const int count = source_->GetRowCount();
  for (int row = 0; row < count; ++row) {
    const bool found = keys.count(source_->GetStringByName(keyField_, row)) != 0;
    source_->SetValueByName(L"selected", row, util::Variant(found));
    if (!found) continue;
    std::wstring shown;
    if (column >= 0)
      shown = source_->GetStoredRow(row) < 0 ? std::wstring() : source_->GetString(column, row);
    else
      shown = ValueText(source_->EvaluateExpression(expression, row));
    // A chosen row without text adds no separator, so the result has no stray commas.
    if (shown.empty()) continue;
    if (!text.empty()) text += L", ";
    text += shown;
  }
  return text;
}

// The key passed in is ignored; the value is built from the ticked rows. Rows 3 and 7 ticked give
// 3,7, and text keys a and b give 'a','b'.
void SuperListMultiSelector::Commit(const wxString&, bool close, int navigation) {
  if (!GetGlue() || !source_) return;
  // The search goes on from the current row each time, so it has to start before the first row.
  source_->SetCurrentRow(-1);
  const bool textKeys = source_->GetColumnTypeByName(keyField_) == util::VariantString;
  std::wstring value;
  while (source_->FindValueByName(L"selected", util::Variant(true), 2)) {
    const std::wstring key = source_->GetStringByName(keyField_, -1);
    // A ticked row without a key has no place in a list of numbers. With text keys it is written
    // as a quoted empty text.
    if (key.empty() && !textKeys) continue;
    if (!value.empty()) value += L",";
    value += QuoteKey(key, textKeys);
  }
  GetGlue()->SetValue(value, close, navigation);
}

void SuperListMultiSelector::BindList(SuperList* list) {
  list->SetDataSource(display_, keyField_, false, true);
  if (wraps_) {
    // Columns may still name the caller's source, which now lies inside the wrapper, so the list
    // is given that source too, linked by the key field.
    if (auto* wrapper = dynamic_cast<util::DataSourceView*>(source_))
      list->SetDataSource(wrapper->GetSource(), keyField_, false, false, keyField_);
  }
  list->SetColumns(ListColumns());
}

void SuperListMultiSelector::SetDataSource(util::DataSource* source) {
  util::DataSource* old = source_;
  // Worked out before wraps_ is set for the new source, because it concerns the old one. A wrapper
  // is deleted even when the caller's source is not owned.
  const bool deleteOld = (wraps_ || ownsSource_) && old != source;
  int selected = source ? source->GetColumnNumber(L"selected", true) : -1;
  if (source && selected < 0) {
    // The column may exist but not be mapped yet, so the map is built and asked once more before a
    // wrapper is made.
    source->BuildColumnMap();
    selected = source->GetColumnNumber(L"selected", true);
  }
  if (source && selected < 0) {
    // The ticks need a "selected" column to live in. A source without one is wrapped in a view
    // that adds it.
    auto* wrapper = new util::DataSourceView(source, ownsSource_, keyField_);
    wrapper->AddField(util::DataSourceFieldReference(L"selected"));
    source_ = wrapper;
    wraps_ = true;
  } else {
    source_ = source;
    wraps_ = false;
  }
  RebuildRestrictingView();
  display_->SetSource(source_, false, keyField_);
  if (deleteOld) delete old;
}

wxWindow* SuperListMultiSelector::CreateWidget(wxWindow* parent, const WidgetParams&) {
  auto* panel = new SuperListAdvancedMultiSelectorWidget(this, parent, style_, keyField_);
  SuperList* list = panel->GetList();
  // A first column named "X" is taken as the caller's own tick column, and no second one is added.
  const bool hasChecks = !columns_.empty() && columns_.front().name == "X";
  BindList(list);
  if (!hasChecks) {
    // Read back after BindList, which sets the columns that the tick column goes in front of.
    std::vector<SuperListColumn> columns = *list->GetColumns();
    columns.insert(columns.begin(),
                   SuperListColumn("X", SuperListField(display_, L"selected", 0x50, L"", 4, true, 1.0), 0, 25.0));
    list->SetColumns(columns);
  }
  wxColour highlight;
  // Ticked rows are coloured only if a usable highlight colour was supplied.
  if (AssignHighlightColour(highlight) && highlight.IsOk())
    list->AddRowStyle(ConditionalListStyle(L"selected", ListStyle(wxBrush(highlight), 0)));
  return panel;
}

// ---- SuperListMultiSelectorWidget -------------------------------------------------------------

wxIMPLEMENT_CLASS(SuperListMultiSelectorWidget, wxPanel);

wxBEGIN_EVENT_TABLE(SuperListMultiSelectorWidget, SuperList)
  EVT_COMMAND(wxID_ANY, wxEVT_COMMAND_ENTER, SuperListMultiSelectorWidget::OnCellChanged)
  EVT_KILL_FOCUS(SuperListMultiSelectorWidget::OnKillFocus)
  EVT_KEY_DOWN(SuperListMultiSelectorWidget::OnKey)
  EVT_CHAR(SuperListMultiSelectorWidget::OnKey)
wxEND_EVENT_TABLE()

SuperListMultiSelectorWidget::SuperListMultiSelectorWidget(SuperListMultiSelector* selector, wxWindow* parent,
                                                           long style)
    : SuperList(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style), selector_(selector) {
  PassUnnamedKillFocus(GetListBox(), this);
}

void SuperListMultiSelectorWidget::OnCellChanged(wxCommandEvent& event) {
  // Changing a cell commits at once with the popup open, so the host follows each tick.
  selector_->Commit(GetSelectedKey(), false, 0);
  event.Skip();
}

void SuperListMultiSelectorWidget::OnKillFocus(wxFocusEvent& event) {
  wxWindow* to = event.GetWindow();
  if (to != GetListBox()) {
    // Moving to the search box or to a button, all registered as own windows, commits but keeps
    // the popup. Any other target, or none, closes it and is reported to the selector.
    const bool own = to && IsOwnWindow(to);
    selector_->Commit(GetSelectedKey(), !own, 0);
    if (!own) selector_->NotifyKillFocus(to);
  }
  event.Skip();
}

void SuperListMultiSelectorWidget::OnKey(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_TAB:
      // Closes and asks the host to move on: 1 for Tab, 2 for Shift+Tab. The other keys below
      // close with 0 and do not move.
      selector_->Commit(GetSelectedKey(), true, event.ShiftDown() ? 2 : 1);
      break;
    case WXK_RETURN:
    case WXK_F4:
    case WXK_F9:
      selector_->Commit(GetSelectedKey(), true, 0);
      break;
    default:
      break;
  }
  event.Skip();
}

// ---- SuperListAdvancedMultiSelectorWidget -----------------------------------------------------

wxIMPLEMENT_CLASS(SuperListAdvancedMultiSelectorWidget, wxPanel);

SuperListAdvancedMultiSelectorWidget::SuperListAdvancedMultiSelectorWidget(SuperListMultiSelector* selector,
                                                                           wxWindow* parent, long style,
                                                                           const std::wstring& keyField)
    : selector_(selector), keyField_(keyField) {
  // The window is created here in a second step, and it must exist before the child controls are
  // made with it as their parent.
  Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_SIMPLE, "panel");
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  search_ = new TextCtrl(this, kSearchId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER, 0,
                         wxTextCtrlNameStr);
  search_->SetEnterPasses(true);
  all_ = new FlatButton(this, kAllId, "All", wxDefaultPosition, wxDefaultSize, 1);
  none_ = new FlatButton(this, kNoneId, "None", wxDefaultPosition, wxDefaultSize, 1);
  invert_ = new FlatButton(this, kInvertId, "Invert", wxDefaultPosition, wxDefaultSize, 1);
  row->Add(search_, 1, wxALIGN_CENTER_VERTICAL);
  for (FlatButton* button : {all_, none_, invert_}) row->Add(button, 0, wxALIGN_CENTER_VERTICAL);
  list_ = new SuperListMultiSelectorWidget(selector, this, style);
  column->Add(row, 0, wxEXPAND, 0);
  column->Add(list_, 1, wxEXPAND | wxALL, 0);
  SetSizer(column);
  // Without this the list would take a click on the search box or a button for focus leaving the
  // popup, and would close it.
  for (wxWindow* own : std::initializer_list<wxWindow*>{this, search_, all_, none_, invert_}) list_->AddOwnWindow(own);
  // Focus leaving the popup from any of its parts must reach the panel.
  for (wxWindow* part : std::initializer_list<wxWindow*>{search_, all_, none_, invert_}) PassFocus(part, this);
  Bind(wxEVT_TEXT, &SuperListAdvancedMultiSelectorWidget::OnSearchText, this, kSearchId);
  Bind(wxEVT_TEXT_ENTER, &SuperListAdvancedMultiSelectorWidget::OnSearchEnter, this, kSearchId);
  // Binds the whole range of ids, so kNoneId must stay between kAllId and kInvertId.
  Bind(wxEVT_BUTTON, &SuperListAdvancedMultiSelectorWidget::OnButtonCommand, this, kAllId, kInvertId);
  Bind(wxEVT_KILL_FOCUS, &SuperListAdvancedMultiSelectorWidget::OnKillFocus, this);
}

FlatButton* SuperListAdvancedMultiSelectorWidget::GetButton(int id) const {
  switch (id) {
    case kAllId:
      return all_;
    case kNoneId:
      return none_;
    case kInvertId:
      return invert_;
    default:
      return nullptr;
  }
}

void SuperListAdvancedMultiSelectorWidget::OnSearchText(wxCommandEvent& event) {
  wxString key;
  // Typing only moves the selection to the matching row. The tick is set by Enter.
  if (selector_->FindTypedText(search_->GetValue(), key) && list_->GetListBox()) list_->GetListBox()->SelectByKey(key);
  event.Skip();
}

void SuperListAdvancedMultiSelectorWidget::OnSearchEnter(wxCommandEvent& event) {
  const wxString key = list_->GetSelectedKey();
  util::DataSource* bound = list_->GetDataSource();
  // Needs a selected key that reads as a number other than 0. The find puts the bound source on
  // that row, and the row of -1 below refers to it. In other cases the event is passed on.
  if (util::StringToInt(Text(key)) != 0 && bound && bound->FindValueByName(keyField_, util::Variant(Text(key)), 0)) {
    bound->SetValueByName(L"selected", -1, util::Variant(true));
    // Selects the search text, so the next typing replaces it and several rows can be ticked in
    // turn.
    search_->SelectAll();
    selector_->Commit(wxString(), false, 0);
    list_->Refresh(false);
    return;
  }
  event.Skip();
}

// The rule receives a row's present tick and returns the new one. It runs over the rows of the
// list's bound source, so rows filtered out of that view keep their ticks.
void SuperListAdvancedMultiSelectorWidget::Tick(const std::function<bool(bool)>& rule) {
  util::DataSource* bound = list_->GetDataSource();
  if (!bound) return;
  const int count = bound->GetRowCount();
  for (int row = 0; row < count; ++row)
    bound->SetValueByName(L"selected", row, util::Variant(rule(bound->GetBoolByName(L"selected", row))));
}

void SuperListAdvancedMultiSelectorWidget::OnButtonCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kAllId:
      Tick([](bool) { return true; });
      break;
    case kNoneId:
      Tick([](bool) { return false; });
      break;
    // Only the three button ids are bound to this handler, so what remains here is Invert.
    default:
      Tick([](bool ticked) { return !ticked; });
      break;
  }
  if (list_->GetListBox()) list_->GetListBox()->SelectByKey(wxString());
  // Commit reads the ticks, so it has to come after Tick.
  selector_->Commit(wxString(), false, 0);
  list_->Refresh(false);
  event.Skip();
}

void SuperListAdvancedMultiSelectorWidget::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  // Climbs from the window that gains the focus through its parents, so a part at any depth of the
  // popup counts as inside. With no window named, the loop ends at once and the popup commits and
  // closes.
  for (const wxWindow* window = event.GetWindow(); window; window = window->GetParent()) {
    if (window == this) return;
  }
  selector_->Commit(wxString(), true, 0);
  selector_->NotifyKillFocus(event.GetWindow());
}

}  // namespace gui
