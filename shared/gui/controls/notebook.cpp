#include "gui/controls/notebook.h"

#include <algorithm>

#include <glib-object.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

namespace gui {

namespace {

bool TakesFocus(const wxWindow* window) { return !window->IsTopLevel() && window->IsFocusable(); }

// The window itself when it is a leaf that takes the focus, else the last such leaf below it.
wxWindow* LastFocusableIn(wxWindow* window) {
  if (window->IsTopLevel() || !window->IsShown()) return nullptr;
  if (window->GetChildren().empty()) return TakesFocus(window) ? window : nullptr;
  const wxWindowList children = window->GetChildren();
  for (auto node = children.GetLast(); node; node = node->GetPrevious()) {
    if (wxWindow* found = LastFocusableIn(node->GetData())) return found;
  }
  return nullptr;
}

// The control before the window in its top-level window's order of children. wxGTK leaves tab
// traversal to GTK (Navigate does nothing there), so the backward move is found here.
wxWindow* FindFocusableBefore(wxWindow* window) {
  for (wxWindow* child = window; child->GetParent() && !child->IsTopLevel(); child = child->GetParent()) {
    const wxWindowList& siblings = child->GetParent()->GetChildren();
    auto node = siblings.Find(child);
    for (node = node ? node->GetPrevious() : nullptr; node; node = node->GetPrevious()) {
      if (wxWindow* found = LastFocusableIn(node->GetData())) return found;
    }
  }
  return nullptr;
}

bool IsInside(const wxWindow* window, const wxWindow* ancestor) {
  for (const wxWindow* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent()) {
    if (parent == ancestor) return true;
  }
  return false;
}

// One flag for the whole process: moving the focus from a notebook's focus handler must not
// start the same work in another notebook.
bool& InSetFocus() {
  static bool busy = false;
  return busy;
}

// A screen reader's bridge reads a page's tab while the page leaves GTK's notebook, after GTK has
// let go of the page: a critical for every page removed or destroyed, by wx or by GTK. The tabs
// are off for the moment of the removal, so the page answers from its own content, and come back
// before anything is drawn. The hook runs before every handler of the signal; the class handler,
// run last, after the bridge's. Both hold for every GTK notebook of the process.
constexpr char kTabsOffForRemoval[] = "vostrel-tabs-off";

gboolean TabsOffForRemoval(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  auto* book = count ? static_cast<GObject*>(g_value_peek_pointer(&values[0])) : nullptr;
  if (!book || g_object_get_data(book, kTabsOffForRemoval)) return TRUE;
  gboolean shown = FALSE;
  gboolean focusable = FALSE;
  g_object_get(book, "show-tabs", &shown, "can-focus", &focusable, nullptr);
  if (shown) {
    // Turning the tabs off also clears the notebook's focus flag, which comes back as it was.
    g_object_set_data(book, kTabsOffForRemoval, GINT_TO_POINTER(focusable ? 2 : 1));
    g_object_set(book, "show-tabs", FALSE, nullptr);
  }
  return TRUE;
}

void TabsBackAfterRemoval(GObject* book, gpointer, guint) {
  const int off = GPOINTER_TO_INT(g_object_get_data(book, kTabsOffForRemoval));
  if (!off) return;
  g_object_set_data(book, kTabsOffForRemoval, nullptr);
  g_object_set(book, "show-tabs", TRUE, "can-focus", off == 2 ? TRUE : FALSE, nullptr);
}

void GuardPageRemovals(WXWidget widget) {
  static const bool guarded = [widget] {
    const GType type = G_OBJECT_TYPE(widget);
    const guint signal = g_signal_lookup("page-removed", type);
    if (!signal) return false;
    g_signal_add_emission_hook(signal, 0, TabsOffForRemoval, nullptr, nullptr);
    g_signal_override_class_handler("page-removed", type, G_CALLBACK(TabsBackAfterRemoval));
    return true;
  }();
  static_cast<void>(guarded);
}

}  // namespace

wxBEGIN_EVENT_TABLE(Notebook, wxNotebook)
  EVT_NOTEBOOK_PAGE_CHANGING(wxID_ANY, Notebook::OnPageChanging)
  EVT_SET_FOCUS(Notebook::OnSetFocus)
  EVT_KEY_DOWN(Notebook::OnKeyDown)
  EVT_MOTION(Notebook::OnMotion)
  EVT_NAVIGATION_KEY(Notebook::OnNavigationKey)
wxEND_EVENT_TABLE()

Notebook::Notebook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name) {
  // GTK always shows focus cues and accelerator underlines: there is nothing to switch on.
  Create(parent, id, position, size, style, name);
  GuardPageRemovals(GetHandle());
}

Notebook::~Notebook() = default;

bool Notebook::AddPage(wxWindow* page, const wxString& text, bool select, int imageId) {
  if (!page || FindPage(page) != wxNOT_FOUND) return false;
  const auto known = std::find(pageOrder_.begin(), pageOrder_.end(), page);
  if (known == pageOrder_.end()) {
    pageOrder_.push_back(page);
    InvalidateBestSize();
    return InsertPage(GetPageCount(), page, text, select, imageId);
  }
  size_t index = 0;
  for (auto earlier = known; earlier != pageOrder_.begin();) {
    const int at = FindPage(*--earlier);
    if (at != wxNOT_FOUND) {
      index = static_cast<size_t>(at) + 1;
      break;
    }
  }
  return wxNotebook::InsertPage(index, page, text, select, imageId);
}

bool Notebook::InsertPage(size_t index, wxWindow* page, const wxString& text, bool select, int imageId) {
  return wxNotebook::InsertPage(index, page, text, select, imageId);
}

bool Notebook::DeletePage(size_t index) {
  if (index < GetPageCount()) {
    const auto known = std::find(pageOrder_.begin(), pageOrder_.end(), GetPage(index));
    if (known != pageOrder_.end()) pageOrder_.erase(known);
  }
  return wxNotebook::DeletePage(index);
}

bool Notebook::DeleteAllPages() {
  pageOrder_.clear();
  return wxNotebook::DeleteAllPages();
}

int Notebook::DoSetSelection(size_t page, int flags) {
  const int old = GetSelection();
  if (!(flags & SetSelection_SendEvent) || page >= GetPageCount() || static_cast<int>(page) == old) {
    return wxNotebook::DoSetSelection(page, flags);
  }
  if (!SendPageChangingEvent(static_cast<int>(page))) return old;
  wxNotebook::DoSetSelection(page, 0);
  SendPageChangedEvent(old, static_cast<int>(page));
  return old;
}

wxWindow* Notebook::FindFirstFocusable(wxWindow* window) {
  if (!window) return nullptr;
  // A copy: giving the focus may change the list.
  const wxWindowList children = window->GetChildren();
  for (wxWindow* child : children) {
    if (child->IsTopLevel()) continue;
    if (child->GetChildren().empty()) {
      if (TakesFocus(child)) return child;
    } else if (wxWindow* found = FindFirstFocusable(child)) {
      return found;
    }
  }
  return nullptr;
}

void Notebook::OnSetFocus(wxFocusEvent& event) {
  if (InSetFocus()) return;
  InSetFocus() = true;
  const bool validIndex = currentPageIndex_ >= 0 && static_cast<size_t>(currentPageIndex_) < GetPageCount();
  wxWindow* page = validIndex ? GetPage(currentPageIndex_) : nullptr;
  if (wxGetKeyState(WXK_SHIFT) && page && IsInside(event.GetWindow(), page)) {
    // Tabbing backwards out of the page: on past the tab strip.
    if (wxWindow* before = FindFocusableBefore(this)) before->SetFocus();
  } else if (wxWindow* first = FindFirstFocusable(page ? page : this)) {
    first->SetFocus();
    event.SetId(first->GetId());
  }
  InSetFocus() = false;
}

void Notebook::OnPageChanging(wxBookCtrlEvent& event) {
  if (event.GetEventObject() == this) currentPageIndex_ = event.GetSelection();
  event.Skip();
}

void Notebook::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool up = key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP;
  const bool down = key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN;
  if (up || down) {
    const int selection = GetSelection();
    const bool atEnd = up ? selection == 0 : selection == static_cast<int>(GetPageCount()) - 1;
    if (atEnd) {
      // An enclosing notebook turns its own page.
      event.ResumePropagation(5);
    } else {
      const int next = GetNextPage(down);
      if (next != wxNOT_FOUND) SetSelection(next);
      event.StopPropagation();
    }
  }
  event.Skip();
}

void Notebook::OnMotion(wxMouseEvent& event) {
  const int page = HitTest(event.GetPosition());
  const wxString wanted = page != wxNOT_FOUND ? GetPage(page)->GetToolTipText() : wxString();
  if (!GetToolTip() || GetToolTip()->GetTip() != wanted) SetToolTip(wanted);
  event.Skip();
}

void Notebook::OnNavigationKey(wxNavigationKeyEvent& event) {
  wxObject* from = event.GetEventObject();
  const int selection = GetSelection();
  const bool fromParent = from == GetParent();
  if (!event.IsWindowChange() && GetParent() && (fromParent || from == this) && selection != wxNOT_FOUND &&
      !(event.GetDirection() && fromParent) && GetPage(selection)->GetChildren().empty()) {
    // Nothing to focus on the page: the parent moves on past the notebook.
    event.SetCurrentFocus(this);
    GetParent()->GetEventHandler()->ProcessEvent(event);
    return;
  }
  event.Skip();
}

}  // namespace gui
