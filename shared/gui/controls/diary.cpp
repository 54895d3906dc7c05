/*
 * Draws one month as a grid of day cells and lays entry bars across the days they cover. Each
 * change of month or provider ends in RefreshMonth, which lets the provider load the range, writes
 * the caption, fills the cells and then has LayoutEntries rebuild the bars. The provider owns its
 * entries and the diary owns the provider, while the cells and bars are child windows. A cell's
 * count of bars and fillers is what keeps an entry on the same line in each of its days.
 */
#include "gui/controls/diary.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "gui/controls/flat_button.h"
#include "util/clock.h"
#include "util/dates.h"

namespace gui {

namespace {

const wxColour kTextColour(255, 243, 229);
const wxColour kOutsideColour(237, 237, 237);
const wxColour kWeekendColour(229, 255, 255);

// The label starts empty and the caller sets its text; 0 points keeps the default font size.
wxStaticText* BoldLabel(wxWindow* parent, wxWindowID id, long style, int points = 0, bool italic = false) {
  auto* label = new wxStaticText(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style, "staticText");
  wxFont font = label->GetFont();
  font.SetWeight(wxFONTWEIGHT_BOLD);
  if (points > 0) font.SetPointSize(points);
  if (italic) font.SetStyle(wxFONTSTYLE_ITALIC);
  label->SetFont(font);
  return label;
}

bool IsWeekend(const wxDateTime& date) {
  const wxDateTime::WeekDay day = date.GetWeekDay();
  return day == wxDateTime::Sat || day == wxDateTime::Sun;
}

}  // namespace

// ---- DiaryData --------------------------------------------------------------------------------

DiaryData::~DiaryData() { ClearEntries(); }

// Does nothing by default, so a plain DiaryData can be filled by hand before it is given to a
// diary.
void DiaryData::LoadRange(const wxDateTime&, const wxDateTime&) {}

// The key is the full date and time. RefreshMonth looks days up from midnight of the 1st, so a
// text stored under noon of a day is not found.
std::wstring DiaryData::GetDayText(const wxDateTime& date) const {
  const auto found = dayTexts_.find(date);
  return found == dayTexts_.end() ? std::wstring() : found->second;
}

// Deletes the entries, so pointers taken from GetEntries end here; the day texts stay.
// RefreshMonth does not call this, so a provider that adds entries in LoadRange has to clear the
// old ones first or they pile up with each refresh.
void DiaryData::ClearEntries() {
  for (DiaryDataEntry* entry : entries_) delete entry;
  entries_.clear();
}

// ---- DiaryEntry -------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(DiaryEntry, wxPanel)
  EVT_PAINT(DiaryEntry::OnPaint)
wxEND_EVENT_TABLE()

DiaryEntry::DiaryEntry(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel") {}

// Measures in the same font that Paint draws with; the two have to change together or the text no
// longer fits its bar.
wxSize DiaryEntry::TextExtent(const wxString& text) {
  wxClientDC dc(this);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  return dc.GetTextExtent(text);
}

void DiaryEntry::SetText(const std::wstring& text) {
  text_ = text;
  const wxSize extent = TextExtent(text_);
  // The 4 extra pixels are the inset of 2 on each side that Paint leaves around the text.
  SetMinSize(wxSize(extent.x + 4, extent.y + 4));
}

void DiaryEntry::SetFiller() {
  filler_ = true;
  text_.clear();
  SetBackgroundColour(wxNullColour);
  // As tall as a bar, so that the bars below it stay on their lines (an empty panel has no height
  // here).
  SetMinSize(wxSize(0, TextExtent("Ag").y + 4));
}

// A paint handler has to create a wxPaintDC even if nothing is drawn, or some platforms keep
// sending paint events. The drawing itself is in Paint, which works on any DC and can be
// overridden.
void DiaryEntry::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Paint(dc);
}

void DiaryEntry::Paint(wxDC& dc) {
  const wxRect area(GetClientSize());
  // Without a valid brush, as in a filler, the panel's background colour remains visible.
  if (brush_.IsOk()) {
    dc.SetBrush(brush_);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(area);
  }
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.DrawLabel(text_, wxNullBitmap, wxRect(area).Deflate(2), wxALIGN_LEFT | wxALIGN_TOP);
}

// ---- DiaryDay ---------------------------------------------------------------------------------

DiaryDay::DiaryDay(wxWindow* parent, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "panel") {}

// Has to run once before any other method of the cell, since the labels and the entries sizer are
// null until then.
void DiaryDay::CreateControls() {
  SetBackgroundColour(*wxWHITE);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(top, 0, wxEXPAND | wxALL, 3);
  entriesSizer_ = new wxBoxSizer(wxVERTICAL);
  sizer->Add(entriesSizer_, 1, wxEXPAND, 0);
  dayLabel_ = BoldLabel(this, wxID_ANY, 0);
  top->Add(dayLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  textLabel_ = BoldLabel(this, wxID_ANY, 0, 0, true);
  top->Add(textLabel_, 1, wxALIGN_CENTER_VERTICAL, 0);
}

void DiaryDay::SetDate(const wxDateTime& date) {
  dayLabel_->SetLabel(util::IsNullDate(date) ? wxString() : wxString(util::FormatDate(date, L"%d")));
  Layout();
}

void DiaryDay::SetText(const std::wstring& text) {
  textLabel_->SetLabel(text);
  // An empty text turns the cell white, which would also wipe out a weekend or outside colour.
  SetBackgroundColour(text.empty() ? *wxWHITE : kTextColour);
  Layout();
}

// Resets the labels and the colour only; the bars stay until ClearEntries.
void DiaryDay::Clear() {
  SetBackgroundColour(*wxWHITE);
  dayLabel_->SetLabel(wxString());
  textLabel_->SetLabel(wxString());
}

void DiaryDay::SetWeekendColour() { SetBackgroundColour(kWeekendColour); }
void DiaryDay::SetOutsideColour() { SetBackgroundColour(kOutsideColour); }

void DiaryDay::AddEntry(int line, const DiaryDataEntry& entry) {
  while (entryCount_ < line) {
    auto* filler = new DiaryEntry(this);
    filler->SetFiller();
    entriesSizer_->Add(filler, 0, wxEXPAND, 0);
    ++entryCount_;
  }
  auto* bar = new DiaryEntry(this);
  bar->SetText(entry.text);
  bar->SetBackgroundColour(entry.colour);
  bar->SetBrush(entry.brush);
  entriesSizer_->Add(bar, 0, wxEXPAND, 0);
  Layout();
  ++entryCount_;
}

void DiaryDay::ClearEntries() {
  // True destroys the bar windows as well as their sizer items, so pointers from GetEntries are no
  // longer valid. The count has to return to 0 with them, or the next bar would land on the wrong
  // line.
  entriesSizer_->Clear(true);
  entryCount_ = 0;
}

wxString DiaryDay::GetDayLabel() const { return dayLabel_->GetLabel(); }
wxString DiaryDay::GetTextLabel() const { return textLabel_->GetLabel(); }

std::vector<DiaryEntry*> DiaryDay::GetEntries() const {
  std::vector<DiaryEntry*> bars;
  for (wxSizerItem* item : entriesSizer_->GetChildren())
    if (auto* bar = dynamic_cast<DiaryEntry*>(item->GetWindow())) bars.push_back(bar);
  return bars;
}

// ---- Diary ------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(Diary, wxPanel)
  EVT_BUTTON(wxID_ANY, Diary::OnButton)
wxEND_EVENT_TABLE()

Diary::Diary(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, "panel") {
  // The controls come first because SetMonth writes into them. No provider is set yet, so this
  // first refresh fills in the caption alone.
  CreateControls();
  SetMonth(util::Today());
}

Diary::~Diary() { delete data_; }

void Diary::CreateControls() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  auto* top = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
  top->SetSizer(topSizer);
  sizer->Add(top, 0, wxEXPAND, 0);
  topSizer->Add(new FlatButton(top, kDiaryLastMonth, "< Last month"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Without automatic resizing the caption keeps the width the sizer gave it, and stays centred
  // when a longer or shorter month name is set.
  topSizer->Add(BoldLabel(top, kDiaryCaption, wxALIGN_CENTRE | wxST_NO_AUTORESIZE, 18), 1, wxALIGN_CENTER | wxALL, 5);
  topSizer->Add(new FlatButton(top, kDiaryNextMonth, "Next month >"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND, 0);

  // Gaps of -1: neighbouring borders overlap by one pixel.
  auto* header = new wxGridSizer(1, 7, -1, -1);
  // Six rows are enough for any month: 31 days starting in the last column need 6 + 31 = 37 of the
  // 42 cells.
  auto* grid = new wxGridSizer(6, 7, -1, -1);
  for (int column = 0; column < 7; ++column) {
    auto* cell = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
    cell->SetBackgroundColour(*wxWHITE);
    auto* cellSizer = new wxBoxSizer(wxVERTICAL);
    cell->SetSizer(cellSizer);
    auto* label = BoldLabel(cell, wxID_ANY, wxALIGN_CENTRE, 10);
    // Weekdays count from Sunday as 0, so with Monday first, column 0 gives 1 and column 6 gives 7
    // % 7 = 0, Sunday.
    label->SetLabel(wxDateTime::GetWeekDayName(static_cast<wxDateTime::WeekDay>((column + firstWeekday_) % 7),
                                               wxDateTime::Name_Full));
    cellSizer->Add(label, 0, wxEXPAND | wxALL, 4);
    header->Add(cell, 0, wxEXPAND, 0);
    weekdayLabels_.push_back(label);
  }
  days_.assign(6, {});
  for (auto& row : days_) {
    for (int column = 0; column < 7; ++column) {
      auto* day = new DiaryDay(this, wxBORDER_SIMPLE);
      day->CreateControls();
      grid->Add(day, 1, wxEXPAND, 0);
      row.push_back(day);
    }
  }
  sizer->Add(header, 0, wxEXPAND, 0);
  sizer->Add(grid, 1, wxEXPAND, 0);
}

void Diary::SetMonth(const wxDateTime& date) {
  if (date.IsValid()) {
    month_ = date.GetMonth();
    year_ = date.GetYear();
  }
  RefreshMonth();
}

bool Diary::SetMonthNumber(int month) {
  if (month < wxDateTime::Jan || month > wxDateTime::Dec) return false;
  month_ = month;
  RefreshMonth();
  return true;
}

wxDateTime Diary::GetFirstDay() const { return wxDateTime(1, static_cast<wxDateTime::Month>(month_), year_); }

wxDateTime Diary::GetLastDay() const {
  const auto month = static_cast<wxDateTime::Month>(month_);
  return wxDateTime(wxDateTime::GetNumberOfDays(month, year_), month, year_);
}

// Adding 7 keeps the remainder from going negative: with Monday (1) first, a month that starts on
// a Sunday (0) gives (0 - 1 + 7) % 7 = 6.
int Diary::FirstOffset() const { return (GetFirstDay().GetWeekDay() - firstWeekday_ + 7) % 7; }

void Diary::RefreshMonth() {
  const wxDateTime first = GetFirstDay();
  const wxDateTime last = GetLastDay();
  // Runs before the texts and entries are read below, so that the provider can supply them for
  // this month.
  if (data_) data_->LoadRange(first, last);
  if (auto* caption = dynamic_cast<wxStaticText*>(FindWindow(kDiaryCaption)))
    caption->SetLabel(util::FormatDate(first, L"%B %Y"));

  if (data_ && !days_.empty()) {
    const int offset = FirstOffset();
    wxDateTime date = first;
    for (size_t row = 0; row < days_.size(); ++row) {
      for (size_t column = 0; column < days_[row].size(); ++column) {
        DiaryDay* cell = days_[row][column];
        cell->Clear();
        // The date moves on only in cells of the month, so it still holds the 1st when the offset
        // is reached. For 30 days and an offset of 2, the 1st is in column 2 of row 0 and the 30th
        // at index 31, which is row 4, column 3.
        const bool inMonth = (row >= 1 || static_cast<int>(column) >= offset) && date <= last;
        if (inMonth) {
          cell->SetDate(date);
          // The order decides the colour: the text colour set below replaces the weekend colour.
          // An empty text is not passed on, since SetText would turn the cell white.
          if (IsWeekend(date)) cell->SetWeekendColour();
          const std::wstring text = data_->GetDayText(date);
          if (!text.empty()) cell->SetText(text);
          date = util::AddCalendarDays(date, 1);
        } else {
          cell->SetOutsideColour();
        }
        cell->Refresh();
      }
    }
  }
  // Comes last, because it reads the entries that LoadRange may just have replaced.
  LayoutEntries();
}

void Diary::LayoutEntries() {
  if (!data_) return;
  // The cells of all rows are emptied before any bar is added, as the line of each entry depends
  // on the counts left by the entries before it.
  for (auto& row : days_)
    for (DiaryDay* cell : row) cell->ClearEntries();
  const wxDateTime first = GetFirstDay();
  const wxDateTime last = GetLastDay();
  for (const DiaryDataEntry* entry : data_->GetEntries()) {
    if (!entry->start.IsValid() || !entry->end.IsValid()) continue;
    std::vector<DiaryDay*> cells;
    wxDateTime day = entry->start;
    // Days before the month count for nothing: step over them at once.
    if (day < first) day = util::AddCalendarDays(day, (first - day).GetDays());
    for (; day.IsValid() && day <= entry->end && day <= last; day = util::AddCalendarDays(day, 1)) {
      // The jump above counts whole days, so it can stop just short of the month: from 28 May
      // 09:00 to 1 June it is 3 days, which lands on 31 May 09:00.
      if (day < first) continue;
      if (DiaryDay* cell = GetDayPanel(day)) cells.push_back(cell);
    }
    int line = 0;
    for (const DiaryDay* cell : cells) line = std::max(line, cell->GetEntryCount());
    for (DiaryDay* cell : cells) cell->AddEntry(line, *entry);
  }
}

DiaryDay* Diary::GetDayPanel(const wxDateTime& date) const {
  if (!date.IsValid()) return nullptr;
  // An hour more, so that a day shortened by a change of clocks still counts whole.
  const wxTimeSpan span = date - GetFirstDay() + wxTimeSpan::Hour();
  const int index = span.GetDays() + FirstOffset();
  const int row = index / 7;
  const int column = index % 7;
  return GetCell(row, column);
}

DiaryDay* Diary::GetCell(int row, int column) const {
  // Both signs are tested, before the casts to size_t: an index of -1 gives row 0 and column -1,
  // and -7 gives row -1 and column 0.
  if (row < 0 || column < 0 || row >= static_cast<int>(days_.size())) return nullptr;
  const auto& cells = days_[static_cast<size_t>(row)];
  return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : nullptr;
}

// The provider must come from new, since the diary deletes it. Passing the current one again
// returns early, which keeps it from being deleted while still in use; it also means no redraw, so
// call RefreshMonth after changing its contents.
void Diary::SetData(DiaryData* data) {
  if (data == data_) return;
  delete data_;
  data_ = data;
  RefreshMonth();
}

wxString Diary::GetCaption() const {
  auto* caption = dynamic_cast<wxStaticText*>(FindWindow(kDiaryCaption));
  return caption ? caption->GetLabel() : wxString();
}

// Carries over one year at most, so the step has to be within a year: December (11) plus 1 becomes
// January (0) of the next year.
bool Diary::StepMonth(int step) {
  int month = month_ + step;
  int year = year_;
  if (month < wxDateTime::Jan) {
    month = wxDateTime::Dec;
    --year;
  } else if (month > wxDateTime::Dec) {
    month = wxDateTime::Jan;
    ++year;
  }
  // Dates are read and written within the years 1 to 9999.
  if (year < 1 || year > 9999) return false;
  // Stored only after the year check, so a refused step leaves the shown month as it was.
  month_ = month;
  year_ = year;
  return true;
}

void Diary::ShowPreviousMonth() {
  // The result is not needed: at the end of the calendar the same month is loaded and drawn again.
  StepMonth(-1);
  RefreshMonth();
}

void Diary::ShowNextMonth() {
  StepMonth(1);
  RefreshMonth();
}

void Diary::OnButton(wxCommandEvent& event) {
  // Clicks reach this handler from the buttons on the top panel because command events travel up
  // through parent windows.
  if (event.GetId() == kDiaryNextMonth)
    ShowNextMonth();
  else if (event.GetId() == kDiaryLastMonth)
    ShowPreviousMonth();
  // The click still travels on to the form.
  event.Skip();
}

}  // namespace gui
