// Which events of a form's controls reach the form, by item kind: one table for the control's
// own handler (mouse, keys, focus, tree) and the form's command bindings. Controls that come
// later add their rows here.
#pragma once

#include <vector>

#include <wx/event.h>
#include <wx/weakref.h>

class wxBookCtrlEvent;
class wxTreeEvent;

namespace gui {

class Form;
class GuiItem;

enum class RouteTo {
  // On the control's own handler (FormChild):
  kMouse,
  kKey,
  kFocus,
  kTree,
  kBook,
  // On the form, for the control's id:
  kCommand,
  kWeb,
};

struct Route {
  int kind;
  wxEventType type;
  RouteTo to;
};

// Rows of every kind, in binding order; the focus rows of every control are not among them.
const std::vector<Route>& RouteTable();
// The rows that apply to an item: those of its kind, then focus for a control that takes it.
std::vector<Route> RoutesFor(const GuiItem& item);

// The handler pushed onto a control for the events the control consumes itself. It holds its
// form weakly: nothing reaches a form that has gone.
class FormChild : public wxEvtHandler {
 public:
  FormChild(Form* form, wxWindow* control);
  ~FormChild() override;

  void OnMouse(wxEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnTree(wxTreeEvent& event);
  void OnBook(wxBookCtrlEvent& event);

 private:
  void OnDestroy(wxWindowDestroyEvent& event);

  wxWeakRef<Form> form_;
  wxWindow* control_;
};

}  // namespace gui
