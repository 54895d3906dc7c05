/*
 * Lets the user choose a range of days by period, by date box or by button, and keeps the views of
 * that range in step. The constructor builds one page for each kind the style does not exclude and
 * records the window ids; the event handlers use these ids to tell which list, box or button
 * spoke. Each handler turns its event into a DateRangeValue and passes it to SetValue, which
 * updates pages, lists and boxes before it stores the value and reports it. Programmatic page
 * changes are fenced by ownPageChange_, so that they do not come back as choices.
 */
#include "gui/combo/date_range_ctrl.h"

#include <memory>
#include <vector>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/combo/calendar_selector.h"
#include "gui/controls/date_range_source.h"
#include "gui/controls/flat_button.h"
#include "gui/controls/notebook.h"
#include "gui/combo/super_combo.h"
#include "gui/draw/button_bitmaps.h"
#include "gui/base/event_handlers.h"
#include "gui/list/list_columns.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/loader/gui_item.h"
#include "util/clock.h"
#include "util/dates.h"

namespace gui {

namespace {

struct PageTexts {
  const wchar_t* title;
  const wchar_t* last;
  const wchar_t* current;
  const wchar_t* next;
};

// Indexed by kind, from 0 for days to 5 for financial years. The order must match kNoPage and the
// kind numbers given to DateRangeValue and CreateSource.
const PageTexts kPages[DateRange::kKinds] = {
    {L"Days", L"Yesterday", L"Today", L"Tomorrow"},
    {L"Weeks", L"Last week", L"This week", L"Next week"},
    {L"Months", L"Last month", L"This month", L"Next month"},
    {L"Quarters", L"Last quarter", L"This quarter", L"Next quarter"},
    {L"Years", L"Last year", L"This year", L"Next year"},
    {L"Fin. Years", L"Last fin. year", L"This fin. year", L"Next fin. year"},
};

// The page bit of each kind.
constexpr long kNoPage[DateRange::kKinds] = {DATE_RANGE_NO_DAY,     DATE_RANGE_NO_WEEK, DATE_RANGE_NO_MONTH,
                                             DATE_RANGE_NO_QUARTER, DATE_RANGE_NO_YEAR, DATE_RANGE_NO_FINYEAR};

constexpr long kListRules = 0x1000;  // "ML_HRULES"
constexpr long kComboDropButton = 0x20;

// Null for an absent page as well as for a list bound to another type of source, so callers can
// pass lists_[kind] unchecked.
DataSourceDateRange* SourceOf(SuperList* list) {
  return list ? dynamic_cast<DataSourceDateRange*>(list->GetDataSource()) : nullptr;
}

// Focus events (and, when asked, keys) of the child reach the control too.
template <class W>
W* Passing(W* window, wxWindow* target, bool withKeys) {
  window->PushEventHandler(new PassingEventHandler(target, withKeys));
  return window;
}

}  // namespace

wxBEGIN_EVENT_TABLE(DateRange, wxPanel)
  EVT_BUTTON(wxID_ANY, DateRange::OnButton)
  EVT_LISTBOX(wxID_ANY, DateRange::OnListSelect)
  EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, DateRange::OnPageChanged)
  EVT_KILL_FOCUS(DateRange::OnDateKillFocus)
wxEND_EVENT_TABLE()

DateRange::DateRange(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, "panel"),
      style_(style),
      current_(util::Today(), util::Today(), 12),
      defaultValue_(current_) {
  // -1 marks a page, list or button that was not built. These fills must come before BuildPage,
  // which overwrites the entries of the kinds that exist.
  pageIds_.fill(-1);
  listIds_.fill(-1);
  for (auto& ids : buttonIds_) ids.fill(-1);
  // Adding pages can raise page-change events, and OnPageChanged would then set a value while the
  // control is half built. The flag is dropped as the last step.
  ownPageChange_ = true;
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(sizer);
  notebook_ = Passing(new Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook"), this, true);
  notebookId_ = notebook_->GetId();
  for (int kind = 0; kind < kKinds; ++kind) {
    if (!(style_ & kNoPage[kind])) BuildPage(kind);
  }
  sizer->Add(notebook_, 1, wxEXPAND | wxALL, 1);
  sizer->Fit(this);
  sizer->SetSizeHints(this);
  // Comes after the sizer's own hints, so the size given by the caller is the minimum that stays
  // in force.
  SetSizeHints(size);
  ownPageChange_ = false;
}

void DateRange::BindSource(int kind, int month) {
  SuperList* list = lists_[kind];
  // The value with rows -1 and -1 serves only to reach CreateSource with the right month.
  DataSourceDateRange* source = DateRangeValue(0, -1, -1, month).CreateSource(kind);
  list->SetDataSource(source, "id", true, true);
  // The column's field points at the source, so the columns must be set again whenever a new
  // source is bound.
  list->SetColumns({SuperListColumn("Date", SuperListField(source, L"range"), 0, 1.0)});
}

void DateRange::BuildPage(int kind) {
  const bool multi = !(style_ & DATE_RANGE_NO_MULTI);
  auto* page = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                           "panel");
  pageIds_[kind] = page->GetId();
  auto* pageSizer = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(pageSizer);

  auto* list = new SuperList(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxBORDER_SUNKEN | kListRules | (multi ? wxLB_MULTIPLE : 0));
  listIds_[kind] = list->GetId();
  lists_[kind] = list;
  if (list->GetListBox()) Passing(list->GetListBox(), this, true);
  // Pages are built in the constructor, where financialYearMonth_ still has its initial value.
  // When a later value brings a different month, SetValue binds the financial-year list anew.
  BindSource(kind, (style_ & DATE_RANGE_FY_JULY) ? 6 : financialYearMonth_);

  if (kind == 0) {
    auto makeBox = [&] {
      auto* box = new SuperCombo(page, wxID_ANY, wxString(), wxSize(70, 10), kComboDropButton);
      box->SetSelector(new CalendarSelector(wxString(), 0));
      return Passing(box, this, false);
    };
    fromBox_ = makeBox();
    // OnDateKillFocus compares the event's id with these two to learn which box was left.
    fromBoxId_ = fromBox_->GetId();
    toBox_ = makeBox();
    toBoxId_ = toBox_->GetId();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (multi) {
      row->Add(fromBox_, 0, wxFIXED_MINSIZE, 5);
      row->Add(new wxStaticText(page, wxID_ANY, "-", wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
               wxALIGN_CENTER_VERTICAL, 0);
    } else {
      // Made all the same, but out of the layout: both boxes show the one day.
      fromBox_->Hide();
    }
    row->Add(toBox_, 0, wxFIXED_MINSIZE, 5);
    column->Add(row, 0, wxFIXED_MINSIZE);
    column->Add(list, 1, wxEXPAND | wxALL, 5);
    pageSizer->Add(column, 1, wxEXPAND);
  } else {
    pageSizer->Add(list, 1, wxEXPAND | wxALL, 5);
  }

  auto button = [&](ButtonRole role, const wxString& label, const wxSize& size) {
    auto* made = Passing(new FlatButton(page, wxID_ANY, label, wxDefaultPosition, size), this, true);
    // OnButton finds a button's role and kind by searching this table for its id, so a button made
    // without an entry here would do nothing.
    buttonIds_[role][kind] = made->GetId();
    return made;
  };
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  // In single-day mode there is no clear button, and its entry in buttonIds_ stays -1.
  if (multi) buttons->Add(button(kClear, "Clear filter", wxDefaultSize), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  auto* steps = new wxBoxSizer(wxHORIZONTAL);
  steps->Add(button(kPrevious, "-", wxSize(16, -1)), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  auto* named = new wxBoxSizer(wxVERTICAL);
  named->Add(button(kLast, kPages[kind].last, wxSize(80, -1)), 0, wxEXPAND | wxTOP, 5);
  named->Add(button(kThis, kPages[kind].current, wxSize(80, -1)), 0, wxEXPAND | wxTOP, 5);
  named->Add(button(kNext, kPages[kind].next, wxSize(80, -1)), 0, wxEXPAND | wxTOP, 5);
  steps->Add(named, 1, wxEXPAND);
  steps->Add(button(kPlus, "+", wxSize(16, -1)), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  buttons->Add(steps, 0, wxEXPAND);
  if (style_ & (DATE_RANGE_OK | DATE_RANGE_CANCEL)) {
    buttons->AddStretchSpacer(1);
    auto* closing = new wxBoxSizer(wxHORIZONTAL);
    // Every page's OK button shares one id, and so does every Cancel button.
    auto shared = [&](int& id, const wchar_t* image, const wxString& label) {
      if (id == -1) id = NextWindowId();
      auto* made = Passing(new FlatButton(page, id, ButtonBitmaps(image), label), this, true);
      closing->Add(made, 1, wxEXPAND | wxALL, 5);
    };
    if (style_ & DATE_RANGE_CANCEL) shared(cancelId_, L"cross", "Cancel");
    if (style_ & DATE_RANGE_OK) shared(okId_, L"tick", "OK");
    buttons->Add(closing, 0, wxEXPAND);
  }
  pageSizer->Add(buttons, 0, wxEXPAND);
  notebook_->AddPage(page, kPages[kind].title, false);
}

bool DateRange::AcceptsFocus() const { return IsShown() && IsEnabled(); }

void DateRange::OnValueChosen(int) {}

// Pages are added in order of kind, so a kind's page is its number less the absent kinds below it.
// With days and weeks left out, months (kind 2) is page 2 - 1 - 1 = 0.
int DateRange::PageOfKind(int kind) const {
  if (kind < 0 || kind >= kKinds || !lists_[kind]) return -1;
  int page = kind;
  for (int lower = 0; lower < kind; ++lower) {
    if (!lists_[lower]) --page;
  }
  return page;
}

// Goes by the page's window id, not its index, so absent kinds need no counting. The -1 test keeps
// an unknown id of -1 from matching a kind that has no page.
int DateRange::KindOfPage(int pageId) const {
  for (int kind = 0; kind < kKinds; ++kind) {
    if (pageIds_[kind] != -1 && pageIds_[kind] == pageId) return kind;
  }
  return -1;
}

void DateRange::SetValue(const DateRangeValue& value, int originListId, int reason) {
  financialYearMonth_ = value.financialYearMonth;
  // The first filtered value becomes what Cancel restores. Later values leave it alone, because
  // defaultSet_ is then true.
  if (!defaultSet_ && !value.IsNotFiltered()) {
    defaultValue_ = value;
    defaultSet_ = true;
  }
  // Must run while current_ still holds the old value, as the months are compared, and before
  // ShowDates, which looks up its rows in the newly bound source.
  if (value.financialYearMonth != current_.financialYearMonth && lists_[5]) {
    lists_[5]->Clear();
    BindSource(5, value.financialYearMonth);
  }
  const int page = PageOfKind(value.kind);
  if (page >= 0 && page != notebook_->GetSelection()) {
    // Not a choice of the user's: the change runs no OnPageChanged, which would set a value
    // of its own from the page's stale selection.
    ownPageChange_ = true;
    notebook_->SetSelection(page);
    ownPageChange_ = false;
  }
  ShowDates(value.from, value.to, originListId);
  // Stored before OnValueChosen, because an override reads the new value through GetValue.
  current_ = value;
  OnValueChosen(reason);
  // On the control itself, not on a handler pushed onto it.
  wxCommandEvent notice(wxEVT_COMMAND_ENTER, GetId());
  wxEvtHandler::AddPendingEvent(notice);
}

void DateRange::ShowDates(const wxDateTime& from, const wxDateTime& to, int originListId) {
  const bool multi = !(style_ & DATE_RANGE_NO_MULTI);
  // In single-day mode both boxes get the last day; otherwise the first box gets the first day.
  if (fromBox_) fromBox_->SetValue(util::FormatDate(multi ? from : to), false, 0, true);
  if (toBox_) toBox_->SetValue(util::FormatDate(to), false, 0, true);
  for (int kind = 0; kind < kKinds; ++kind) {
    SuperList* list = lists_[kind];
    DataSourceDateRange* source = SourceOf(list);
    // The list that the user just clicked keeps its own selection. An origin of 0 is meant to
    // match no list, so that every page is brought into line.
    if (!source || listIds_[kind] == originListId) continue;
    list->SelectRange(source->FindRow(from), source->FindRow(to));
  }
}

// Starts from a copy of the current value and replaces it with the selected rows of this kind.
// Rows that stay at -1 stand for an empty selection.
void DateRange::SetFromList(int kind, int originListId) {
  int first = -1, last = -1;
  lists_[kind]->GetSelectionRange(first, last);
  DateRangeValue value = current_;
  value.Set(kind, first, last, financialYearMonth_);
  SetValue(value, originListId, kReasonChange);
}

void DateRange::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  // The table entry takes any id, and book events travel up from child windows, so the id and the
  // object are both checked. Changes made by the control itself end here too.
  if (ownPageChange_ || event.GetId() != notebookId_ || event.GetEventObject() != notebook_) return;
  const int selection = event.GetSelection();
  if (selection < 0 || static_cast<size_t>(selection) >= notebook_->GetPageCount()) return;
  const int kind = KindOfPage(notebook_->GetPage(selection)->GetId());
  if (kind < 0 || !lists_[kind]) return;
  // The selection already standing on the page that was opened becomes the value, so merely
  // turning to a page changes the range.
  SetFromList(kind, listIds_[kind]);
}

void DateRange::OnListSelect(wxCommandEvent& event) {
  event.Skip();
  for (int kind = 0; kind < kKinds; ++kind) {
    if (lists_[kind] && listIds_[kind] == event.GetId()) return SetFromList(kind, event.GetId());
  }
}

// Focus events do not travel up to parents by themselves; they come here through the handlers
// pushed onto the boxes. Leaving a box sets the value even if its text is unchanged, so a notice
// follows each time.
void DateRange::OnDateKillFocus(wxFocusEvent& event) {
  event.Skip();
  const int id = event.GetId();
  const bool single = (style_ & DATE_RANGE_NO_MULTI) != 0;
  if (id == fromBoxId_ && fromBox_) {
    const wxDateTime day = util::ParseDate(fromBox_->GetValue().ToStdWstring());
    wxDateTime to = current_.to;
    // A first day after the last one pulls the last day along: with 5 to 10 March held, typing 12
    // March gives 12 to 12 March. In single-day mode both ends are the typed day.
    if (single || day > to) to = day;
    SetValue(DateRangeValue(day, to, financialYearMonth_), 0, kReasonChange);
  } else if (id == toBoxId_ && toBox_) {
    const wxDateTime day = util::ParseDate(toBox_->GetValue().ToStdWstring());
    wxDateTime from = current_.from;
    // The mirror case: with 5 to 10 March held, a last day of 3 March gives 3 to 3 March.
    if (single || day < from) from = day;
    SetValue(DateRangeValue(from, day, financialYearMonth_), 0, kReasonChange);
  }
}

void DateRange::OnButton(wxCommandEvent& event) {
  event.Skip();
  const int id = event.GetId();
  if (id == okId_ && okId_ != -1) {
    // The OK button that was pressed (others share its id on hidden pages) takes the focus, so a
    // date box being edited hands over its date first.
    if (auto* pressed = dynamic_cast<wxWindow*>(event.GetEventObject())) pressed->SetFocus();
    // Sets the value that is already held, so that OnValueChosen hears the OK reason. It must
    // follow SetFocus, which may have changed current_.
    SetValue(current_, 0, kReasonOk);
    return;
  }
  if (id == cancelId_ && cancelId_ != -1) {
    SetValue(defaultValue_, 0, kReasonCancel);
    return;
  }
  for (int role = 0; role < kRoles; ++role) {
    for (int kind = 0; kind < kKinds; ++kind) {
      if (buttonIds_[role][kind] == -1 || buttonIds_[role][kind] != id) continue;
      SuperList* list = lists_[kind];
      DataSourceDateRange* source = SourceOf(list);
      if (!list) return;
      int row = 0;
      switch (role) {
        case kClear:
          SetValue(DateRangeValue(L"-1", financialYearMonth_), 0, kReasonClear);
          return;
        case kLast:
        case kThis:
        case kNext:
          if (!source) return;
          // Counts from today, whatever range is held: if today is in row 20, the three buttons
          // choose rows 19, 20 and 21.
          row = source->FindRow(util::Today()) + (role == kLast ? -1 : role == kNext ? 1 : 0);
          break;
        case kPrevious:
          if (!source) return;
          // The arrows step from the first day of the range held, not from today, and stop at the
          // ends: row 0 stays 0, and in a list of 10 rows, row 9 stays 9.
          row = source->FindRow(current_.from);
          if (row > 0) --row;
          break;
        case kPlus:
          if (!source) return;
          row = source->FindRow(current_.from);
          if (row < source->GetRowCount() - 1) ++row;
          break;
        default:
          return;
      }
      // One row serves as both ends, so a range over several periods shrinks to one. The origin of
      // 0 lets this kind's own list show the new row as well.
      SetValue(DateRangeValue(kind, row, row, financialYearMonth_), 0, kReasonChange);
      return;
    }
  }
}

}  // namespace gui
