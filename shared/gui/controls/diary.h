// The month diary: one calendar month as six weeks of day cells under a caption between two
// month buttons. A cell shows its day number, an optional text and a stack of entry bars; a
// bar that spans several days keeps one line in every day it covers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/brush.h>
#include <wx/datetime.h>
#include <wx/panel.h>

class wxBoxSizer;
class wxDC;
class wxStaticText;

namespace gui {

// One entry of a diary: a coloured bar from the first to the last day it covers.
struct DiaryDataEntry {
  wxDateTime start;
  wxDateTime end;
  std::wstring text;
  wxColour colour;
  wxBrush brush;
};

// What a diary shows: texts of days and entries. A provider derived from it fills both in
// LoadRange, which runs before the cells of a month are filled.
class DiaryData {
 public:
  DiaryData() = default;
  virtual ~DiaryData();
  DiaryData(const DiaryData&) = delete;
  DiaryData& operator=(const DiaryData&) = delete;

  virtual void LoadRange(const wxDateTime& first, const wxDateTime& last);

  // The text for exactly that date; empty when none.
  std::wstring GetDayText(const wxDateTime& date) const;
  void SetDayText(const wxDateTime& date, const std::wstring& text) { dayTexts_[date] = text; }
  // Takes the entry; entries are laid out in the order they were added.
  void AddEntry(DiaryDataEntry* entry) { entries_.push_back(entry); }
  const std::vector<DiaryDataEntry*>& GetEntries() const { return entries_; }
  void ClearEntries();

 private:
  std::map<wxDateTime, std::wstring> dayTexts_;
  std::vector<DiaryDataEntry*> entries_;
};

// One bar, or an empty filler that keeps the lines of a cell aligned.
class DiaryEntry : public wxPanel {
 public:
  explicit DiaryEntry(wxWindow* parent);

  // The minimum size becomes the text's extent and 4 pixels each way.
  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return text_; }
  void SetFiller();
  bool IsFiller() const { return filler_; }
  void SetBrush(const wxBrush& brush) { brush_ = brush; }
  const wxBrush& GetBrush() const { return brush_; }
  // All the drawing: the brush over the whole bar, then the text inset by 2 pixels.
  virtual void Paint(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent& event);
  // The text's size in the bars' font.
  wxSize TextExtent(const wxString& text);

  std::wstring text_;
  bool filler_ = false;
  wxBrush brush_;

  wxDECLARE_EVENT_TABLE();
};

class DiaryDay : public wxPanel {
 public:
  DiaryDay(wxWindow* parent, long style);

  void CreateControls();
  // The day of the month in two digits; empty for the null date.
  void SetDate(const wxDateTime& date);
  void SetText(const std::wstring& text);
  void Clear();
  void SetWeekendColour();
  void SetOutsideColour();
  // A bar on the line, with fillers above it where the cell has fewer bars.
  void AddEntry(int line, const DiaryDataEntry& entry);
  void ClearEntries();

  int GetEntryCount() const { return entryCount_; }
  wxString GetDayLabel() const;
  wxString GetTextLabel() const;
  // The bars and fillers, top to bottom.
  std::vector<DiaryEntry*> GetEntries() const;

 private:
  int entryCount_ = 0;
  wxStaticText* dayLabel_ = nullptr;
  wxStaticText* textLabel_ = nullptr;
  wxBoxSizer* entriesSizer_ = nullptr;
};

class Diary : public wxPanel {
 public:
  // Builds the controls and shows today's month.
  Diary(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  ~Diary() override;

  void CreateControls();
  // The month of a valid date; an invalid one only redraws.
  void SetMonth(const wxDateTime& date);
  void RefreshMonth();
  // 0 = January ... 11 = December; any other number is refused and the month kept.
  bool SetMonthNumber(int month);
  int GetMonth() const { return month_; }
  int GetYear() const { return year_; }
  void ShowPreviousMonth();
  void ShowNextMonth();
  wxDateTime GetFirstDay() const;
  wxDateTime GetLastDay() const;
  // The cell of a date of the shown month; null outside the grid.
  DiaryDay* GetDayPanel(const wxDateTime& date) const;
  void LayoutEntries();
  // Takes the provider (deleting the one before) and shows the month with it.
  void SetData(DiaryData* data);
  DiaryData* GetData() const { return data_; }
  // The cell at a row (0-5) and column (0-6), or null.
  DiaryDay* GetCell(int row, int column) const;
  wxString GetCaption() const;
  const std::vector<wxStaticText*>& GetWeekdayLabels() const { return weekdayLabels_; }

 private:
  void OnButton(wxCommandEvent& event);
  // The month before (-1) or after (+1); false at the ends of the calendar.
  bool StepMonth(int step);
  // Where the 1st of the month stands in the first row.
  int FirstOffset() const;

  std::vector<wxStaticText*> weekdayLabels_;
  std::vector<std::vector<DiaryDay*>> days_;
  DiaryData* data_ = nullptr;
  int month_ = 0;
  int year_ = 2000;
  int firstWeekday_ = wxDateTime::Mon;

  wxDECLARE_EVENT_TABLE();
};

// Window ids inside the diary.
enum DiaryId { kDiaryNextMonth = 4001, kDiaryLastMonth = 4002, kDiaryCaption = 4003 };

}  // namespace gui
