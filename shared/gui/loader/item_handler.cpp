/*
 * Turns an XML object element into a description item. ReadNode sorts the element's children into
 * properties and nested objects and passes both to CreateItem; the ReadCommon functions fill an
 * item from the properties, and the ReadChildren functions build the nested items through
 * CreateItemFromNode and attach them. The static helpers convert property text to numbers, pairs,
 * lists, fonts and colours. The property map and the child list hold plain pointers into the XML
 * tree, which must stay alive while they are in use.
 */
#include "gui/loader/item_handler.h"

#include <wx/settings.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include "gui/loader/loader.h"
#include "gui/loader/style_names.h"
#include "util/c_number.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// A number piece of a pair or a font size: hexadecimal when it is two characters or more and
// holds "0x", else decimal.
int ReadNumberPiece(const wxString& piece) {
  const std::wstring text = piece.ToStdWstring();
  // The prefix is searched anywhere in the piece, so the blank before the second number of "0x10,
  // 0x20" does no harm. The search is case-sensitive: "0X10" goes the decimal way.
  if (text.size() >= 2 && text.find(L"0x") != std::wstring::npos) return util::CHexToInt(text);
  return util::CToInt(text);
}

// ReadColour casts the index straight to wxSystemColour, so it must match that enum. Several names
// may share one index, as BACKGROUND and DESKTOP do.
struct SystemColourName {
  const wchar_t* name;
  int index;
};

// The Windows system-colour indices, which wxWidgets' system colours share.
const SystemColourName kSystemColours[] = {
    {L"SCROLLBAR", 0},       {L"BACKGROUND", 1},           {L"ACTIVECAPTION", 2},  {L"INACTIVECAPTION", 3},
    {L"MENU", 4},            {L"WINDOW", 5},               {L"WINDOWFRAME", 6},    {L"MENUTEXT", 7},
    {L"WINDOWTEXT", 8},      {L"CAPTIONTEXT", 9},          {L"ACTIVEBORDER", 10},  {L"INACTIVEBORDER", 11},
    {L"APPWORKSPACE", 12},   {L"HIGHLIGHT", 13},           {L"HIGHLIGHTTEXT", 14}, {L"BTNFACE", 15},
    {L"BTNSHADOW", 16},      {L"GRAYTEXT", 17},            {L"BTNTEXT", 18},       {L"INACTIVECAPTIONTEXT", 19},
    {L"BTNHIGHLIGHT", 20},   {L"3DDKSHADOW", 21},          {L"3DLIGHT", 22},       {L"INFOTEXT", 23},
    {L"INFOBK", 24},         {L"DESKTOP", 1},              {L"3DFACE", 15},        {L"3DSHADOW", 16},
    {L"3DHIGHLIGHT", 20},    {L"3DHILIGHT", 20},           {L"BTNHILIGHT", 20},
};

struct FontFamilyName {
  const wchar_t* name;
  wxFontFamily family;
};

// Matched exactly, in lower case; a family text not listed here ends as wxFONTFAMILY_DEFAULT in
// ReadFont.
const FontFamilyName kFontFamilies[] = {
    {L"decorative", wxFONTFAMILY_DECORATIVE}, {L"roman", wxFONTFAMILY_ROMAN}, {L"script", wxFONTFAMILY_SCRIPT},
    {L"swiss", wxFONTFAMILY_SWISS},           {L"modern", wxFONTFAMILY_MODERN},
};

bool IsHexDigit(wxUniChar c) { return util::HexDigitValue(static_cast<wchar_t>(c.GetValue())) != 255; }

// Whether scanf's "%lX" finds a number at the start of the text.
bool StartsWithHexNumber(const wxString& text) {
  // Skips blanks and one sign, then tests a single digit: "12zz34" passes and "zz1234" does not.
  size_t i = 0;
  while (i < text.size() && wxIsspace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && IsHexDigit(text[i]);
}

}  // namespace

// ---- GuiItemHandler ---------------------------------------------------------------------------

int GuiItemHandler::ResolveStyleName(const wxString&) const { return 0; }

GuiItem* GuiItemHandler::ReadNode(wxXmlNode* node, GuiItem* parent, const wxString& fileName) {
  if (!node) return nullptr;
  const wxString name = node->GetAttribute("name");
  const wxString className = node->GetAttribute("class");
  const wxString subclass = node->GetAttribute("subclass");
  PropertyMap properties;
  ChildNodes children;
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
    // Text and comment nodes between the elements are neither properties nor objects.
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    if (child->GetName() == "object") {
      children.push_back(child);
    } else {
      // When a property element is repeated, the last one wins. Nested objects are all kept, in
      // document order.
      properties[child->GetName()] = child;
    }
  }
  // A subclass replaces the class name, and the file name follows after "#": class "wxPanel" from
  // "main.xrc" becomes "wxPanel#main.xrc". SplitClassText takes the two apart again.
  wxString classText = subclass.empty() ? className : subclass;
  if (!fileName.empty()) classText += "#" + fileName;
  return CreateItem(classText, name, parent, properties, children);
}

wxString GuiItemHandler::NodeText(wxXmlNode* element) { return element ? element->GetNodeContent() : wxString(); }

wxString GuiItemHandler::GetTextProperty(const PropertyMap& properties, const wxString& name,
                                         const wxString& defaultText) {
  wxXmlNode* element = FindProperty(properties, name);
  // The default stands in only for a missing element; one that is present but empty gives an empty
  // text.
  if (!element) return defaultText;
  const wxString text = NodeText(element);
  // Only these three properties are looked up in the translation catalogue. Without a catalogue,
  // or without an entry for the text, the text from the resource is used.
  if (name != "label" && name != "tooltip" && name != "title") return text;
  if (wxTranslations* translations = wxTranslations::Get()) {
    if (const wxString* translated = translations->GetTranslatedString(text)) return *translated;
  }
  return text;
}

int GuiItemHandler::GetIntProperty(const PropertyMap& properties, const wxString& name, int defaultValue) {
  wxXmlNode* element = FindProperty(properties, name);
  // As with texts, the default applies only when the element is missing.
  return element ? util::StringToInt(NodeText(element).ToStdWstring()) : defaultValue;
}

bool GuiItemHandler::HasProperty(const PropertyMap& properties, const wxString& name) {
  return properties.count(name) != 0;
}

wxXmlNode* GuiItemHandler::FindProperty(const PropertyMap& properties, const wxString& name) {
  const auto found = properties.find(name);
  return found == properties.end() ? nullptr : found->second;
}

wxPoint GuiItemHandler::ParsePair(const wxString& text) {
  if (text.empty()) return wxPoint(-1, -1);
  // Empty pieces are dropped and a missing number becomes -1, wx's default coordinate. So
  // "10,0x20" gives (10, 32), "10" gives (10, -1), and ",5" gives (5, -1), because the 5 moves up
  // to first place.
  const wxArrayString pieces = wxStringTokenize(text, ",", wxTOKEN_STRTOK);
  return wxPoint(ReadNumberPiece(pieces.size() > 0 ? pieces[0] : wxString("-1")),
                 ReadNumberPiece(pieces.size() > 1 ? pieces[1] : wxString("-1")));
}

// Appends to the list without clearing it and returns how many numbers were added; "1,,3" adds 1
// and 3 and returns 2.
int GuiItemHandler::ReadIntList(wxXmlNode* element, std::vector<int>& list) {
  if (!element) return 0;
  const wxArrayString pieces = wxStringTokenize(NodeText(element), ",", wxTOKEN_STRTOK);
  for (const wxString& piece : pieces) list.push_back(util::StringToInt(piece.ToStdWstring()));
  return static_cast<int>(pieces.size());
}

// Accepts two forms, which may be mixed: item elements, each one entry taken whole, and plain text
// split at "|", where empty pieces are dropped, so "Red||Blue" adds two entries. Existing entries
// stay, and the result counts only the new ones.
int GuiItemHandler::ReadItemList(wxXmlNode* element, wxArrayString& list) {
  if (!element) return 0;
  const size_t before = list.size();
  for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "item") {
      list.push_back(NodeText(child));
      continue;
    }
    for (const wxString& piece : wxStringTokenize(child->GetContent(), "|", wxTOKEN_STRTOK)) list.push_back(piece);
  }
  return static_cast<int>(list.size() - before);
}

// Starts from the GUI font and applies the child elements in document order, so a missing element
// or property keeps the GUI font's setting. The font is first asked for on the first call, so wx
// must be initialised by then; a later change of the system font is not picked up.
wxFont GuiItemHandler::ReadFont(wxXmlNode* element) {
  // Asked of GTK once: every control item reads it, and each answer builds a widget's style.
  static const wxFont* gui = new wxFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const wxFont& guiFont = *gui;
  // A separate wxFont: the setters below detach it from the cached font, which stays unchanged for
  // the next call.
  wxFont font = guiFont;
  if (!element) return font;
  for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const wxString name = child->GetName();
    const wxString text = NodeText(child);
    if (name == "size") {
      const int size = ReadNumberPiece(text);
      // A size of zero or below, such as -1, means the GUI font's size.
      font.SetPointSize(size > 0 ? size : guiFont.GetPointSize());
    } else if (name == "style") {
      font.SetStyle(text == "italic" ? wxFONTSTYLE_ITALIC : text == "slant" ? wxFONTSTYLE_SLANT : wxFONTSTYLE_NORMAL);
    } else if (name == "weight") {
      font.SetNumericWeight(text == "bold" ? 700 : text == "light" ? 300 : 400);
    } else if (name == "family") {
      wxFontFamily family = wxFONTFAMILY_DEFAULT;
      for (const auto& entry : kFontFamilies) {
        if (text == entry.name) family = entry.family;
      }
      font.SetFamily(family);
      // Setting a family must not change the face: it stays that of the GUI font.
      font.SetFaceName(guiFont.GetFaceName());
    } else if (name == "underlined") {
      font.SetUnderlined(util::StringToBool(text.ToStdWstring()));
    }
  }
  return font;
}

// Reads "#RRGGBB" or "##NAME"; anything else gives an invalid colour. "#FF8000" splits by shifts
// into 255, 128, 0, and "##BTNFACE" becomes system colour 15. A seven-character text starting with
// "##" cannot pass as hexadecimal, since its second "#" is no hex digit.
wxColour GuiItemHandler::ReadColour(const wxString& text) {
  if (text.size() < 3) return wxColour();
  if (text.size() == 7 && text[0] == '#' && StartsWithHexNumber(text.Mid(1))) {
    const unsigned value = static_cast<unsigned>(util::CHexToInt(text.Mid(1).ToStdWstring()));
    return wxColour((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff, 255);
  }
  if (!text.StartsWith("##")) return wxColour();
  const wxString name = text.Mid(2);
  for (const auto& entry : kSystemColours) {
    // Resolved while reading, so the item keeps this colour even if the desktop theme changes
    // afterwards.
    if (name == entry.name) return wxSystemSettings::GetColour(static_cast<wxSystemColour>(entry.index));
  }
  return wxColour();
}

int GuiItemHandler::ParseStyle(const wxString& text, bool formatTable) const {
  // The qualifier is needed: inside the class, the plain name finds this member, which hides the
  // free function.
  return gui::ParseStyle(text, formatTable, this);
}

// ---- GuiContainerHandler ----------------------------------------------------------------------

void GuiContainerHandler::ReadCommon(GuiContainer* item, const PropertyMap& properties) const {
  // Missing properties get the defaults given here, not the values the item was constructed with:
  // an absent position turns (0, 0) into (-1, -1), and an absent "centered" turns false into true.
  if (!item) return;
  const wxPoint size = ParsePair(GetTextProperty(properties, "size", "-1,-1"));
  item->SetSize(wxSize(size.x, size.y));
  item->SetPosition(ParsePair(GetTextProperty(properties, "position", "-1,-1")));
  item->SetStyle(ParseStyle(GetTextProperty(properties, "style"), false));
  item->SetTitle(GetTextProperty(properties, "title"));
  item->SetHelp(GetTextProperty(properties, "help"));
  item->SetCentered(GetIntProperty(properties, "centered", 1) != 0);
  item->SetEnabled(GetIntProperty(properties, "enabled", 1) != 0);
  item->SetHidden(GetIntProperty(properties, "hidden", 0) != 0);
}

void GuiContainerHandler::ReadChildren(GuiContainer* item, const ChildNodes& children) const {
  if (!item) return;
  // The container takes ownership of each item built. A node that yields no item is skipped,
  // because AppendChild refuses null.
  for (wxXmlNode* child : children) item->AppendChild(CreateItemFromNode(child, item), true);
}

// The counterpart of the joining in ReadNode. It splits at the first "#", so a file name may
// itself contain one. The item is touched only when there is a "#", and must not be null then.
wxString GuiContainerHandler::SplitClassText(const wxString& classText, GuiItem* item) {
  const int hash = classText.Find('#');
  if (hash == wxNOT_FOUND) return classText;
  item->SetResourceFile(classText.Mid(hash + 1));
  return classText.Left(hash);
}

// ---- GuiControlHandler ------------------------------------------------------------------------

void GuiControlHandler::ReadCommon(GuiControl* item, const PropertyMap& properties) const {
  if (!item) return;
  const wxPoint size = ParsePair(GetTextProperty(properties, "size", "-1,-1"));
  item->SetSize(wxSize(size.x, size.y));
  item->SetPosition(ParsePair(GetTextProperty(properties, "position", "-1,-1")));
  const wxString style = GetTextProperty(properties, "style");
  // The same style text is parsed twice, once for the window style and once, with the flag set,
  // for the format flags.
  item->SetStyle(ParseStyle(style, false));
  item->SetFormatFlags(ParseStyle(style, true));
  item->SetLabel(GetTextProperty(properties, "label"));
  item->SetValue(GetTextProperty(properties, "value"));
  item->SetToolTip(GetTextProperty(properties, "tooltip"));
  // Without a font element this is the GUI font, so the item's font is set either way.
  item->SetFont(ReadFont(FindProperty(properties, "font")));
  item->SetHelp(GetTextProperty(properties, "help"));
  item->SetEnabled(GetIntProperty(properties, "enabled", 1) != 0);
  item->SetHidden(GetIntProperty(properties, "hidden", 0) != 0);
  // Without the element the colour stays unset; a text that ReadColour cannot read leaves it
  // invalid in the same way.
  if (HasProperty(properties, "bg")) item->SetBackgroundColour(ReadColour(GetTextProperty(properties, "bg")));
  if (HasProperty(properties, "fg")) item->SetForegroundColour(ReadColour(GetTextProperty(properties, "fg")));
}

// A missing content element gives an empty array.
wxArrayString GuiControlHandler::ReadContent(const PropertyMap& properties) {
  wxArrayString entries;
  ReadItemList(FindProperty(properties, "content"), entries);
  return entries;
}

void GuiControlHandler::ReadChildren(GuiControl* item, const ChildNodes& children) const {
  if (!item) return;
  // GuiControl reports a maximum of 0 children, but AppendChild does not check it, so nested
  // objects are attached here all the same.
  for (wxXmlNode* child : children) item->AppendChild(CreateItemFromNode(child, item), true);
}

// ---- GuiSizerHandler --------------------------------------------------------------------------

void GuiSizerHandler::ReadChildren(GuiSizer* item, const ChildNodes& children) const {
  if (!item) return;
  for (wxXmlNode* child : children) {
    GuiItem* built = CreateItemFromNode(child, item);
    if (!built) continue;
    // A sizer holds only items of the sizer-item category. Other items are already built at this
    // point and belong to no child list, so they are deleted here rather than leaked.
    if (built->GetCategory() == kCategorySizerItem) {
      item->AppendChild(built, true);
    } else {
      delete built;
    }
  }
}

// The numbers are the values of wxVERTICAL and wxHORIZONTAL in wx; 0 for another name adds no
// style bit.
int GuiSizerHandler::ResolveStyleName(const wxString& name) const {
  if (name == "wxVERTICAL") return 0x8;
  if (name == "wxHORIZONTAL") return 0x4;
  return 0;
}

}  // namespace gui
