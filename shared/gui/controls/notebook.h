// The framework's notebook: the focus passes on to the first control of the current page, PageUp
// and PageDown turn pages (an inner notebook at its end lets an outer one turn), a tab shows its
// page's tooltip, and a page removed earlier comes back at its place among the others.
#pragma once

#include <vector>

#include <wx/notebook.h>

namespace gui {

class Notebook : public wxNotebook {
 public:
  Notebook(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "notebook");
  ~Notebook() override;

  // The page a change is about to select (set before the change; forms set it after one too).
  int GetCurrentPageIndex() const { return currentPageIndex_; }
  void SetCurrentPageIndex(int index) { currentPageIndex_ = index; }

  // A new page goes last; a page added before goes back right after the nearest earlier page of
  // its first addition that is still a page (first when none is).
  bool AddPage(wxWindow* page, const wxString& text, bool select = false, int imageId = NO_IMAGE) override;
  // Not recorded in the page order. RemovePage is wx's own: the page stays in the page order, so
  // AddPage puts it back at its place.
  bool InsertPage(size_t index, wxWindow* page, const wxString& text, bool select = false,
                  int imageId = NO_IMAGE) override;
  // A deleted page leaves the page order: added again, it counts as new.
  bool DeletePage(size_t index) override;
  bool DeleteAllPages() override;

  // Every page added with AddPage, in the order of its first addition.
  const std::vector<wxWindow*>& GetPageOrder() const { return pageOrder_; }

  // The first leaf below the window, depth first, that takes the focus; a window with children
  // is never the answer itself. Null when there is none.
  static wxWindow* FindFirstFocusable(wxWindow* window);

 protected:
  // wxGTK switches the page even when a handler vetoes the change: a change made by code asks the
  // handlers first and switches only when they allow it.
  int DoSetSelection(size_t page, int flags) override;

  virtual void OnSetFocus(wxFocusEvent& event);
  virtual void OnPageChanging(wxBookCtrlEvent& event);
  virtual void OnKeyDown(wxKeyEvent& event);
  virtual void OnMotion(wxMouseEvent& event);
  virtual void OnNavigationKey(wxNavigationKeyEvent& event);

 private:
  int currentPageIndex_ = 0;
  std::vector<wxWindow*> pageOrder_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
