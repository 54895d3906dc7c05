/*
 * Gives description items their shared behaviour: ownership of the child tree, process-wide window
 * ids, and the mapping of property ids and text values onto live wx windows. An item stores no
 * pointer to its window, so the caller passes the window into each property call. GuiControl takes
 * the label itself and hands the other ids down to GuiItem, which treats a window under a notebook
 * page item apart, because its label and visibility belong to the notebook.
 */
#include "gui/loader/gui_item.h"

#include <algorithm>

#include <wx/bookctrl.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "util/string_helpers.h"

namespace gui {

namespace {

int& WindowIdCounter() {
  static int counter = 5999;
  return counter;
}

bool ToBool(const wxString& text) { return util::StringToBool(text.ToStdWstring()); }
wxString FromBool(bool value) { return util::BoolToString(value); }

// The notebook whose page the window is, and the page's index; null when it is none.
wxBookCtrlBase* FindPage(wxWindow* window, int* index) {
  // The index is written only when there is a notebook, so callers preset it to wxNOT_FOUND. A
  // page taken out of the notebook is still its child window, which gives a non-null result with
  // index wxNOT_FOUND.
  auto* book = dynamic_cast<wxBookCtrlBase*>(window->GetParent());
  if (!book) return nullptr;
  *index = book->FindPage(window);
  return book;
}

}  // namespace

int NextWindowId() { return ++WindowIdCounter(); }

bool AssignHighlightColour(wxColour& colour) {
  static const wxColour highlight(170, 223, 255);
  colour = highlight;
  return true;
}

// ---- GuiItem ----------------------------------------------------------------------------------

GuiItem::GuiItem(int kind, const wxString& name, GuiItem* parent)
    : id_(NextWindowId()), name_(name), kind_(kind), parent_(parent) {}

// The children keep pointing at the original as their parent and are deleted by whoever owns them
// there, so the copy must not be used for its children after the original tree is gone. The parent
// is copied too, but its child list does not learn of the copy.
GuiItem::GuiItem(const GuiItem& other)
    : id_(other.id_),
      name_(other.name_),
      kind_(other.kind_),
      parent_(other.parent_),
      children_(other.children_),
      unowned_(other.children_.begin(), other.children_.end()),
      enabled_(other.enabled_),
      hidden_(other.hidden_),
      help_(other.help_),
      background_(other.background_),
      foreground_(other.foreground_),
      resourceFile_(other.resourceFile_) {}

// Deletes the owned part of the tree recursively; children marked in unowned_ are left to their
// owner.
GuiItem::~GuiItem() {
  for (GuiItem* child : children_) {
    if (!unowned_.count(child)) delete child;
  }
}

// Unlike SetProperty, this reports true for a null window and for ids it does not handle. It does
// not ask for a repaint.
bool GuiItem::SetColourProperty(wxWindow* window, int id, const wxColour& colour) {
  if (!window) return true;
  if (id == kPropBackground) window->SetBackgroundColour(colour);
  if (id == kPropForeground) window->SetForegroundColour(colour);
  return true;
}

bool GuiItem::SetPointerProperty(wxWindow*, int, void*) { return false; }
bool GuiItem::SetListProperty(wxWindow*, int, const wxArrayString&) { return false; }

bool GuiItem::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (!window) return false;
  // Decided by the kind of the parent item, not by the window's actual parent.
  const bool onPage = parent_ && parent_->GetKind() == kKindNotebookPage;
  switch (id) {
    case kPropLabel: {
      if (!onPage) return false;
      int index = wxNOT_FOUND;
      wxBookCtrlBase* book = FindPage(window, &index);
      return book && index != wxNOT_FOUND && book->SetPageText(index, text);
    }
    // A hidden page is removed from the notebook without being destroyed, and showing it appends
    // it as the last tab: with A, B, C, hiding and showing A gives B, C, A. Its tab text is then
    // the page item's label again, not a text set at run time.
    case kPropShown: {
      const bool show = ToBool(text);
      if (onPage) {
        int index = wxNOT_FOUND;
        wxBookCtrlBase* book = FindPage(window, &index);
        if (!book) return true;
        if (show && index == wxNOT_FOUND) {
          window->Show();
          const auto* page = dynamic_cast<const GuiControl*>(parent_);
          book->AddPage(window, page ? page->GetLabel() : wxString(), false);
          book->Refresh();
        } else if (!show && index != wxNOT_FOUND) {
          // Removing the selected first page would leave no selection behind it.
          if (index == 0 && book->GetSelection() == 0 && book->GetPageCount() > 1) book->SetSelection(1);
          window->Hide();
          // SetSelection can run page-change handlers, so the index is looked up again instead of
          // reused.
          book->RemovePage(book->FindPage(window));
        }
        return true;
      }
      window->Show(show);
      // The sizer has to lay out again so that neighbours take up or give back the window's space.
      // Only the directly containing sizer is laid out.
      if (wxSizer* sizer = window->GetContainingSizer()) {
        sizer->Show(window, show);
        sizer->Layout();
      }
      if (wxWindow* parent = window->GetParent()) parent->Refresh();
      return true;
    }
    case kPropEnabled:
      window->Enable(ToBool(text));
      return true;
    default:
      return false;
  }
}

wxString GuiItem::GetProperty(wxWindow* window, int id, const wxString&) {
  if (!window) return wxString();
  const bool onPage = parent_ && parent_->GetKind() == kKindNotebookPage;
  int index = wxNOT_FOUND;
  switch (id) {
    case kPropLabel: {
      if (!onPage) return wxString();
      wxBookCtrlBase* book = FindPage(window, &index);
      return book && index != wxNOT_FOUND ? book->GetPageText(index) : wxString();
    }
    case kPropShown:
      // For a page, shown means being in the notebook, not being the selected tab. FindPage must
      // stay on the left of the &&, as it fills the index that the right side tests.
      if (onPage) return FromBool(FindPage(window, &index) && index != wxNOT_FOUND);
      return FromBool(window->IsShown());
    case kPropEnabled:
      return FromBool(window->IsEnabled());
    // Answered as the opposite of enabled; SetProperty in this class has no matching case and
    // returns false for it.
    case kPropReadOnly:
      return FromBool(!window->IsEnabled());
    default:
      return wxString();
  }
}

// Defaults for items without a list: changes are refused and the list reads as empty.
bool GuiItem::AppendItem(wxWindow*, const wxString&, int) { return false; }
bool GuiItem::AppendItems(wxWindow*, const wxArrayString&) { return false; }
wxArrayString GuiItem::GetItems(wxWindow*) { return wxArrayString(); }
bool GuiItem::ClearItems(wxWindow*) { return false; }
bool GuiItem::DeleteItems(wxWindow*, const wxArrayString&) { return false; }
void GuiItem::RestoreChild(wxWindow*) {}
void GuiItem::ForgetChild(wxWindow*) {}
GuiItem* GuiItem::Clone() const { return nullptr; }

// A clone keeps the original's id through the copy constructor, so a second set of windows from
// the same description needs this step. The caller owns the result.
GuiItem* GuiItem::CloneWithNewId() const {
  GuiItem* copy = Clone();
  if (copy) copy->id_ = NextWindowId();
  return copy;
}

// The limit of GetMaxChildren is not checked here. An owned child must be added only once, since
// the destructor deletes once per entry in children_.
bool GuiItem::AppendChild(GuiItem* child, bool owned) {
  if (!child) return false;
  children_.push_back(child);
  if (owned) {
    child->parent_ = this;
  } else {
    unowned_.insert(child);
  }
  return true;
}

// Children appended later with owned set are still deleted by this item.
void GuiItem::DisownChildren() { unowned_.insert(children_.begin(), children_.end()); }

bool GuiItem::OwnsChild(const GuiItem* child) const {
  return std::find(children_.begin(), children_.end(), child) != children_.end() &&
         !unowned_.count(const_cast<GuiItem*>(child));
}

// Follows parent_, so a shared child climbs to the root of the tree it came from, not to the item
// sharing it.
GuiItem* GuiItem::GetRoot() {
  GuiItem* item = this;
  while (item->parent_) item = item->parent_;
  return item;
}

const wxString& GuiItem::GetResourceFile() { return GetRoot()->resourceFile_; }

void GuiItem::CollectItems(std::vector<GuiItem*>& items) {
  items.push_back(this);
  for (GuiItem* child : children_) child->CollectItems(items);
}

// ---- GuiContainer -----------------------------------------------------------------------------

wxObject* GuiContainer::CreateWindow(wxWindow*, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  return nullptr;
}

void GuiContainer::CreateChildWindows(wxWindow* window, wxSizer* sizer, OwningForm* form,
                                      CustomControlFactory factory) {
  for (GuiItem* child : children_) child->CreateWindow(window, sizer, nullptr, form, factory);
}

// ---- GuiControl -------------------------------------------------------------------------------

wxObject* GuiControl::CreateWindow(wxWindow*, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  return nullptr;
}

bool GuiControl::SetProperty(wxWindow* window, int id, const wxString& text) {
  // The label is caught before GuiItem sees it, so on a notebook page it changes the control's own
  // label and not the tab text.
  if (id != kPropLabel) return GuiItem::SetProperty(window, id, text);
  if (!window) return false;
  wxString label = text;
  // wx reads a single "&" as a mnemonic marker: "Save & Exit" is stored as "Save && Exit", and
  // GetProperty halves the pairs again.
  label.Replace("&", "&&");
  window->SetLabel(label);
  return true;
}

wxString GuiControl::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (id != kPropLabel) return GuiItem::GetProperty(window, id, defaultText);
  if (!window) return wxString();
  wxString label = window->GetLabel();
  label.Replace("&&", "&");
  return label;
}

void GuiControl::SetHelp(const wxString& help) {
  const std::wstring text = help.ToStdWstring();
  help_ = util::IsDigits(text) ? wxString(util::IntToString(util::StringToInt(text))) : help;
}

void GuiControl::ApplyCommonSettings(wxWindow* window) const {
  if (!window) return;
  if (!tooltip_.empty()) window->SetToolTip(tooltip_);
  window->SetName(name_);
  // The context help is the number of the nearest ancestor that has one, then the control's own.
  for (const GuiItem* item = parent_; item; item = item->GetParent()) {
    const std::wstring help = item->GetHelp().ToStdWstring();
    if (!util::IsDigits(help)) continue;
    // The two parts are joined as text, not added: an ancestor's "012" and an own help of "34"
    // give "1234". Without a numeric ancestor no help text is set, even if the control has its
    // own.
    window->SetHelpText(wxString(util::IntToString(util::StringToInt(help))) + help_);
    break;
  }
  window->Enable(enabled_);
  if (hidden_) window->Hide();
}

// ---- GuiSizer ---------------------------------------------------------------------------------

wxObject* GuiSizer::CreateWindow(wxWindow*, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  return nullptr;
}

}  // namespace gui
