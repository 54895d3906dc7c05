// A fixed "now" for the date controls' tests, and dates built in local time.
#pragma once

#include <vector>

#include <wx/datetime.h>

#include "gui/controls/combo_selector.h"
#include "util/clock.h"

// Local time of a day (month 1-12).
inline wxDateTime LocalDate(int day, int month, int year, int hour = 0, int minute = 0) {
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                    static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// Sets the clock to that day at the hour while it lives; the system clock comes back at its end.
class ScopedToday {
 public:
  ScopedToday(int day, int month, int year, int hour = 12) {
    Now() = LocalDate(day, month, year, hour);
    util::SetClock([] { return Now(); });
  }
  ~ScopedToday() { util::SetClock(nullptr); }
  ScopedToday(const ScopedToday&) = delete;
  ScopedToday& operator=(const ScopedToday&) = delete;

 private:
  static wxDateTime& Now() {
    static wxDateTime now;
    return now;
  }
};

// What a date popup's selector handed its host, and the host's value it reads back.
struct GlueLog {
  struct Committed {
    wxString value;
    bool close;
    int navigation;
  };
  std::vector<Committed> commits;
  std::vector<wxWindow*> kills;
  wxString host;

  Committed Last() const { return commits.empty() ? Committed{"<none>", false, -1} : commits.back(); }
};

// A host's glue that records into the log; a committed value becomes the host's value.
class RecordingGlue : public gui::ComboSelectorGlue {
 public:
  explicit RecordingGlue(GlueLog* log) : log_(log) {}
  void SetValue(const wxString& value, bool close, int navigation) override {
    log_->commits.push_back({value, close, navigation});
    log_->host = value;
  }
  void OnKillFocus(wxWindow* window) override { log_->kills.push_back(window); }
  void ClosePopup() override {}
  wxWindow* GetHostWindow() override { return nullptr; }
  wxString GetValue() override { return log_->host; }
  bool IsValueRequired() override { return true; }

 private:
  GlueLog* log_;
};
