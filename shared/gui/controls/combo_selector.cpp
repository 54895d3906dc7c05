/*
 * Carries a chosen value from a selector to its host and runs the popup window between them. The
 * selector's calls to the host go through the glue and turn into no-ops, false or empty text while
 * there is none. The popup remembers where its owner stood when it was built; ShowUnder then lays
 * it out and shows it, and idle processing watches for the owner moving.
 */
#include "gui/controls/combo_selector.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "gui/controls/popup_placement.h"

namespace gui {

const WidgetParams& EmptyWidgetParams() {
  // Never deleted, so the reference stays valid even while other statics are being destroyed at
  // exit.
  static const WidgetParams* const params = new WidgetParams;
  return *params;
}

// ---- ComboSelector ----------------------------------------------------------------------------

ComboSelector::~ComboSelector() { delete glue_; }

wxString ComboSelector::LookupText(const wxString&, const wxString&) { return wxString(); }

wxString ComboSelector::LookupField(const wxString&, int) { return wxString(); }

void ComboSelector::Commit(const wxString& value, bool close, int navigation) {
  if (glue_) glue_->SetValue(value, close, navigation);
}

void ComboSelector::SetGlue(ComboSelectorGlue* glue) {
  // Setting the same glue again must stop here, or the delete below would leave glue_ pointing at
  // freed memory.
  if (glue == glue_) return;
  delete glue_;
  glue_ = glue;
}

void ComboSelector::NotifyKillFocus(wxWindow* window) {
  if (glue_) glue_->OnKillFocus(window);
}

bool ComboSelector::IsValueRequired() { return glue_ && glue_->IsValueRequired(); }

wxString ComboSelector::GetHostValue() { return glue_ ? glue_->GetValue() : wxString(); }

// ---- ComboSelWindow ---------------------------------------------------------------------------

ComboSelWindow::ComboSelWindow(wxWindow* owner, ComboSelector* selector)
    : wxDialog(owner, kId, wxString(), wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxWANTS_CHARS | wxFRAME_TOOL_WINDOW, "dialog"),
      owner_(owner),
      ownerOrigin_(owner->ClientToScreen(wxPoint(0, 0))),
      selector_(selector) {}

ComboSelWindow::~ComboSelWindow() {
  // Without the flag the selector outlives the popup, ready for the next opening.
  if (!deletesSelector_) return;
  // The widget may still refer to the selector's data: it goes first.
  DestroyChildren();
  delete selector_;
}

void ComboSelWindow::DestroyPopup(bool deletesSelector) {
  deletesSelector_ = deletesSelector;
  Destroy();
}

void ComboSelWindow::OnInternalIdle() {
  wxDialog::OnInternalIdle();
  // A popup already on its way out is left alone, since destruction is deferred and idle events
  // can still arrive.
  if (!selector_ || deletesSelector_ || IsBeingDeleted() || !owner_) return;
  if (owner_->ClientToScreen(wxPoint(0, 0)) == ownerOrigin_) return;
  if (ComboSelectorGlue* glue = selector_->GetGlue()) glue->ClosePopup();
}

void ComboSelWindow::ShowUnder(wxWindow* widget) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (widget) sizer->Add(widget, 1, wxEXPAND, 0);
  SetSizer(sizer);
  Fit();
  const wxSize fitted = GetSize();
  const wxRect owner(owner_->ClientToScreen(wxPoint(0, 0)), owner_->GetSize());
  const wxRect place = PlacePopup(owner, PopupWorkArea(owner_), fitted);
  Move(place.GetPosition());
  // The width comes from the placement, but the height stays the one the widget was fitted to.
  SetSize(place.width, fitted.y);
  // Showing a top-level window takes the activation on GTK; the host keeps the focus unless the
  // widget is to have it.
  if (selector_ && selector_->WidgetKeepsFocus())
    Show();
  else
    ShowWithoutActivating();
}

}  // namespace gui
