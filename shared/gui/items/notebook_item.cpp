/*
 * Builds a notebook from nested items and treats the selected page as its value. The notebook item
 * creates the window and then runs its children against it; a page item has no window of its own
 * but adds its children's windows to the notebook directly, so the pages exist only once that loop
 * has run. SetProperty selects by index or window name through SelectNotebookPage, which checks
 * the index and updates the one the Notebook records.
 */
#include "gui/items/notebook_item.h"

#include <wx/bookctrl.h>
#include <wx/settings.h>

#include "gui/controls/notebook.h"
#include "gui/items/window_helpers.h"
#include "util/c_number.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"

namespace gui {

void GuiControlNotebookHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("wxNotebook");
  names.push_back("wxFoldbar");
}

GuiItem* GuiControlNotebookHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes& children) {
  if (classText != "wxNotebook") return nullptr;
  auto* item = new GuiControlNotebook(name, parent);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

void GuiControlNotebookPageHandler::GetClassNames(wxArrayString& names) const { names.push_back("notebookpage"); }

GuiItem* GuiControlNotebookPageHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiControlNotebookPage(name, parent);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui

namespace gui {

namespace {

// The index of the first page whose window name is the text; -1 when none.
int PageNamed(const wxBookCtrlBase* book, const wxString& name) {
  for (size_t page = 0; page < book->GetPageCount(); ++page) {
    if (book->GetPage(page)->GetName() == name) return static_cast<int>(page);
  }
  return -1;
}

wxString SelectedPageName(const wxBookCtrlBase* book) {
  const int selection = book->GetSelection();
  return selection == wxNOT_FOUND ? wxString() : book->GetPage(selection)->GetName();
}

}  // namespace

void SelectNotebookPage(wxWindow* window, int index, const wxString& itemName) {
  auto* book = dynamic_cast<wxBookCtrlBase*>(window);
  if (!book) return;
  if (index < 0 || static_cast<size_t>(index) >= book->GetPageCount()) {
    // The temporary wide string lives until the full call ends, so the pointer for %ls stays valid
    // inside CFormat.
    util::DebugOutput(util::CFormat(L"Notebook '%ls': no page %d", itemName.ToStdWstring().c_str(), index));
    return;
  }
  book->SetSelection(index);
  // The index asked for, also when a page-change handler refused it.
  if (auto* notebook = dynamic_cast<Notebook*>(book)) notebook->SetCurrentPageIndex(index);
}

wxObject* GuiControlNotebook::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                           CustomControlFactory factory) {
  auto* notebook = new Notebook(parent, id_, GetPosition(), GetSize(), GetStyle(), "notebook");
  // The results go unused: a page item returns null after adding its pages itself.
  for (GuiItem* child : children_) child->CreateWindow(notebook, nullptr, nullptr, form, factory);
  return notebook;
}

bool GuiControlNotebook::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* book = dynamic_cast<wxBookCtrlBase*>(window);
  if (!book || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  const std::wstring wide = text.ToStdWstring();
  // Digits count as a zero-based index before names are tried, so "2" means the third page even if
  // a page is named "2". The answer is true even when no page matches.
  if (util::IsDigits(wide)) {
    SelectNotebookPage(book, util::StringToInt(wide), name_);
  } else if (const int page = PageNamed(book, text); page >= 0) {
    SelectNotebookPage(book, page, name_);
  }
  return true;
}

wxString GuiControlNotebook::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* book = dynamic_cast<wxBookCtrlBase*>(window);
  if (!book || (id != kPropValue && id != kPropShownValue)) return GuiControl::GetProperty(window, id, defaultText);
  if (id == kPropShownValue) return ShownValue(defaultText, SelectedPageName(book));
  // For id 0 the default text is a key, not a fallback: empty asks for the selected page, and a
  // name that no page has gives an empty caption.
  if (defaultText.empty()) return SelectedPageName(book);
  const int page = PageNamed(book, defaultText);
  return page >= 0 ? book->GetPageText(page) : wxString();
}

wxObject* GuiControlNotebookPage::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                               CustomControlFactory factory) {
  auto* book = dynamic_cast<wxBookCtrlBase*>(parent);
  // Two parents are checked: the window must be a book control to take pages, and the item above
  // must be a notebook.
  if (!book || !parent_ || parent_->GetKind() != kKindNotebook) return nullptr;
  for (GuiItem* child : children_) {
    // A sizer or a child without a window makes no page (a null page would crash the toolkit).
    auto* page = dynamic_cast<wxWindow*>(child->CreateWindow(book, nullptr, nullptr, form, factory));
    if (!page) continue;
    // Two child windows give two pages with the same caption; false adds each without asking for
    // it to be selected.
    book->AddPage(page, GetLabel(), false);
    page->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  }
  return nullptr;
}

}  // namespace gui
