#include "gui/controls/flat_choice.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "gui/controls/flat_button.h"
#include "gui/controls/popup_placement.h"

namespace gui {

namespace {

void SetTip(wxWindow* window, const wxString& text) {
  if (text.empty())
    window->UnsetToolTip();
  else
    window->SetToolTip(text);
}

bool IsWithin(const wxWindow* window, const wxWindow* ancestor) {
  for (; window; window = window->GetParent()) {
    if (window == ancestor) return true;
  }
  return false;
}

}  // namespace

// ---- FlatChoice -------------------------------------------------------------------------------

FlatChoice::FlatChoice(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style)
    : requestedWidth_(size.x), requestedHeight_(size.y) {
  Create(parent, id, position, size, style | wxWANTS_CHARS, "panel");
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(sizer);
  main_ = new FlatButton(this, kMainButtonId, wxString(), wxDefaultPosition, wxDefaultSize, kFlatAlignLeft);
  sizer->Add(main_, 1, wxALIGN_CENTER_VERTICAL, 0);
  drop_ = new FlatButton(this, kDropButtonId, ButtonBitmaps(L"down"), wxString(), wxDefaultPosition, wxSize(17, -1),
                         kFlatNoFocus);
  // A border of -1 lays the drop button's left border over the main button's right one.
  sizer->Add(drop_, 0, wxEXPAND | wxLEFT, -1);
  Bind(wxEVT_BUTTON, &FlatChoice::OnMainButton, this, kMainButtonId);
  Bind(wxEVT_BUTTON, &FlatChoice::OnDropButton, this, kDropButtonId);
}

FlatChoice::~FlatChoice() {
  if (popup_) popup_->choice_ = nullptr;
}

void FlatChoice::ShowEntry(const FlatChoiceEntry& entry) {
  main_->SetLabel(entry.label);
  main_->SetBitmaps(entry.images);
}

wxString FlatChoice::ToolTipFor(const wxString& label) const {
  wxString text = template_;
  text.Replace("%ACTION%", label);
  return text;
}

void FlatChoice::AddChoice(const wxString& value, const wxString& label, const ButtonBitmaps& images) {
  if (entries_.empty()) {
    main_->SetLabel(label);
    main_->SetBitmaps(images);
    current_ = 0;
    Enable(true);
  }
  entries_.push_back({value, label, images});
  const wxSize best = CalcBestSize();
  SetSizeHints(best.x, best.y, -1, -1, -1, -1);
  if (wxSizer* sizer = GetContainingSizer()) sizer->Layout();
}

void FlatChoice::Select(int index, bool notify) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  current_ = index;
  ShowEntry(entries_[index]);
  SetTip(main_, ToolTipFor(entries_[index].label));
  if (notify) PostChange(0);
}

wxString FlatChoice::GetValue() const {
  if (current_ < 0 || current_ >= static_cast<int>(entries_.size())) return wxString();
  return entries_[current_].value;
}

wxSize FlatChoice::CalcBestSize() {
  if (requestedWidth_ != -1 || requestedHeight_ != -1) return wxSize(requestedWidth_, requestedHeight_);
  const wxSize best = main_->CalcBestSize();
  return wxSize(best.x + 17, best.y);
}

bool FlatChoice::Enable(bool enable) {
  const bool changed = wxPanel::Enable(enable);
  // wx may ask during creation, before the buttons exist.
  if (main_) main_->Enable(enable);
  Refresh();
  return changed;
}

bool FlatChoice::AcceptsFocus() const {
  // wx asks often; the first time after a tooltip was given, it moves onto the buttons.
  auto* self = const_cast<FlatChoice*>(this);
  if (wxToolTip* tip = GetToolTip(); tip && !tip->GetTip().empty()) {
    self->template_ = tip->GetTip();
    self->UnsetToolTip();
  }
  if (!main_) return false;
  if (current_ != -1) SetTip(main_, ToolTipFor(entries_[current_].label));
  return main_->AcceptsFocus();
}

void FlatChoice::PostChange(long extra) {
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  event.SetString(GetValue());
  event.SetExtraLong(extra);
  GetEventHandler()->AddPendingEvent(event);
}

void FlatChoice::OnMainButton(wxCommandEvent& event) {
  if (current_ != -1) PostChange(event.GetExtraLong());
}

void FlatChoice::OnDropButton(wxCommandEvent&) {
  if (popup_) {
    popup_->Destroy();
    return;
  }
  if (entries_.size() < 2) return;
  popup_ = new FlatChoiceSelector(this);
  const wxRect place = PlacePopup(wxRect(GetScreenPosition(), GetSize()), PopupWorkArea(this), popup_->GetSize());
  popup_->SetSize(place);
  // The focus stays on the choice.
  popup_->ShowWithoutActivating();
  wxFocusEvent focus(wxEVT_SET_FOCUS, GetId());
  focus.SetEventObject(this);
  ProcessEvent(focus);
}

// ---- FlatChoiceSelector -----------------------------------------------------------------------

FlatChoiceSelector::FlatChoiceSelector(FlatChoice* choice) : choice_(choice) {
  Create(choice, kId, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "dialog");
  const wxPoint opening = choice->GetScreenPosition();
  openX_ = opening.x;
  openY_ = opening.y;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  const auto& entries = choice->GetEntries();
  const auto& filter = choice->GetFilter();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (i == choice->GetCurrent() || (filter && !filter(entries[i]))) continue;
    auto* button = new FlatButton(this, wxID_ANY, entries[i].images, entries[i].label, wxDefaultPosition,
                                  wxDefaultSize, kFlatNoFocus | kFlatAlignLeft);
    SetTip(button, choice->ToolTipFor(entries[i].label));
    // Each button overlaps the one above by a pixel.
    sizer->Add(button, 0, wxEXPAND | wxTOP, buttons_.empty() ? 0 : -1);
    Bind(wxEVT_BUTTON, &FlatChoiceSelector::OnChoiceButton, this, button->GetId());
    buttons_[button->GetId()] = i;
  }
  Fit();
}

FlatChoiceSelector::~FlatChoiceSelector() {
  if (choice_ && choice_->popup_ == this) choice_->popup_ = nullptr;
}

bool FlatChoiceSelector::Destroy() {
  if (choice_ && choice_->popup_ == this) choice_->popup_ = nullptr;
  return wxDialog::Destroy();
}

void FlatChoiceSelector::OnChoiceButton(wxCommandEvent& event) {
  const bool open = choice_ && choice_->popup_ == this;
  Destroy();
  const auto found = buttons_.find(event.GetId());
  if (!open || found == buttons_.end()) return;
  // A Ctrl+click chooses silently.
  choice_->Select(found->second, !(event.GetExtraLong() & kClickCtrl));
}

void FlatChoiceSelector::OnInternalIdle() {
  wxDialog::OnInternalIdle();
  if (!choice_ || choice_->popup_ != this) return;
  const wxPoint now = choice_->GetScreenPosition();
  const wxWindow* focus = FindFocus();
  if (now != wxPoint(openX_, openY_) || (focus && !IsWithin(focus, choice_))) Destroy();
}

}  // namespace gui
