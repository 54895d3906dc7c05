/*
 * Maps control names to registered libraries and builds items bound to them. Libraries must be
 * registered before the objects naming them are read, as an unknown name is refused. The handler
 * owns the libraries, and they live until it is destroyed.
 */
#include "gui/loader/items/control_lib_item.h"

#include <set>

namespace gui {

// Made on first use and kept. The flag, not the pointer, records the attempt, so a null result is
// not retried.
GuiControl* ControlHandler::GetItem() {
  if (!itemMade_) {
    item_.reset(CreateItem());
    itemMade_ = true;
  }
  return item_.get();
}

GuiControlControlLibHandler::~GuiControlControlLibHandler() {
  // One library may be registered under several names; the set makes sure it is deleted once.
  std::set<ControlHandler*> distinct;
  for (const auto& entry : libraries_) distinct.insert(entry.second);
  for (ControlHandler* library : distinct) delete library;
}

bool GuiControlControlLibHandler::RegisterLibrary(const wxString& name, ControlHandler* library) {
  if (!library) return false;
  // A name already taken keeps its first library, and false tells the caller this one was not
  // stored.
  return libraries_.emplace(name, library).second;
}

void GuiControlControlLibHandler::GetClassNames(wxArrayString& names) const { names.push_back("ControlLib"); }

GuiItem* GuiControlControlLibHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  // An object without properties names its library by its class text.
  const wxString control = properties.empty() ? classText : GetTextProperty(properties, "control");
  // Only the part before the first bar is looked up: "abc|x" finds "abc", while the item keeps the
  // full text.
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

}  // namespace gui
