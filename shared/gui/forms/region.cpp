/*
 * Docks forms in resizable side regions around a main panel. The manager frame lays out one sash
 * window per region, and a region keeps its placed forms in records keyed by window name. In
 * tabbed mode the pages sit in a main notebook or in floating frames, and a stack per notebook
 * remembers activation order. Page moves update stack and notebook together, with the notebook's
 * own page events silenced meanwhile. Closing asks the controls first, then removes the page,
 * drops the record and destroys the panel; the last close collapses the region to nothing.
 */
#include "gui/forms/region.h"

#include <vector>

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/forms/form.h"
#include "gui/base/form_events.h"
#include "gui/loader/loader.h"
#include "util/debug_output.h"

namespace gui {

wxIMPLEMENT_DYNAMIC_CLASS(RegionEvent, wxCommandEvent);

namespace {

// For a side region the extent is a width, for the others a height.
bool IsSide(int orientation) { return orientation == kRegionLeft || orientation == kRegionRight; }

// The first non-empty label of the window or its descendants.
wxString FirstLabel(wxWindow* window) {
  // Depth first: a window's own label wins over its children's, and a child's whole subtree is
  // searched before the next child. Null or no label at all gives an empty string.
  if (!window) return wxString();
  if (!window->GetLabel().empty()) return window->GetLabel();
  for (wxWindow* child : window->GetChildren()) {
    const wxString label = FirstLabel(child);
    if (!label.empty()) return label;
  }
  return wxString();
}

// Set while the region itself changes pages: the notebook's own page events are not the user's.
class PageGuard {
 public:
  explicit PageGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  // The earlier value comes back rather than false, so a guard inside another does not lift the
  // outer one.
  ~PageGuard() { flag_ = old_; }
  PageGuard(const PageGuard&) = delete;
  PageGuard& operator=(const PageGuard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// Puts the header above the body for wxVERTICAL, or to its left for wxHORIZONTAL. The record's
// panel, header and body must already be set.
void SetBoxSizer(RegionWindow* window, int orientation) {
  // The windows have to leave the old sizer before they join a new one, since a window may belong
  // to one sizer at a time. Passing false keeps the windows themselves alive; SetSizer below then
  // deletes the old sizer.
  if (wxSizer* old = window->panel->GetSizer()) old->Clear(false);
  auto* sizer = new wxBoxSizer(orientation);
  sizer->Add(window->header, 0, wxEXPAND);
  sizer->Add(window->body, 1, wxEXPAND);
  window->panel->SetSizer(sizer, true);
}

}  // namespace

// ---- Events -----------------------------------------------------------------------------------

RegionEvent::RegionEvent(wxEventType type, const wxString& name) : wxCommandEvent(type, 0), name_(name) {}

// Posting an event queues this copy. It carries the type and the name, and its id is -1 whatever
// the original's was.
wxEvent* RegionEvent::Clone() const {
  auto* copy = new RegionEvent(GetEventType(), name_);
  copy->SetId(-1);
  return copy;
}

// The type number is allocated on the first call and stays the same afterwards, so no caller
// depends on the order in which static objects are built.
const wxEventTypeTag<RegionEvent>& EVT_REGION_CLOSE() {
  static const wxEventTypeTag<RegionEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<RegionEvent>& EVT_REGION_COLLAPSE() {
  static const wxEventTypeTag<RegionEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<RegionEvent>& EVT_REGION_EXPAND() {
  static const wxEventTypeTag<RegionEvent> type(wxNewEventType());
  return type;
}

// ---- RegionWindow -----------------------------------------------------------------------------

void RegionWindow::SaveSnapshot() {
  if (!panel || !region) return;
  util::SafeYield();
  const wxSize size = panel->GetClientSize();
  // A bitmap needs positive sides, so a panel without area gives no snapshot.
  if (size.x <= 0 || size.y <= 0) return;
  wxBitmap bitmap(size);
  {
    // GTK 3 cannot read a window's own device context back; the screen can be read.
    panel->Update();
    wxScreenDC source;
    // The bitmap stays selected into this context until the block ends, which is why the block
    // closes before the bitmap goes to the manager.
    wxMemoryDC memory(bitmap);
    // The screen context counts from the screen's corner. A 300 by 100 panel whose client area
    // starts at (200, 150) is read from there and lands at (0, 0) in the bitmap.
    const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
    memory.Blit(0, 0, size.x, size.y, &source, origin.x, origin.y);
  }
  region->GetManager()->SaveSnapshot(panel, bitmap);
}

// ---- AuiNotebook ------------------------------------------------------------------------------

AuiNotebook::AuiNotebook(wxWindow* parent)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                        wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                        wxAUI_NB_MIDDLE_CLICK_CLOSE) {
  // The notebook takes ownership of the art object.
  SetArtProvider(new wxAuiGenericTabArt);
}

// ---- RegionPanel ------------------------------------------------------------------------------

RegionPanel::RegionPanel(wxWindow* parent, RegionWindow* record, const wxString& name, const wxString& caption)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name), record_(record) {
  auto* header = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, kCollapsedExtent));
  auto* title = new wxStaticText(header, wxID_ANY, caption);
  auto* headerSizer = new wxBoxSizer(wxHORIZONTAL);
  headerSizer->Add(title, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  header->SetSizer(headerSizer);
  // The minimum applies both ways because the header's thickness is its height when it lies above
  // the body and its width when it lies beside it.
  header->SetMinSize(wxSize(kCollapsedExtent, kCollapsedExtent));
  // The panel fills in the record it was given. All three windows must be in place before
  // SetBoxSizer, which reads them.
  record->panel = this;
  record->header = header;
  record->body = new wxPanel(this);
  // PlaceForm adds the form's window to this sizer, so the body needs one from the start.
  record->body->SetSizer(new wxBoxSizer(wxVERTICAL));
  SetBoxSizer(record, wxVERTICAL);
  header->Bind(wxEVT_RIGHT_UP, &RegionPanel::OnHeaderRightUp, this);
  // Mouse events do not travel from a child to its parent, so a click on the title would miss a
  // handler bound to the header alone.
  title->Bind(wxEVT_RIGHT_UP, &RegionPanel::OnHeaderRightUp, this);
  Bind(wxEVT_MENU, &RegionPanel::OnCommand, this, kPanelClose);
  Bind(wxEVT_MENU, &RegionPanel::OnCommand, this, kPanelBusy);
  Bind(wxEVT_MENU, &RegionPanel::OnCommand, this, kPanelCommand);
}

// Counterpart of the deferred branch in CloseWindow: a queued panel may also be destroyed by
// another route, such as with its parent.
RegionPanel::~RegionPanel() { UnqueueWindowDeletion(this); }

void RegionPanel::OnHeaderRightUp(wxMouseEvent&) {
  wxMenu menu;
  menu.Append(kPanelClose, " Close");
  menu.Append(kPanelBusy, " Busy command");
  menu.Append(kPanelCommand, " Panel command");
  // The menu can live on the stack because PopupMenu returns only after it has been dismissed.
  PopupMenu(&menu);
}

void RegionPanel::OnCommand(wxCommandEvent& event) {
  if (event.GetId() == kPanelClose) {
    // Deletion is deferred because the command comes from the menu this panel itself popped up,
    // and the panel must outlast that call.
    if (record_ && record_->region) record_->region->CloseWindow(record_, true);
    return;
  }
  if (!form_ || !form_->GetWindow()) return;
  wxCommandEvent command(event.GetId() == kPanelBusy ? EVT_FORM_BUSY_COMMAND() : EVT_FORM_PANEL_COMMAND(),
                         form_->GetWindow()->GetId());
  // Posting lets the form handle the command later from the event queue, outside the menu call.
  wxPostEvent(form_, command);
}

// ---- Region -----------------------------------------------------------------------------------

Region::Region(Manager* manager, wxWindow* parent, const wxString& name, int orientation, int mode)
    : wxPanel(parent, wxID_ANY), manager_(manager), name_(name), mode_(mode), orientation_(orientation),
      menu_(new wxMenu) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (mode_ == kRegionTabbed) {
    mainNotebook_ = new AuiNotebook(this);
    BindNotebook(mainNotebook_);
    sizer->Add(mainNotebook_, 1, wxEXPAND);
  }
  SetSizer(sizer);
  menu_->Append(kRegionCloseTab, " Close");
  menu_->Append(kRegionCloseAll, " Close all");
  menu_->Append(kRegionCloseOthers, " Close others");
  menu_->Append(kRegionUndock, " Undock");
  menu_->Append(kRegionDockAll, " Dock all");
  menu_->Append(kRegionSnapshot, " Snapshot");
  // One binding serves the whole id range, so an item added to this menu needs an id between these
  // two.
  Bind(wxEVT_MENU, &Region::OnMenuCommand, this, kRegionCloseTab, kRegionSnapshot);
  Bind(EVT_REGION_CLOSE(), &Region::OnRegionEvent, this);
  Bind(EVT_REGION_COLLAPSE(), &Region::OnRegionEvent, this);
  Bind(EVT_REGION_EXPAND(), &Region::OnRegionEvent, this);
}

Region::~Region() {
  // The menu is popped up but never attached to a menu bar, so no window deletes it.
  delete menu_;
  for (auto& entry : windows_) {
    // Child panels are still alive here, as the base class destroys them later. They must let go
    // of their records before those are deleted.
    if (entry.second->panel) entry.second->panel->ForgetRecord();
    delete entry.second;
  }
}

void Region::BindNotebook(wxAuiNotebook* notebook) {
  // Creates an empty stack. A key in this map is what marks a notebook as held by the region, and
  // other methods test for it before they touch a notebook pointer.
  stacks_[notebook];
  notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &Region::OnPageClose, this);
  notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &Region::OnPageChanged, this);
  notebook->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &Region::OnTabRightUp, this);
  notebook->Bind(wxEVT_AUINOTEBOOK_ALLOW_DND, &Region::OnAllowDrop, this);
  notebook->Bind(wxEVT_AUINOTEBOOK_DRAG_DONE, &Region::OnDragDone, this);
}

// Returns null for a null form, a name already in use, or a form that still has no window after
// loading. The checks come before anything is created, so a failure leaves the region unchanged.
RegionWindow* Region::PlaceForm(Form* form, const wxString& windowName, const wxString& caption) {
  if (!form || windows_.count(windowName)) return nullptr;
  if (!form->GetWindow()) form->Load();
  wxWindow* formWindow = form->GetWindow();
  if (!formWindow) return nullptr;
  auto* window = new RegionWindow;
  window->region = this;
  window->form = form;
  wxWindow* parent = mode_ == kRegionTabbed ? static_cast<wxWindow*>(mainNotebook_) : this;
  // The constructor fills in the record's panel and body, which the next steps use.
  auto* panel = new RegionPanel(parent, window, windowName, caption);
  panel->SetForm(form);
  formWindow->Reparent(window->body);
  window->body->GetSizer()->Add(formWindow, 1, wxEXPAND);
  form->Show();
  // The key equals the panel's window name; CloseWindow relies on that to find the entry again.
  windows_[windowName] = window;
  ++count_;
  if (mode_ == kRegionTabbed) {
    AddPage(mainNotebook_, window, true);
  } else {
    // Without tabs the panels share the region's height equally.
    GetSizer()->Add(panel, 1, wxEXPAND);
  }
  Show();
  Layout();
  return window;
}

RegionWindow* Region::FindWindow(const wxString& windowName) const {
  const auto found = windows_.find(windowName);
  return found == windows_.end() ? nullptr : found->second;
}

// Asks the notebooks, not the stacks, so the answer is right even after a drag has moved a page
// and before OnDragDone has updated the stacks. Null means no held notebook has the page.
wxAuiNotebook* Region::NotebookOf(const RegionWindow* window) const {
  if (!window) return nullptr;
  for (const auto& entry : stacks_) {
    if (entry.first->GetPageIndex(window->panel) != wxNOT_FOUND) return entry.first;
  }
  return nullptr;
}

// The result points into the map and is good only while the notebook is held.
const StackSet<RegionWindow*>* Region::StackOf(wxAuiNotebook* notebook) const {
  const auto found = stacks_.find(notebook);
  return found == stacks_.end() ? nullptr : &found->second;
}

RegionWindow* Region::PageWindow(wxAuiNotebook* notebook, int page) const {
  // A notebook the region no longer holds may have gone with its frame.
  if (!stacks_.count(notebook) || page < 0 ||
      page >= static_cast<int>(notebook->GetPageCount())) {
    return nullptr;
  }
  auto* panel = dynamic_cast<RegionPanel*>(notebook->GetPage(page));
  return panel ? panel->GetRecord() : nullptr;
}

// Tabs show the window name, not the caption, which appears in the panel's header.
wxString Region::PageLabel(RegionWindow* window) { return window->panel->GetName(); }

void Region::AddPage(wxAuiNotebook* notebook, RegionWindow* window, bool select) {
  StackSet<RegionWindow*>& stack = stacks_[notebook];
  // Read before the push, which changes the top.
  RegionWindow* previous = stack.Top();
  // The panel may come from another notebook, as when docking or undocking.
  window->panel->Reparent(notebook);
  {
    PageGuard guard(changingPages_);
    notebook->AddPage(window->panel, PageLabel(window), false);
    // The stack records the page's index: in a notebook that had two pages the new one is at 2.
    stack.Push(window, static_cast<int>(notebook->GetPageCount()) - 1);
    if (select) notebook->SetSelection(notebook->GetPageCount() - 1);
  }
  // Runs after the guard has ended. The guarded selection made OnPageChanged stand aside, so the
  // forms are told here, once.
  if (select) PageActivated(notebook, previous, window);
}

// Gives the notebook the first label found in the current page, or none if there is no page, then
// tells the forms.
void Region::PageActivated(wxAuiNotebook* notebook, RegionWindow* previous, RegionWindow* current) {
  notebook->SetLabel(wxString());
  if (current) notebook->SetLabel(FirstLabel(current->panel));
  // Reactivating the same page refreshes the label but does not call the forms.
  if (previous == current) return;
  if (previous && previous->form) previous->form->OnFormDeactivated();
  if (current && current->form) current->form->OnFormActivated();
}

// Takes the page out of stack and notebook without destroying the panel, so the caller can move it
// or close it.
void Region::RemovePage(RegionWindow* window) {
  wxAuiNotebook* notebook = NotebookOf(window);
  if (!notebook) return;
  const int page = notebook->GetPageIndex(window->panel);
  StackSet<RegionWindow*>& stack = stacks_[notebook];
  // Pop removes the top entry, so the page is brought there first. With B on top and A at page 0
  // being removed, A goes to the top and is popped, which leaves B on top again.
  if (stack.Activate(page)) stack.Pop();
  PageGuard guard(changingPages_);
  notebook->RemovePage(page);
}

void Region::CloseEmptyFrame(wxAuiNotebook* notebook) {
  if (!notebook || notebook == mainNotebook_ || notebook->GetPageCount() > 0) return;
  // Forget the notebook before its frame goes, so later lookups cannot reach it. Destroy sends no
  // close event, so OnFrameClose does not run.
  stacks_.erase(notebook);
  if (wxWindow* frame = notebook->GetParent()) frame->Destroy();
}

// Returns false if a control refuses; a null window counts as closed. The record is deleted on
// success, so the caller must not use it afterwards.
bool Region::CloseWindow(RegionWindow* window, bool defer) {
  if (!window) return true;
  wxAuiNotebook* notebook = mode_ == kRegionTabbed ? NotebookOf(window) : nullptr;
  // Brings the page forward before its controls are asked. This selection is not guarded, so
  // OnPageChanged updates the stack and the forms.
  if (notebook) notebook->SetSelection(notebook->GetPageIndex(window->panel));
  // A copy, so a handler that changes the child list does not disturb the loop.
  const wxWindowList children = window->body->GetChildren();
  for (wxWindow* child : children) {
    QueryCloseEvent query(child->GetId());
    query.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(query);
    // Nothing has been removed yet, so a refusal leaves the window in place; only the selection
    // may have changed.
    if (!query.IsCloseAllowed()) return false;
  }
  if (notebook) {
    RemovePage(window);
    // The main notebook's last active page comes forward, even if the closed page was in a
    // floating frame. Its form is called directly because the guard silences the page event.
    RegionWindow* top = stacks_[mainNotebook_].Top();
    if (top) {
      PageGuard guard(changingPages_);
      mainNotebook_->SetSelection(mainNotebook_->GetPageIndex(top->panel));
      if (Form* form = top->form) {
        if (form->GetWindow()) form->GetWindow()->SetFocus();
        form->OnFormActivated();
        form->FocusControl(form->GetFocusedControl());
      }
    }
    CloseEmptyFrame(notebook);
  }
  window->panel->Hide();
  windows_.erase(window->panel->GetName());
  --count_;
  // The panel can outlive its record, above all when deletion is deferred, so the link is cut
  // before the delete below.
  window->panel->ForgetRecord();
  if (defer) {
    QueueWindowDeletion(window->panel);
  } else {
    window->panel->Destroy();
  }
  delete window;
  if (count_ == 0) {
    Hide();
    // An empty region takes no room. One that was 200 wide goes to 0 with 200 saved, and
    // ExpandRegion can bring that back.
    manager_->CollapseRegion(name_, 0);
  } else {
    Layout();
  }
  return true;
}

// A null notebook means all of them; a page of 0 or more names the one to keep in the given
// notebook. The first refusal stops the run, and windows closed before it stay closed.
bool Region::CloseWindows(wxAuiNotebook* notebook, int page) {
  std::vector<wxAuiNotebook*> notebooks;
  if (notebook) {
    notebooks.push_back(notebook);
  } else {
    // Gathered first because closing a floating notebook's last page erases its entry from the
    // map.
    for (const auto& entry : stacks_) notebooks.push_back(entry.first);
  }
  for (wxAuiNotebook* book : notebooks) {
    if (!stacks_.count(book)) continue;
    RegionWindow* kept = nullptr;
    if (notebook && page >= 0) {
      // Kept by record, not index, since indices shift as other pages close.
      kept = PageWindow(book, page);
      book->SetSelection(page);
      stacks_[book].Activate(page);
    }
    // A copy, because CloseWindow changes the stack during the loop.
    std::vector<RegionWindow*> order = stacks_[book].InActivationOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (*it == kept) continue;
      if (!CloseWindow(*it, false)) return false;
    }
  }
  return true;
}

void Region::CollapseWindow(RegionWindow* window) {
  if (!window) return;
  // A floating window has no extent to collapse, so the request docks it instead; ExpandWindow
  // does the same.
  if (window->floating) {
    DockWindow(window);
    return;
  }
  manager_->CollapseRegion(name_, kCollapsedExtent);
  // A collapsed side region is a narrow strip, so the header moves beside the body, where it fills
  // the strip. ExpandWindow puts it back on top.
  if (IsSide(orientation_)) SetBoxSizer(window, wxHORIZONTAL);
  window->panel->Layout();
}

void Region::ExpandWindow(RegionWindow* window) {
  if (!window) return;
  if (window->floating) {
    DockWindow(window);
    return;
  }
  manager_->ExpandRegion(name_);
  if (IsSide(orientation_)) SetBoxSizer(window, wxVERTICAL);
  window->panel->Layout();
}

// Moves the page into a new frame with its own notebook. Already floating windows and regions
// without tabs are left alone.
void Region::UndockWindow(RegionWindow* window) {
  if (!window || window->floating || mode_ != kRegionTabbed) return;
  RemovePage(window);
  // As a child of the manager the frame is destroyed along with it.
  auto* frame = new wxFrame(manager_, wxID_ANY, PageLabel(window), wxDefaultPosition, wxSize(400, 300),
                            wxDEFAULT_FRAME_STYLE, "frame");
  auto* notebook = new AuiNotebook(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(notebook, 1, wxEXPAND);
  frame->SetSizer(sizer);
  BindNotebook(notebook);
  frame->Bind(wxEVT_CLOSE_WINDOW, &Region::OnFrameClose, this);
  AddPage(notebook, window, true);
  window->floating = true;
  frame->Show();
}

void Region::DockWindow(RegionWindow* window) {
  if (!window || !window->floating) return;
  // Looked up before the removal, after which no notebook has the page.
  wxAuiNotebook* from = NotebookOf(window);
  RemovePage(window);
  AddPage(mainNotebook_, window, true);
  window->floating = false;
  // Comes last: by now the panel has a new parent, so it is not destroyed with the old frame. The
  // frame stays if it has other pages.
  CloseEmptyFrame(from);
}

void Region::MovePage(RegionWindow* window, wxAuiNotebook* to) {
  wxAuiNotebook* from = NotebookOf(window);
  if (!from || !to || from == to || !stacks_.count(to)) return;
  RemovePage(window);
  AddPage(to, window, true);
  // Floating means being in any notebook but the main one.
  window->floating = to != mainNotebook_;
  CloseEmptyFrame(from);
}

// Stores the tab the menu was opened on for OnMenuCommand, and words one item as Dock or Undock to
// match its state.
void Region::SetMenuTarget(wxAuiNotebook* notebook, int page) {
  menuNotebook_ = notebook;
  menuPage_ = page;
  RegionWindow* window = PageWindow(notebook, page);
  menu_->SetLabel(kRegionUndock, window && window->floating ? " Dock" : " Undock");
}

// ---- Region events ----------------------------------------------------------------------------

void Region::OnRegionEvent(RegionEvent& event) {
  RegionWindow* window = FindWindow(event.GetName());
  if (!window) return;
  if (event.GetEventType() == EVT_REGION_CLOSE()) {
    util::SafeYield();
    // Looked up again by name, since the window may have been closed during the yield; CloseWindow
    // accepts the null that would give.
    CloseWindow(FindWindow(event.GetName()), false);
  } else if (event.GetEventType() == EVT_REGION_COLLAPSE()) {
    CollapseWindow(window);
  } else {
    ExpandWindow(window);
  }
}

void Region::OnPageClose(wxAuiNotebookEvent& event) {
  auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  CloseWindow(PageWindow(notebook, event.GetSelection()), false);
  // Vetoed whatever the outcome: the region has either removed the page itself or kept it, and the
  // notebook must not delete it as well.
  event.Veto();
}

void Region::OnPageChanged(wxAuiNotebookEvent& event) {
  event.Skip();
  auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  // Changes made by the region's guarded code are skipped, as that code updates the stack and
  // calls the forms itself.
  if (changingPages_ || !notebook || !stacks_.count(notebook)) return;
  StackSet<RegionWindow*>& stack = stacks_[notebook];
  RegionWindow* previous = stack.Top();
  stack.Activate(event.GetSelection());
  PageActivated(notebook, previous, stack.Top());
}

void Region::OnTabRightUp(wxAuiNotebookEvent& event) {
  auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  SetMenuTarget(notebook, event.GetSelection());
  PopupMenu(menu_, ScreenToClient(wxGetMousePosition()));
}

void Region::OnAllowDrop(wxAuiNotebookEvent& event) {
  auto* source = dynamic_cast<wxAuiNotebook*>(event.GetDragSource());
  // Tabs may move between this region's own notebooks only; a page from another region has its
  // record there.
  if (source && stacks_.count(source)) event.Allow();
}

void Region::OnDragDone(wxAuiNotebookEvent& event) {
  event.Skip();
  // The notebooks moved the page themselves: bring the stacks up to date.
  std::vector<RegionWindow*> moved;
  // Finds windows whose page has left the notebook that their stack belongs to. They are collected
  // first, as the next loop alters the stacks.
  for (auto& entry : stacks_) {
    for (RegionWindow* window : entry.second.InActivationOrder()) {
      if (entry.first->GetPageIndex(window->panel) == wxNOT_FOUND) moved.push_back(window);
    }
  }
  for (RegionWindow* window : moved) {
    for (auto& entry : stacks_) {
      StackSet<RegionWindow*>& stack = entry.second;
      const int position = stack.PositionOf(window);
      if (position < 0 || entry.first->GetPageIndex(window->panel) != wxNOT_FOUND) continue;
      stack.Activate(position);
      stack.Pop();
    }
    wxAuiNotebook* to = NotebookOf(window);
    if (!to) continue;
    // The tab may have been dropped between others, so its real index is used, not the last one.
    stacks_[to].Push(window, to->GetPageIndex(window->panel));
    window->floating = to != mainNotebook_;
  }
  // Collected first because CloseEmptyFrame erases from the map being walked.
  std::vector<wxAuiNotebook*> empty;
  for (const auto& entry : stacks_) {
    if (entry.first != mainNotebook_ && entry.first->GetPageCount() == 0) empty.push_back(entry.first);
  }
  for (wxAuiNotebook* notebook : empty) CloseEmptyFrame(notebook);
}

void Region::OnMenuCommand(wxCommandEvent& event) {
  // Null if the remembered notebook or page has gone since the menu was opened.
  RegionWindow* window = PageWindow(menuNotebook_, menuPage_);
  switch (event.GetId()) {
    case kRegionCloseTab:
      CloseWindow(window, false);
      break;
    case kRegionCloseAll:
      CloseWindows(nullptr, -1);
      break;
    case kRegionCloseOthers:
      if (window) CloseWindows(menuNotebook_, menuPage_);
      break;
    case kRegionUndock:
      if (window && window->floating) {
        DockWindow(window);
      } else {
        UndockWindow(window);
      }
      break;
    case kRegionDockAll: {
      // Docking selects each page it brings in, so the earlier selection is kept and restored.
      // Docked pages are appended, so the index still fits: with page 1 of three selected, two
      // arrivals take 3 and 4.
      const int selection = mainNotebook_ ? mainNotebook_->GetSelection() : wxNOT_FOUND;
      std::vector<RegionWindow*> floating;
      for (const auto& entry : stacks_) {
        if (entry.first == mainNotebook_) continue;
        for (RegionWindow* each : entry.second.InPositionOrder()) floating.push_back(each);
      }
      for (RegionWindow* each : floating) DockWindow(each);
      if (selection != wxNOT_FOUND) mainNotebook_->SetSelection(selection);
      break;
    }
    case kRegionSnapshot:
      // Only the page on show can be read from the screen.
      if (window) menuNotebook_->SetSelection(menuPage_);
      if (window) window->SaveSnapshot();
      break;
    default:
      event.Skip();
  }
}

void Region::OnFrameClose(wxCloseEvent& event) {
  auto* frame = dynamic_cast<wxWindow*>(event.GetEventObject());
  wxAuiNotebook* notebook = nullptr;
  for (const auto& entry : stacks_) {
    if (entry.first->GetParent() == frame) notebook = entry.first;
  }
  // Asks the frame's windows to close. A refusal keeps the frame open only if the event can be
  // vetoed.
  if (notebook && notebook->GetPageCount() > 0 && !CloseWindows(notebook, -1) && event.CanVeto()) {
    event.Veto();
    return;
  }
  // Closing the last page may have erased the entry already; erasing a missing key does nothing.
  if (notebook) stacks_.erase(notebook);
  event.Skip();
}

// ---- Manager ----------------------------------------------------------------------------------

Manager::Manager(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, size) {
  main_ = new wxPanel(this);
  // This id range sets the limit of 100 regions in AddRegion.
  Bind(wxEVT_SASH_DRAGGED, &Manager::OnSashDrag, this, 1, 100);
  Bind(wxEVT_SIZE, &Manager::OnSizeEvent, this);
  Bind(wxEVT_MOVE, &Manager::OnMoveEvent, this);
}

Manager::~Manager() = default;

Region* Manager::AddRegion(const wxString& name, int orientation, int extent, int mode) {
  // Ids count from 1, so the hundredth region gets 100 and a further one is refused with null, as
  // is a name already used.
  const int id = static_cast<int>(bySash_.size()) + 1;
  if (regions_.count(name) || id > 100) return nullptr;
  auto* sash = new wxSashLayoutWindow(this, id);
  const bool side = IsSide(orientation);
  sash->SetOrientation(side ? wxLAYOUT_VERTICAL : wxLAYOUT_HORIZONTAL);
  const wxLayoutAlignment alignments[] = {wxLAYOUT_TOP, wxLAYOUT_LEFT, wxLAYOUT_RIGHT, wxLAYOUT_BOTTOM};
  const wxSashEdgePosition edges[] = {wxSASH_BOTTOM, wxSASH_RIGHT, wxSASH_LEFT, wxSASH_TOP};
  // Both tables run top, left, right, bottom, and the orientation indexes them counting from 1. A
  // value outside the range falls back to left. The sash lies on the edge facing the main panel.
  const int index = orientation >= kRegionTop && orientation <= kRegionBottom ? orientation - 1 : 1;
  sash->SetAlignment(alignments[index]);
  sash->SetSashVisible(edges[index], true);
  RegionRecord& record = regions_[name];
  record.sash = sash;
  record.orientation = orientation;
  record.region = new Region(this, sash, name, orientation, mode);
  // Points into the region map, so a record must stay where it is while the sash can still send
  // drag events.
  bySash_[id] = &record;
  SetExtent(record, extent);
  LayoutRegions();
  return record.region;
}

Region* Manager::FindRegion(const wxString& name) const {
  const auto found = regions_.find(name);
  return found == regions_.end() ? nullptr : found->second.region;
}

void Manager::SetExtent(RegionRecord& record, int extent) {
  record.extent = extent;
  // A region collapsed to nothing takes no room at all.
  record.sash->Show(extent > 0);
  // The layout uses the size across the region and stretches the other to the frame. An extent of
  // 200 gives 200 by 2000 at a side and 2000 by 200 at the top.
  record.sash->SetDefaultSize(IsSide(record.orientation) ? wxSize(extent, 2000) : wxSize(2000, extent));
}

int Manager::GetRegionExtent(const wxString& name) const {
  const auto found = regions_.find(name);
  // An unknown name gives -1, distinct from 0 for a region collapsed to nothing.
  if (found == regions_.end()) return -1;
  return found->second.extent;
}

int Manager::GetSavedExtent(const wxString& name) const {
  const auto found = regions_.find(name);
  return found == regions_.end() ? -1 : found->second.saved;
}

bool Manager::ExpandRegion(const wxString& name) {
  const auto found = regions_.find(name);
  // A saved extent of 0 means the region is not collapsed, so there is nothing to restore.
  if (found == regions_.end() || found->second.saved == 0) return false;
  RegionRecord& record = found->second;
  SetExtent(record, record.saved);
  record.saved = 0;
  LayoutRegions();
  return true;
}

bool Manager::CollapseRegion(const wxString& name, int extent) {
  const auto found = regions_.find(name);
  if (found == regions_.end()) return false;
  RegionRecord& record = found->second;
  record.saved = GetRegionExtent(name);
  SetExtent(record, extent);
  LayoutRegions();
  return true;
}

void Manager::LayoutRegions() {
  wxLayoutAlgorithm layout;
  // Shown sash windows take their strips in order of creation, and the main panel gets what
  // remains.
  layout.LayoutFrame(this, main_);
  Refresh();
}

void Manager::SaveSnapshot(wxWindow*, const wxBitmap& bitmap) {
  // Saving needs the JPEG handler, which is registered on first use. Each snapshot overwrites the
  // same file in the working directory.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  bitmap.ConvertToImage().SaveFile("dump.jpg", wxBITMAP_TYPE_JPEG);
}

void Manager::OnSashDrag(wxSashEvent& event) {
  const auto found = bySash_.find(event.GetId());
  if (found == bySash_.end() || event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  RegionRecord& record = *found->second;
  // A collapsed region ignores drags, so its strip keeps its size and the saved extent still
  // applies.
  if (record.saved != 0) return;
  const wxRect rect = event.GetDragRect();
  SetExtent(record, IsSide(record.orientation) ? rect.width : rect.height);
  LayoutRegions();
}

void Manager::OnSizeEvent(wxSizeEvent& event) {
  LayoutRegions();
  wxIdleEvent idle;
  // Idle handlers run at once instead of waiting for the event queue to empty, so they keep up
  // while the frame is being resized.
  SendIdleEvents(idle);
  event.Skip();
}

void Manager::OnMoveEvent(wxMoveEvent& event) {
  wxIdleEvent idle;
  SendIdleEvents(idle);
  event.Skip();
}

}  // namespace gui
