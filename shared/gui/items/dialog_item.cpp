#include "gui/items/dialog_item.h"

#include <wx/app.h>
#include <wx/dialog.h>

#include "gui/controls/popup_window.h"
#include "gui/items/window_helpers.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxDialog", kKindDialog}, {L"PopupWindow", kKindPopupWindow}};

// One pixel up and left of the centre of the reference window: the parent, else the
// application's top window, else nothing moves.
void CentreOnReference(wxWindow* dialog, wxWindow* parent) {
  wxWindow* reference = parent ? parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // Without a top window of its own the application answers its first top-level window,
  // which may be the dialog itself.
  if (!reference || reference == dialog) return;
  const wxPoint origin = reference->ClientToScreen(wxPoint(0, 0));
  const wxSize outer = reference->GetSize(), size = dialog->GetSize();
  dialog->Move(origin.x + (outer.x - size.x) / 2 - 1, origin.y + (outer.y - size.y) / 2 - 1);
}

}  // namespace

wxObject* GuiContainerDialog::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                           CustomControlFactory factory) {
  wxDialog* dialog = nullptr;
  if (kind_ == kKindDialog) {
    dialog = new wxDialog(parent, id_, GetTitle(), GetPosition(), GetSize(), GetStyle(), "dialog");
  } else if (kind_ == kKindPopupWindow) {
    dialog = new PopupWindow(parent, id_, GetTitle(), GetPosition(), GetSize(), GetStyle() | wxBORDER_NONE);
  } else {
    return nullptr;
  }
  CreateChildWindows(dialog, nullptr, form, factory);
  FitToSizer(dialog);
  const wxSize size = GetSize();
  if (size != wxDefaultSize) {
    dialog->SetSizeHints(size.x, size.y);
    ResizeKeepingPosition(dialog, size);
  }
  CentreOnReference(dialog, parent);
  return dialog;
}

void GuiContainerDialogHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiContainerDialogHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes& children) {
  const wxString className = classText.BeforeFirst('#');
  auto* item = new GuiContainerDialog(FindClassKind(kClasses, className, kKindDialog), name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
