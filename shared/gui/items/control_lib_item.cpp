/*
 * Connects resource objects to control libraries registered by name. CreateItem finds the library
 * and stores it in the item, CreateWindow packs the item's settings into a request, and the
 * library makes the window. Property calls on an ordinary library control go to the one item the
 * library keeps to describe its controls. A multi-value control instead answers through its
 * window's IMultiLib interface.
 */
#include "gui/items/control_lib_item.h"

#include <wx/window.h>

#include "gui/forms/form.h"
#include "gui/items/window_helpers.h"

#include <set>

namespace gui {

// The flag is separate from the pointer so that a null from CreateItem is remembered too and not
// asked for again. The library keeps ownership, so callers must not delete the result.
GuiControl* ControlHandler::GetItem() {
  if (!itemMade_) {
    item_.reset(CreateItem());
    itemMade_ = true;
  }
  return item_.get();
}

GuiControlControlLibHandler::~GuiControlControlLibHandler() {
  // A library registered under two names has two map entries but must be deleted once, so the set
  // first reduces the pointers to distinct ones. Items only borrow these pointers and must not use
  // them after this.
  std::set<ControlHandler*> distinct;
  for (const auto& entry : libraries_) distinct.insert(entry.second);
  for (ControlHandler* library : distinct) delete library;
}

bool GuiControlControlLibHandler::RegisterLibrary(const wxString& name, ControlHandler* library) {
  if (!library) return false;
  // A taken name keeps its first library. The refused one is not stored by this call, so the
  // handler does not come to own it through it.
  return libraries_.emplace(name, library).second;
}

void GuiControlControlLibHandler::GetClassNames(wxArrayString& names) const { names.push_back("ControlLib"); }

GuiItem* GuiControlControlLibHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  // An object without properties names its library by its class text.
  const wxString control = properties.empty() ? classText : GetTextProperty(properties, "control");
  // Only the part before the first bar is the lookup name: "grid|small" looks for "grid". The
  // whole text still goes into the item and from there to the library.
  const auto found = libraries_.find(control.BeforeFirst('|'));
  if (found == libraries_.end()) return nullptr;
  ControlHandler* library = found->second;
  const int kind = library->GetKind();
  GuiControlControlLib* item =
      kind == kKindMultiLib ? new GuiControlMultiLib(name, parent) : new GuiControlControlLib(kind, name, parent);
  ReadCommon(item, properties);
  item->SetLibrary(library);
  item->SetControl(control);
  item->SetValue(GetTextProperty(properties, "value"));
  item->SetDataSource(GetTextProperty(properties, "datasource"));
  return item;
}

wxObject* GuiControlControlLib::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                             CustomControlFactory factory) {
  if (!library_) return nullptr;
  ControlLibRequest request;
  request.control = control_;
  request.parent = parent;
  request.id = id_;
  request.size = GetSize();
  request.style = GetStyle();
  request.dataSource = dataSource_;
  request.form = form;
  request.factory = factory;
  wxWindow* window = library_->CreateControl(request);
  if (!window) return nullptr;
  // The interface is optional; a window without it has had the same text in the request.
  if (auto* control = dynamic_cast<IControlLib*>(window)) control->SetDataSource(dataSource_, 0);
  GuiControl* described = library_->GetItem();
  // The library's item goes first, which gives this item's own settings the last word.
  if (described && described->GetCategory() == kCategoryControl) described->ApplyCommonSettings(window);
  // Forms find controls by their resource name, so this item's settings apply in every case.
  ApplyCommonSettings(window);
  return window;
}

bool GuiControlControlLib::SetProperty(wxWindow* window, int id, const wxString& text) {
  // This item is shared by all the library's controls, so the window argument is what tells them
  // apart.
  GuiControl* described = library_ ? library_->GetItem() : nullptr;
  return described && described->SetProperty(window, id, text);
}

wxString GuiControlControlLib::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  GuiControl* described = library_ ? library_->GetItem() : nullptr;
  return described ? described->GetProperty(window, id, defaultText) : wxString();
}

bool GuiControlMultiLib::SetProperty(wxWindow* window, int id, const wxString& text) {
  // The hosted form decides what is enabled.
  if (id == kPropEnabled) return false;
  auto* values = dynamic_cast<IMultiLib*>(window);
  if (!values) return GuiControl::SetProperty(window, id, text);
  if (id == kPropValue) return values->SetValue(text, wxString());
  if (id == kPropReadOnly) {
    // Read-only is the hosted form's switch; a window without a form has nothing to switch.
    Form* hosted = values->GetForm();
    if (hosted) hosted->SetReadOnly(TextToBool(text));
    return hosted != nullptr;
  }
  if (id == kPropLibValue) {
    // "key|value"; without a bar the text is both.
    const int bar = text.Find('|');
    // The key comes first in the text but second in the call: "city|Oslo" has its bar at 4, giving
    // the value "Oslo" and the key "city". Only the first bar splits, so a value may contain more
    // of them.
    return bar == wxNOT_FOUND ? values->SetValue(text, text) : values->SetValue(text.Mid(bar + 1), text.Left(bar));
  }
  // Naming GuiControl skips the direct base on purpose of the call: the library's item is not
  // asked.
  return GuiControl::SetProperty(window, id, text);
}

wxString GuiControlMultiLib::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* values = dynamic_cast<IMultiLib*>(window);
  // When reading, defaultText is the key of the wanted value, for both ids.
  if (values && (id == kPropValue || id == kPropLibValue)) return values->GetValue(defaultText);
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
