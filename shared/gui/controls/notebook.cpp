#include "gui/controls/notebook.h"

#include <algorithm>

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
