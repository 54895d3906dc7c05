/*
 * Embeds an object from a resource file in place of a SubPanel node. The handler finds the file,
 * fetches the object through GetResourceItem and appends it as the single child, either shared or
 * as an adjusted copy. CreateWindow then lets that child make the window and returns it as its own
 * result.
 */
#include "gui/items/sub_panel_item.h"

#include <wx/window.h>

#include "gui/items/panel_item.h"
#include "gui/loader/loader_cache.h"
#include "gui/loader/style_names.h"
#include "util/data_files.h"

namespace gui {

namespace {

const StyleName kStyles[] = {{L"DEFER_LOAD", kStyleDeferLoad}};

}  // namespace

wxObject* GuiContainerSubPanel::CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                                             CustomControlFactory factory) {
  // An item whose file or object was not found has no child and so makes no window.
  if (children_.size() != 1) return nullptr;
  GuiItem* embedded = children_.front();
  const wxString name = embedded->GetName();
  // The alias is set only while the window is made, then the old name is put back, because an
  // embedded object that is not a panel is shared with the cache.
  if (!panelAlias_.empty()) embedded->SetName(panelAlias_);
  wxObject* made = embedded->CreateWindow(parent, sizer, unused, form, factory);
  if (auto* window = dynamic_cast<wxWindow*>(made); window && hidden_) window->Hide();
  embedded->SetName(name);
  return made;
}

GuiContainerSubPanelHandler::GuiContainerSubPanelHandler() { AddStyleNames(kStyles); }

void GuiContainerSubPanelHandler::GetClassNames(wxArrayString& names) const { names.push_back("SubPanel"); }

GuiItem* GuiContainerSubPanelHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiContainerSubPanel(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  const wxString file = GetTextProperty(properties, "panel_file");
  // Without a file of its own, the object comes from the file the enclosing object was read from.
  item->SetPanelFile(file.empty() ? item->GetResourceFile()
                                  : wxString(util::FindInSearchPath(file.ToStdWstring(), L"panel")));
  item->SetPanelName(GetTextProperty(properties, "panel_name"));
  item->SetPanelAlias(GetTextProperty(properties, "panel_alias"));
  if (item->GetPanelFile().empty()) return item;

  GuiContainer* embedded = GetResourceItem(item->GetPanelFile(), item->GetPanelName());
  if (!embedded) return item;
  // A panel is changed on a copy, so the cached description stays as its file gives it; other
  // objects are embedded as written.
  if (!dynamic_cast<GuiContainerPanel*>(embedded)) {
    // The object is the cached one, so it is not handed over to this item, unlike the copy
    // appended at the end.
    item->AppendChild(embedded, false);
    return item;
  }
  // An alias also brings a new id, so the same panel embedded under two aliases does not share
  // one. The cast holds because embedded was found to be a GuiContainerPanel above.
  auto* copy = static_cast<GuiContainerPanel*>(item->GetPanelAlias().empty() ? embedded->Clone()
                                                                             : embedded->CloneWithNewId());
  copy->SetTitle(wxString());
  // The copy makes the window, so the style bit has to be on it and not just on this item.
  if (item->GetStyle() & kStyleDeferLoad) copy->SetStyle(copy->GetStyle() | kStyleDeferLoad);
  if (!item->GetPanelAlias().empty()) copy->SetName(item->GetPanelAlias());
  item->AppendChild(copy, true);
  return item;
}

}  // namespace gui
