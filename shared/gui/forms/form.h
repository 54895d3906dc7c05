// A window laid out from a resource object. The form is an event handler pushed onto its
// window: it creates the window on first show, finds controls by resource name, reads and
// writes them by property id and turns their events into calls of its virtual operations.
// It deletes itself when its window is destroyed, so forms live on the heap.
#pragma once

#include <map>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/base/form_events.h"
#include "gui/loader/gui_item.h"

class wxBookCtrlEvent;
class wxDC;
class wxMenu;
class wxMenuItem;
class wxNavigationKeyEvent;
class wxSizeEvent;
class wxTreeEvent;
class wxWebViewEvent;

namespace gui {

class Form : public wxEvtHandler, public OwningForm {
 public:
  Form(wxWindow* parent, const wxString& fileName, const wxString& objectName);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the window, hidden, and binds its events; once.
  void Load();
  // Modeless; false without a window or when OnInitForm refused (the window stays hidden).
  virtual bool Show();
  // A dialog runs its modal loop and gives the code given to Close (-1 when the loop ended
  // another way); a wizard gives OnInitForm's answer; anything else is shown modeless, 0.
  virtual int ShowModal();
  // Ends a modal loop with the code, then destroys the window. Once.
  void Close(int code);

  // ---- Operations the application overrides ----
  virtual bool OnInitForm() { return true; }
  // The window's close request (true lets it close) and its destruction (result ignored).
  virtual bool OnClose() { return false; }
  virtual bool OnQueryClose() { return true; }
  virtual void OnClick(ClickEvent&) {}
  virtual void OnRightClick(ClickEvent&) {}
  virtual void OnDoubleClick(ClickEvent&) {}
  virtual void OnMenu(ClickEvent&) {}
  virtual void OnFocus(FocusEvent&) {}
  virtual void OnFormActivated() {}
  virtual void OnFocusLost(FocusEvent&) {}
  virtual void OnFormDeactivated() {}
  virtual void OnTextChanged(const wxString&) {}
  virtual bool OnDrop(DropEvent&) { return false; }
  virtual bool OnChanged(UpdateEvent&) { return true; }
  virtual bool OnValidateChange(UpdateEvent&) { return true; }
  // Keys, web pages, list notifications; true lets the event go on.
  virtual bool OnOtherEvent(OtherEvent&) { return true; }
  // True lets the default erasing run.
  virtual bool OnEraseBackground(wxDC*) { return true; }
  virtual void OnSize(wxSizeEvent&) {}
  // True lets the default tab traversal run.
  virtual bool OnNavigationKey(wxNavigationKeyEvent&) { return true; }
  virtual void OnDataNotify(wxEvent&) {}
  virtual void OnBusyCommand() {}
  virtual void OnPanelCommand() {}
  wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                const wxSize& size, long style) override;
  virtual void OnReadOnlyChanged(bool) {}

  // ---- Controls by name ----
  // Empty name: the root item.
  GuiItem* FindItem(const wxString& name) const;
  int GetControlId(const wxString& name) const;
  wxWindow* FindWindowById(int id) const;
  wxWindow* FindWindowByName(const wxString& name) const;
  template <class T>
  T* GetControl(const wxString& name) const {
    return dynamic_cast<T*>(FindWindowByName(name));
  }
  wxString GetControlName(int id) const;
  wxString GetPropertyString(const wxString& name, int id, const wxString& defaultText) const;
  wxString GetValue(const wxString& name, const wxString& defaultText = wxString()) const;
  // Hexadecimal when the text holds "0x", else its leading decimal digits.
  int GetValueInt(const wxString& name, const wxString& defaultText = wxString()) const;
  bool SetPropertyString(const wxString& name, int id, const wxString& text);
  bool SetPropertyBool(const wxString& name, int id, bool flag);
  bool SetValue(const wxString& name, const wxString& text);
  bool SetLabel(const wxString& name, const wxString& text);
  bool SetEnabled(const wxString& name, bool flag);
  bool IsEnabled(const wxString& name, const wxString& defaultText = wxString()) const;
  bool SetChecked(const wxString& name, bool flag);
  // Brings the control's notebook pages forward, then focuses it.
  bool FocusControl(const wxString& name);
  // Selects characters from..to of a text box; false for any other control.
  bool SetTextSelection(const wxString& name, long from, long to);
  // Property 5 on every control; a true flag is applied again at the next show.
  void SetReadOnly(bool flag);
  wxWindow* GetTopLevelWindow() const;
  int ShowMessage(const wxString& message, const wxString& caption);

  wxWindow* GetWindow() const { return window_; }
  GuiItem* GetRootItem() const { return ItemsAlive() ? root_ : nullptr; }
  const wxString& GetFocusedControl() const { return focusedName_; }
  bool IsClosing() const { return closing_; }
  bool IsModal() const { return modal_; }

  // ---- Event routing ----
  // Binds the window and then every item of the tree, root first.
  void BindWindowEvents();
  // Records the item by name and binds its control's events by kind.
  void BindControlEvents(GuiItem* item);
  void HandleCommandEvent(wxCommandEvent& event);
  void HandleMouseEvent(wxEvent& event);
  void HandleKeyEvent(wxKeyEvent& event);
  void HandleFocusEvent(wxFocusEvent& event);
  void HandleTreeEvent(wxTreeEvent& event);
  void HandleBookEvent(wxBookCtrlEvent& event);
  void HandleWebEvent(wxWebViewEvent& event);

 private:
  // False once the loader that built the items has been shut down.
  bool ItemsAlive() const;
  // Tells the root item to drop what it keeps for the window (its deferred children).
  void ForgetWindow();
  // False when the change was refused.
  bool ValidateCommandChange(wxCommandEvent& event, const wxString& control);
  void OnWindowDestroy(wxWindowDestroyEvent& event);
  void OnQueryCloseEvent(QueryCloseEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnEraseEvent(wxEraseEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnMoveEvent(wxMoveEvent& event);
  void OnNavigationKeyEvent(wxNavigationKeyEvent& event);
  void OnBusyCommandEvent(wxCommandEvent& event);
  void OnPanelCommandEvent(wxCommandEvent& event);
  void OnDataNotifyEvent(wxEvent& event);
  void ApplyEscapeMapping();
  void OnEscapeKey(wxKeyEvent& event);
  void UnbindDataNotify();

  bool killFocusGuard_ = false;
  wxWindow* parent_;
  wxString focusedName_;
  wxString valueAtFocus_;
  wxString fileName_;
  wxString objectName_;
  GuiItem* root_ = nullptr;
  std::map<wxString, GuiItem*> names_;
  bool closing_ = false;
  bool initialised_ = false;
  int modalResult_ = -1;
  bool pendingReadOnly_ = false;
  wxWindow* window_ = nullptr;
  bool modal_ = false;
  bool created_ = false;
  // Set by Close: a second Close does nothing.
  bool closed_ = false;
  // The loader run the items belong to.
  unsigned loaderRun_ = 0;
  // The id the application-level data-notify binding was made for; 0 when none.
  int dataNotifyId_ = 0;
  // The control that Escape acts as when it is not a plain button; null when none.
  wxWindow* escapeTarget_ = nullptr;
};

// Inserts " " + label with its help text and, when named, the image; the menu's result.
wxMenuItem* InsertMenuItem(wxMenu* menu, size_t position, int id, const wxString& label, const wxString& help,
                           const wxString& imageName);

}  // namespace gui
