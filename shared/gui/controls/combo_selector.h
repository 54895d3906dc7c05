// The contract between a combo host and what it chooses from: the selector, its glue back to
// the host, and the borderless popup window that holds the selector's widget.
#pragma once

#include <map>
#include <string>

#include <wx/dialog.h>

#include "util/variant.h"

namespace util {
class DataSource;
}

namespace gui {

// Context a host hands to CreateWidget ("row" from the list's combo cell); selectors may ignore it.
using WidgetParams = std::map<std::wstring, util::Variant>;
// The one empty map the combo box passes.
const WidgetParams& EmptyWidgetParams();

// The selector's link back to its host.
class ComboSelectorGlue {
 public:
  virtual ~ComboSelectorGlue() = default;
  // The user picked a value; close asks the host to close the popup, navigation to move on.
  virtual void SetValue(const wxString& value, bool close, int navigation) = 0;
  // The focus left the popup's widget for that window (null when the toolkit names none).
  virtual void OnKillFocus(wxWindow* window) = 0;
  virtual void ClosePopup() = 0;
  virtual wxWindow* GetHostWindow() = 0;
  virtual wxString GetValue() = 0;
  virtual bool IsValueRequired() = 0;
};

// What a combo host chooses from. The host owns the selector; the selector owns its glue.
class ComboSelector {
 public:
  ComboSelector() = default;
  ComboSelector(const ComboSelector&) = delete;
  ComboSelector& operator=(const ComboSelector&) = delete;
  virtual ~ComboSelector();

  // A new widget inside the popup window (its parent), made each time the popup opens.
  virtual wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) = 0;
  virtual void ShowValue(wxWindow* widget, const wxString& value) = 0;
  virtual wxString GetDisplayText(const wxString& value) = 0;
  virtual wxString LookupText(const wxString& key, const wxString& field);
  virtual wxString LookupField(const wxString& key, int column);
  virtual bool IsTextEditable() { return true; }
  virtual bool CanFilter() { return false; }
  virtual bool WidgetKeepsFocus() { return false; }
  virtual bool AutoCompletes() { return false; }
  // Typed text to a value; false when the text gives none. caret may be null.
  virtual bool ParseText(const wxString& text, wxString& value, int* caret) = 0;
  virtual void Commit(const wxString& value, bool close, int navigation);
  // The part of a shown text the host selects; -1, -1 selects all.
  virtual int GetSelectionStart(const wxString&) { return -1; }
  virtual int GetSelectionEnd(const wxString&) { return -1; }

  // Deletes the current glue and keeps the new one.
  void SetGlue(ComboSelectorGlue* glue);
  ComboSelectorGlue* GetGlue() const { return glue_; }
  void NotifyKillFocus(wxWindow* window);
  bool IsValueRequired();
  wxString GetHostValue();

 private:
  ComboSelectorGlue* glue_ = nullptr;
};

// A selector whose popup rows narrow to typed text; hosts filter through it when the selector
// answers CanFilter, without knowing its kind.
class TextFilter {
 public:
  virtual ~TextFilter() = default;
  // An empty text shows every row again.
  virtual void FilterByText(const std::wstring& text) = 0;
  // The rows the popup shows, filtered; null when none are bound.
  virtual util::DataSource* GetFilteredRows() const = 0;
};

// The popup under a combo host. Its host sizes, places and shows it, and destroys it to close.
class ComboSelWindow : public wxDialog {
 public:
  static constexpr int kId = 4312;
  ComboSelWindow(wxWindow* owner, ComboSelector* selector);
  ~ComboSelWindow() override;

  // Sets the deletes-selector flag and destroys the window (deferred to idle time).
  void DestroyPopup(bool deletesSelector);
  void SetDeletesSelector(bool deletes) { deletesSelector_ = deletes; }
  bool DeletesSelector() const { return deletesSelector_; }
  wxWindow* GetOwner() const { return owner_; }
  ComboSelector* GetSelector() const { return selector_; }

  // Closes the popup through the glue once the owner has moved on screen.
  void OnInternalIdle() override;

  // Lays the widget out in the popup, places the popup under the owner and shows it; without
  // activating it unless the widget keeps the focus.
  void ShowUnder(wxWindow* widget);

 private:
  wxWindow* owner_;
  wxPoint ownerOrigin_;
  ComboSelector* selector_;
  bool deletesSelector_ = false;
};

}  // namespace gui
