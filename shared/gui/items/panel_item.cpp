/*
 * Turns panel descriptions into items and items into windows. The handler reads the class text,
 * properties and child nodes, and CreateWindow later makes the panel. With the defer bit set it
 * only records the form and factory in deferred_, and RestoreChild uses that record to build the
 * children. ForgetChild drops the record without building anything.
 */
#include "gui/items/panel_item.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "gui/controls/panel.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"

namespace gui {

wxObject* GuiContainerPanel::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                          CustomControlFactory factory) {
  // Matches capitals only. A match replaces the item's own style entirely, yet the defer bit is
  // still read from GetStyle() below.
  const bool toolbar = name_.Contains("TOOLBAR");
  // GTK ignores a border style changed after creation, so a tool strip gets its style up front.
  const long style = toolbar ? wxBORDER_SIMPLE | wxTAB_TRAVERSAL : GetStyle() | wxCLIP_CHILDREN;
  auto* panel = new Panel;
  panel->Create(parent, id_, GetPosition(), GetSize(), style, name_);
  ShowUnlessTitled(panel, panelHidden_, GetTitle());
  if (GetWindowColour().IsOk()) panel->SetBackgroundColour(GetWindowColour());
  // Set after the item's own colour, so a tool strip ends up with the system colour even if the
  // item has one.
  if (toolbar) panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  if (GetStyle() & kStyleDeferLoad) {
    // Entries of windows that have gone without being forgotten go first.
    std::erase_if(deferred_, [](const auto& entry) { return !entry.second.window; });
    // emplace leaves an existing key alone, so a stale entry for a reused address has to be gone
    // before this.
    deferred_.emplace(panel, Deferred{form, factory, panel});
  } else {
    CreateChildWindows(panel, nullptr, form, factory);
  }
  if (wxSizer* sizer = panel->GetSizer()) {
    if (toolbar) sizer->AddSpacer(4);
    FitToSizer(panel);
  }
  return panel;
}

// The address alone is not enough: the weak reference turns null when its window is destroyed, so
// a new window at that address does not match.
bool GuiContainerPanel::IsDeferred(wxWindow* window) const {
  const auto found = deferred_.find(window);
  return found != deferred_.end() && found->second.window == window;
}

void GuiContainerPanel::RestoreChild(wxWindow* window) {
  if (!IsDeferred(window)) return;
  // Copied because the erase destroys the entry. Erasing before the children are made means a
  // repeated call during their creation finds nothing to do.
  const Deferred deferred = deferred_[window];
  deferred_.erase(window);
  CreateChildWindows(window, nullptr, deferred.form, deferred.factory);
  FitToSizer(window);
}

void GuiContainerPanel::ForgetChild(wxWindow* window) { deferred_.erase(window); }

void GuiContainerPanelHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxPanel"); }

GuiItem* GuiContainerPanelHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerPanel(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  item->SetPanelHidden(GetIntProperty(properties, "hidden", 0) != 0);
  if (HasProperty(properties, "bg")) item->SetWindowColour(ReadColour(GetTextProperty(properties, "bg")));
  // A top-level panel is titled by its name, so it starts hidden until its owner shows it.
  if (!parent) item->SetTitle(name);
  return item;
}

}  // namespace gui
