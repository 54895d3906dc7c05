// A drop-down choice made of flat buttons: a main button showing the chosen entry and a narrow
// drop button that opens a popup with a button for every other entry.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "gui/draw/button_bitmaps.h"

namespace gui {

class FlatButton;
class FlatChoiceSelector;

struct FlatChoiceEntry {
  wxString value;
  wxString label;
  ButtonBitmaps images;
};

// Posts wxEVT_BUTTON with its own id and the chosen entry's value as the command string. Its own
// id must be neither 765 nor 766, the ids of its buttons.
class FlatChoice : public wxPanel {
 public:
  static constexpr int kMainButtonId = 765;
  static constexpr int kDropButtonId = 766;
  using Filter = std::function<bool(const FlatChoiceEntry&)>;

  FlatChoice(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);
  ~FlatChoice() override;

  // The first entry becomes the chosen one and enables the choice.
  void AddChoice(const wxString& value, const wxString& label, const ButtonBitmaps& images);
  // Out-of-range indexes are ignored; notify posts the change event.
  void Select(int index, bool notify);
  // The chosen entry's value; empty when none.
  wxString GetValue() const;
  int GetCurrent() const { return current_; }
  const std::vector<FlatChoiceEntry>& GetEntries() const { return entries_; }
  // When set, the popup offers only the entries it accepts.
  void SetFilter(Filter filter) { filter_ = std::move(filter); }
  const Filter& GetFilter() const { return filter_; }
  // "%ACTION%" in it stands for an entry's label.
  void SetToolTipTemplate(const wxString& text) { template_ = text; }
  const wxString& GetToolTipTemplate() const { return template_; }
  // The template for that label.
  wxString ToolTipFor(const wxString& label) const;

  FlatButton* GetMainButton() const { return main_; }
  FlatButton* GetDropButton() const { return drop_; }
  FlatChoiceSelector* GetPopup() const { return popup_; }

  bool Enable(bool enable = true) override;
  // A tooltip given to the choice becomes the template of its buttons' tooltips.
  bool AcceptsFocus() const override;
  virtual wxSize CalcBestSize();

  virtual void OnMainButton(wxCommandEvent& event);
  virtual void OnDropButton(wxCommandEvent& event);

 private:
  friend class FlatChoiceSelector;
  void PostChange(long extra);
  void ShowEntry(const FlatChoiceEntry& entry);

  std::vector<FlatChoiceEntry> entries_;
  int current_ = -1;
  FlatButton* main_ = nullptr;
  FlatButton* drop_ = nullptr;
  FlatChoiceSelector* popup_ = nullptr;
  Filter filter_;
  int requestedWidth_;
  int requestedHeight_;
  wxString template_;
};

// The borderless popup of a flat choice. It closes itself when an entry is chosen, when the
// choice moves on screen or when the focus leaves the choice.
class FlatChoiceSelector : public wxDialog {
 public:
  static constexpr int kId = 4312;
  explicit FlatChoiceSelector(FlatChoice* choice);
  ~FlatChoiceSelector() override;

  // Also tells the choice that its popup is gone.
  bool Destroy() override;
  void OnInternalIdle() override;
  // Window id of each button -> index of its entry.
  const std::map<int, int>& GetButtonEntries() const { return buttons_; }

 private:
  friend class FlatChoice;
  void OnChoiceButton(wxCommandEvent& event);

  FlatChoice* choice_;
  int openX_;
  int openY_;
  std::map<int, int> buttons_;
};

}  // namespace gui
