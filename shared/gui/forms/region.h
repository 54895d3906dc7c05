// The docking layout: a manager frame divided into named regions along its edges, each showing
// region windows (a header and a body holding one form's window), stacked one under another or
// as tabs of notebooks that can be undocked into floating frames and docked back.
#pragma once

#include <map>

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/forms/stack_set.h"

class wxMenu;
class wxSashEvent;
class wxSashLayoutWindow;

namespace gui {

class Form;
class Manager;
class Region;
class RegionPanel;

// Edges of the manager; 2 and 3 are the sides, where a collapsed window's header stands beside
// its body.
enum RegionOrientation { kRegionTop = 1, kRegionLeft = 2, kRegionRight = 3, kRegionBottom = 4 };
enum RegionMode { kRegionStacked = 1, kRegionTabbed = 2 };
// Commands of the region's tab menu and of a region panel's menu.
enum RegionCommand {
  kRegionCloseTab = 100,
  kRegionCloseAll = 101,
  kRegionCloseOthers = 102,
  kRegionUndock = 105,
  kRegionDockAll = 108,
  kRegionSnapshot = 110,
  kPanelClose = 4801,
  kPanelBusy = 4804,
  kPanelCommand = 4805,
};
// A collapsed region keeps this much of its edge for the header.
constexpr int kCollapsedExtent = 24;

class RegionEvent : public wxCommandEvent {
 public:
  explicit RegionEvent(wxEventType type = wxEVT_NULL, const wxString& name = wxString());
  wxEvent* Clone() const override;
  const wxString& GetName() const { return name_; }

 private:
  wxString name_;
  wxDECLARE_DYNAMIC_CLASS(RegionEvent);
};

const wxEventTypeTag<RegionEvent>& EVT_REGION_CLOSE();
const wxEventTypeTag<RegionEvent>& EVT_REGION_COLLAPSE();
const wxEventTypeTag<RegionEvent>& EVT_REGION_EXPAND();

// One region window; the region owns it until the window is closed.
struct RegionWindow {
  Region* region = nullptr;
  RegionPanel* panel = nullptr;
  wxWindow* header = nullptr;
  wxWindow* body = nullptr;
  bool floating = false;
  Form* form = nullptr;

  // Renders the window's client area and hands it to the manager.
  void SaveSnapshot();
};

class AuiNotebook : public wxAuiNotebook {
 public:
  explicit AuiNotebook(wxWindow* parent);
};

// The panel of one region window: a header strip above (or beside) the body.
class RegionPanel : public wxPanel {
 public:
  RegionPanel(wxWindow* parent, RegionWindow* record, const wxString& name, const wxString& caption);
  ~RegionPanel() override;

  RegionWindow* GetRecord() const { return record_; }
  void ForgetRecord() { record_ = nullptr; }
  Form* GetForm() const { return form_; }
  void SetForm(Form* form) { form_ = form; }

 private:
  void OnHeaderRightUp(wxMouseEvent& event);
  void OnCommand(wxCommandEvent& event);

  RegionWindow* record_;
  Form* form_ = nullptr;
};

class Region : public wxPanel {
 public:
  Region(Manager* manager, wxWindow* parent, const wxString& name, int orientation, int mode);
  ~Region() override;

  // Shows the form in a new region window of that name (the form is loaded and its window moved
  // into the window's body): a new tab of the main notebook, or the next window of the stack.
  // Null when the name is taken or the form has no window.
  RegionWindow* PlaceForm(Form* form, const wxString& windowName, const wxString& caption);

  // Asks every form of the window; closes it when none refuses. Deferred: deleted at the next
  // idle pass.
  bool CloseWindow(RegionWindow* window, bool defer);
  void CollapseWindow(RegionWindow* window);
  void ExpandWindow(RegionWindow* window);
  // The windows of one notebook (every notebook when none), from the current one down; with a
  // page, that page becomes current and stays open. False at the first refusal.
  bool CloseWindows(wxAuiNotebook* notebook, int page);
  RegionWindow* FindWindow(const wxString& windowName) const;

  void UndockWindow(RegionWindow* window);
  void DockWindow(RegionWindow* window);
  // Remembers the tab a menu is opened for and names the dock command after it.
  void SetMenuTarget(wxAuiNotebook* notebook, int page);
  // Moves a page to the end of another notebook of the region, as a tab drag does.
  void MovePage(RegionWindow* window, wxAuiNotebook* to);

  Manager* GetManager() const { return manager_; }
  const wxString& GetRegionName() const { return name_; }
  int GetOrientation() const { return orientation_; }
  int GetMode() const { return mode_; }
  AuiNotebook* GetMainNotebook() const { return mainNotebook_; }
  wxMenu* GetMenu() const { return menu_; }
  int GetWindowCount() const { return count_; }
  // The notebook whose page the window is; null when stacked.
  wxAuiNotebook* NotebookOf(const RegionWindow* window) const;
  const StackSet<RegionWindow*>* StackOf(wxAuiNotebook* notebook) const;

 private:
  void BindNotebook(wxAuiNotebook* notebook);
  RegionWindow* PageWindow(wxAuiNotebook* notebook, int page) const;
  // Takes the window's page out of its notebook and stack.
  void RemovePage(RegionWindow* window);
  void AddPage(wxAuiNotebook* notebook, RegionWindow* window, bool select);
  // The notebook's label from the new page; the forms told which one stopped and which became current.
  void PageActivated(wxAuiNotebook* notebook, RegionWindow* previous, RegionWindow* current);
  void CloseEmptyFrame(wxAuiNotebook* notebook);
  static wxString PageLabel(RegionWindow* window);
  void OnRegionEvent(RegionEvent& event);
  void OnPageClose(wxAuiNotebookEvent& event);
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnTabRightUp(wxAuiNotebookEvent& event);
  void OnAllowDrop(wxAuiNotebookEvent& event);
  void OnDragDone(wxAuiNotebookEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  void OnFrameClose(wxCloseEvent& event);

  Manager* manager_;
  wxString name_;
  int mode_;
  int orientation_;
  std::map<wxString, RegionWindow*> windows_;
  std::map<wxAuiNotebook*, StackSet<RegionWindow*>> stacks_;
  AuiNotebook* mainNotebook_ = nullptr;
  wxMenu* menu_;
  wxAuiNotebook* menuNotebook_ = nullptr;
  int menuPage_ = -1;
  int count_ = 0;
  bool changingPages_ = false;
};

class Manager : public wxFrame {
 public:
  Manager(wxWindow* parent, const wxString& title, const wxSize& size = wxDefaultSize);
  ~Manager() override;

  // A region along an edge, with its sash window (ids 1 to 100) and extent in pixels.
  Region* AddRegion(const wxString& name, int orientation, int extent, int mode);
  Region* FindRegion(const wxString& name) const;
  // Back to the saved extent; false when the region is not collapsed.
  bool ExpandRegion(const wxString& name);
  // Saves the current extent and takes the new one.
  bool CollapseRegion(const wxString& name, int extent);
  // The region's current width (sides) or height (top and bottom); -1 for an unknown name.
  int GetRegionExtent(const wxString& name) const;
  int GetSavedExtent(const wxString& name) const;
  wxWindow* GetMainWindow() const { return main_; }
  void LayoutRegions();

  // Saves the bitmap as "dump.jpg" in the working directory.
  virtual void SaveSnapshot(wxWindow* window, const wxBitmap& bitmap);

 private:
  struct RegionRecord {
    wxSashLayoutWindow* sash = nullptr;
    int saved = 0;
    int extent = 0;
    Region* region = nullptr;
    int orientation = kRegionLeft;
  };
  void SetExtent(RegionRecord& record, int extent);
  void OnSashDrag(wxSashEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnMoveEvent(wxMoveEvent& event);

  std::map<wxString, RegionRecord> regions_;
  std::map<int, RegionRecord*> bySash_;
  wxWindow* main_;
};

}  // namespace gui
