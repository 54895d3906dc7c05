// Handlers turn one resource `object` element into a description item. Each serves a few class
// names; all of them share the attribute readers below and the common readers of their family.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/loader/gui_item.h"

class wxXmlNode;

namespace gui {

// Property element name to element, valid while CreateItem runs.
using PropertyMap = std::map<wxString, wxXmlNode*>;
// Child `object` elements in document order.
using ChildNodes = std::vector<wxXmlNode*>;

// A class name and the kind it makes, for handlers that serve several.
struct ClassKind {
  const wchar_t* name;
  int kind;
};

// The names of a class-kind table, in order.
template <size_t N>
void AppendClassNames(wxArrayString& names, const ClassKind (&table)[N]) {
  for (const ClassKind& entry : table) names.push_back(entry.name);
}
// The kind of exactly that class text, or the fallback (0: refused).
template <size_t N>
int FindClassKind(const ClassKind (&table)[N], const wxString& classText, int fallback = 0) {
  for (const ClassKind& entry : table) {
    if (classText == entry.name) return entry.kind;
  }
  return fallback;
}

class GuiItemHandler {
 public:
  GuiItemHandler() = default;
  virtual ~GuiItemHandler() = default;
  GuiItemHandler(const GuiItemHandler&) = delete;
  GuiItemHandler& operator=(const GuiItemHandler&) = delete;

  virtual void GetClassNames(wxArrayString& names) const = 0;
  // The item, or null when the handler refuses the object.
  virtual GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                              const PropertyMap& properties, const ChildNodes& children) = 0;
  // Bits for a style name the style table lacks.
  virtual int ResolveStyleName(const wxString& name) const;

  // Splits the element into properties and child objects and calls CreateItem. With a file name
  // (a top-level object) the class text gets "#" and the file name.
  GuiItem* ReadNode(wxXmlNode* node, GuiItem* parent, const wxString& fileName);

  // ---- Attribute readers ----
  // The property's text, or the default when absent; "label", "tooltip" and "title" are translated.
  static wxString GetTextProperty(const PropertyMap& properties, const wxString& name,
                                  const wxString& defaultText = wxString());
  // Hexadecimal when the text holds "0x", else decimal.
  static int GetIntProperty(const PropertyMap& properties, const wxString& name, int defaultValue);
  static bool HasProperty(const PropertyMap& properties, const wxString& name);
  static wxXmlNode* FindProperty(const PropertyMap& properties, const wxString& name);
  // "w,h" with -1 for a missing number; empty pieces are skipped.
  static wxPoint ParsePair(const wxString& text);
  static wxPoint ReadPoint(const wxString& text) { return ParsePair(text); }
  // Comma-separated integers appended to the list; the count read.
  static int ReadIntList(wxXmlNode* element, std::vector<int>& list);
  // `item` children and "|"-separated text, in document order; the count added.
  static int ReadItemList(wxXmlNode* element, wxArrayString& list);
  // The default GUI font changed by the element's size, style, weight, family and underlined.
  static wxFont ReadFont(wxXmlNode* element);
  // "#RRGGBB" or "##" and a system colour name; the null colour otherwise.
  static wxColour ReadColour(const wxString& text);
  // The text content of an element: its first text or CDATA child.
  static wxString NodeText(wxXmlNode* element);

  int ParseStyle(const wxString& text, bool formatTable) const;
};

class GuiContainerHandler : public GuiItemHandler {
 public:
  // size, position, style, title, help, centered, enabled, hidden.
  void ReadCommon(GuiContainer* item, const PropertyMap& properties) const;
  // Every child object that builds an item becomes an owned child.
  void ReadChildren(GuiContainer* item, const ChildNodes& children) const;
  // A top-level class text carries "#" and the resource file: keeps the file, returns the class.
  static wxString SplitClassText(const wxString& classText, GuiItem* item);
};

class GuiControlHandler : public GuiItemHandler {
 public:
  // size, position, style and format bits, label, value, tooltip, font, help, enabled, hidden,
  // bg and fg.
  void ReadCommon(GuiControl* item, const PropertyMap& properties) const;
  // The entries of the "content" list.
  static wxArrayString ReadContent(const PropertyMap& properties);
  // Every child object that builds an item becomes an owned child (notebooks and their pages).
  void ReadChildren(GuiControl* item, const ChildNodes& children) const;
};

class GuiSizerHandler : public GuiItemHandler {
 public:
  // Only sizer items and spacers stay; anything else built is deleted at once.
  void ReadChildren(GuiSizer* item, const ChildNodes& children) const;
  // "wxVERTICAL" 8 and "wxHORIZONTAL" 4, for the orientation of box and grid sizers.
  int ResolveStyleName(const wxString& name) const override;
};

}  // namespace gui
