/*
 * Makes sash containers of two kinds: a plain sash window, and a layout window docked by the side
 * words in its name. The handler picks the kind from the class text and reads the properties and
 * child nodes into the item. CreateWindow then makes the window, sets up docking for the layout
 * kind, and adds the children before fitting the window to its sizer.
 */
#include "gui/items/sash_item.h"

// wx/defs.h first: the sash headers test wxUSE_SASH before including it.
#include <wx/defs.h>
#include <wx/laywin.h>
#include <wx/sashwin.h>

#include "gui/controls/sash_layout_window.h"
#include "gui/items/window_helpers.h"
#include "util/string_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxSashWindow", kKindSashWindow}, {L"wxSashLayoutWindow", kKindSashLayoutWindow}};

// The last value is the sash and border bits together: 0x40 | 0x80 = 0xc0.
const StyleName kStyles[] = {
    {L"wxSW_NOBORDER", 0}, {L"wxSW_BORDER", 0x20}, {L"wxSW_3DSASH", 0x40}, {L"wxSW_3DBORDER", 0x80}, {L"wxSW_3D", 0xc0},
};

// One side word with the docking it implies and the edge whose sash it shows.
struct SideRule {
  const wchar_t* word;
  wxLayoutOrientation orientation;
  wxLayoutAlignment alignment;
  wxSashEdgePosition edge;
};

// The name tells where the sash lies; the window docks to the opposite side.
const SideRule kSides[] = {
    {L"left", wxLAYOUT_VERTICAL, wxLAYOUT_RIGHT, wxSASH_LEFT},
    {L"right", wxLAYOUT_VERTICAL, wxLAYOUT_LEFT, wxSASH_RIGHT},
    {L"top", wxLAYOUT_HORIZONTAL, wxLAYOUT_BOTTOM, wxSASH_TOP},
    {L"bottom", wxLAYOUT_HORIZONTAL, wxLAYOUT_TOP, wxSASH_BOTTOM},
};

}  // namespace

SashSides SashSidesOf(const wxString& name) {
  const wxString lower = util::ToLower(name.ToStdWstring());
  SashSides sides;
  for (const SideRule& rule : kSides) {
    if (!lower.Contains(rule.word)) continue;
    sides.orientation = rule.orientation;
    sides.alignment = rule.alignment;
    sides.edges[rule.edge] = true;
  }
  return sides;
}

wxObject* GuiContainerSash::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                         CustomControlFactory factory) {
  const bool layout = kind_ == kKindSashLayoutWindow;
  wxSashWindow* window = layout ? new SashLayoutWindow : new wxSashWindow;
  window->Create(parent, id_, GetPosition(), GetSize(), GetStyle() | wxCLIP_CHILDREN, "sashWindow");
  if (layout) {
    // The cast holds because the same flag chose the class of the object above.
    auto* docked = static_cast<SashLayoutWindow*>(window);
    const SashSides sides = SashSidesOf(name_);
    // Without a side word the window keeps its default orientation and alignment, and the loop
    // below shows no sash.
    if (sides.orientation >= 0) {
      docked->SetOrientation(static_cast<wxLayoutOrientation>(sides.orientation));
      docked->SetAlignment(static_cast<wxLayoutAlignment>(sides.alignment));
    }
    // Relies on the toolkit numbering the edges 0 to 3 as top, right, bottom, left, which are also
    // the indexes of the edges array.
    for (int edge = wxSASH_TOP; edge <= wxSASH_LEFT; ++edge) {
      if (sides.edges[edge]) docked->SetSashVisible(static_cast<wxSashEdgePosition>(edge), true);
    }
    // Minimum and maximum are the same size, which is what pins the window.
    docked->SetSizeHints(GetSize(), GetSize());
  }
  ShowUnlessTitled(window, hidden_, GetTitle());
  if (background_.IsOk()) window->SetBackgroundColour(background_);
  CreateChildWindows(window, nullptr, form, factory);
  FitToSizer(window);
  return window;
}

GuiContainerSashHandler::GuiContainerSashHandler() { AddStyleNames(kStyles); }

void GuiContainerSashHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiContainerSashHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes& children) {
  // Only the part before "#" names the class; the full text still goes to SplitClassText. A kind
  // of zero means no match, and no item is made.
  const int kind = FindClassKind(kClasses, classText.BeforeFirst('#'));
  if (!kind) return nullptr;
  auto* item = new GuiContainerSash(kind, name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
