/*
 * Makes check lists, radio boxes and notebook tabs from one item class that carries an entry list.
 * The class text is looked up once to get a kind, and CreateWindow uses that kind to choose the
 * control the entries go into. Property calls go by the real type of the window instead, each
 * branch taking the ids it serves and leaving the rest to GuiControl. Positions are zero-based
 * throughout.
 */
#include "gui/items/check_list_item.h"

#include <wx/checklst.h>
#include <wx/radiobox.h>

#include "gui/controls/notebook.h"
#include "gui/items/notebook_item.h"
#include "gui/items/window_helpers.h"
#include "util/string_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// Two class texts share kKindCheckList, so after the lookup nothing tells them apart. CreateItem
// reads a kind of 0 as "not found", so an entry here must have a non-zero kind.
const ClassKind kClasses[] = {
    {L"wxCheckList", kKindCheckList},
    {L"wxCheckListBox", kKindCheckList},
    {L"wxRadioBox", kKindRadioBox},
    {L"wxNotebookTab", kKindNotebookTab},
};

const StyleName kStyles[] = {{L"wxRA_SPECIFY_ROWS", 0x8}, {L"wxRA_SPECIFY_COLS", 0x4}};

}  // namespace

GuiControlCheckListHandler::GuiControlCheckListHandler() { AddStyleNames(kStyles); }

void GuiControlCheckListHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlCheckListHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  const int kind = FindClassKind(kClasses, classText);
  // Tested before the item is allocated, so an unknown class text gives null and leaves nothing to
  // free.
  if (!kind) return nullptr;
  auto* item = new GuiControlCheckList(kind, name, parent);
  ReadCommon(item, properties);
  item->SetEntries(ReadContent(properties));
  return item;
}

namespace {

// The index a text names when the control has that many entries; -1 otherwise.
int IndexIn(const wxString& text, unsigned count) {
  const int index = TextToInt(text);
  // With three entries "2" gives 2 and "3" gives -1; an empty control gives -1 for every text.
  return index >= 0 && static_cast<unsigned>(index) < count ? index : -1;
}

// Two ids name the entry by position and two by its text. Both ways end in one index, so a single
// Check call serves all four.
bool SetCheckListProperty(wxCheckListBox* list, int id, const wxString& text) {
  int index = -1;
  switch (id) {
    case kPropCheckAt:
    case kPropUncheckAt:
      index = IndexIn(text, list->GetCount());
      break;
    case kPropCheck:
    case kPropUncheck:
      // The search ignores case and takes the first match. No match is wxNOT_FOUND, which is -1
      // and so fails the test below.
      index = list->FindString(text, false);
      break;
    default:
      return false;
  }
  if (index < 0) return false;
  list->Check(index, id == kPropCheckAt || id == kPropCheck);
  return true;
}

// Here defaultText is the question, not a fallback: it names the entry by position or by text. A
// position out of range answers as unchecked, while an unknown text answers with the empty string.
wxString GetCheckListProperty(wxCheckListBox* list, int id, const wxString& defaultText) {
  if (id == kPropIsCheckedAt) {
    const int index = IndexIn(defaultText, list->GetCount());
    return BoolToText(index >= 0 && list->IsChecked(index));
  }
  const int index = list->FindString(defaultText, false);
  return index == wxNOT_FOUND ? wxString() : BoolToText(list->IsChecked(index));
}

}  // namespace

wxObject* GuiControlCheckList::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                            CustomControlFactory) {
  wxControl* control = nullptr;
  if (kind_ == kKindCheckList) {
    control = new wxCheckListBox(parent, id_, GetPosition(), GetSize(), entries_, GetStyle(), wxDefaultValidator,
                                 "listBox");
  } else if (kind_ == kKindRadioBox) {
    // The 1 is the major dimension: a single column with wxRA_SPECIFY_COLS, a single row with
    // wxRA_SPECIFY_ROWS.
    control = new wxRadioBox(parent, id_, GetLabel(), GetPosition(), GetSize(), entries_, 1, GetStyle(),
                             wxDefaultValidator, "radioBox");
  } else {
    auto* notebook = new Notebook(parent, id_, GetPosition(), GetSize(), GetStyle(), "notebook");
    for (const wxString& caption : entries_) {
      // A notebook page needs a window, so each caption gets an empty one. Inserting at the
      // current page count appends, which keeps page numbers equal to entry positions, and the
      // false leaves the new page unselected.
      auto* page = new wxWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
      notebook->InsertPage(notebook->GetPageCount(), page, caption, false);
    }
    control = notebook;
  }
  control->SetFont(GetFont());
  ApplyCommonSettings(control);
  return control;
}

bool GuiControlCheckList::SetProperty(wxWindow* window, int id, const wxString& text) {
  // The range test relies on the four check ids being numbered together, from kPropCheckAt to
  // kPropUncheck. A failure inside the range is final and does not go on to GuiControl.
  if (auto* list = dynamic_cast<wxCheckListBox*>(window); list && id >= kPropCheckAt && id <= kPropUncheck) {
    return SetCheckListProperty(list, id, text);
  }
  if (auto* radio = dynamic_cast<wxRadioBox*>(window); radio && (id == kPropValue || id == kPropShownValue)) {
    const int index = IndexIn(text, radio->GetCount());
    if (index < 0) return false;
    radio->SetSelection(index);
    return true;
  }
  if (auto* tabs = dynamic_cast<Notebook*>(window); tabs && (id == kPropValue || id == kPropShownValue)) {
    const int index = TextToInt(text);
    // Unlike the radio box, a negative number is passed over here and the call still succeeds.
    if (index >= 0) SelectNotebookPage(tabs, index, name_);
    return true;
  }
  return GuiControl::SetProperty(window, id, text);
}

wxString GuiControlCheckList::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (auto* list = dynamic_cast<wxCheckListBox*>(window); list && (id == kPropIsCheckedAt || id == kPropIsChecked)) {
    return GetCheckListProperty(list, id, defaultText);
  }
  if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
    // With no button selected this is "-1".
    const wxString selected = wxString::Format("%d", radio->GetSelection());
    if (id == kPropValue) return selected;
    if (id == kPropShownValue) return ShownValue(defaultText, selected);
  }
  if (auto* tabs = dynamic_cast<Notebook*>(window); tabs && (id == kPropValue || id == kPropShownValue)) {
    const wxString selected = wxString::Format("%d", tabs->GetSelection());
    const wxString answer = id == kPropValue ? selected : ShownValue(defaultText, selected);
    // "text" asks for the caption of the page the answer names.
    if (defaultText == "text" && util::IsDigits(answer.ToStdWstring())) {
      const int page = TextToInt(answer);
      // With page 1 of three selected, kPropValue and "text" turn "1" into the second page's
      // caption. A number beyond the last page comes back as the number itself.
      if (static_cast<size_t>(page) < tabs->GetPageCount()) return tabs->GetPageText(page);
    }
    return answer;
  }
  return GuiControl::GetProperty(window, id, defaultText);
}

// A radio box has a fixed set of buttons: only the check list takes entries.
bool GuiControlCheckList::AppendItem(wxWindow* window, const wxString& text, int) {
  return AppendEntry(dynamic_cast<wxCheckListBox*>(window), text);
}

// Neither this nor AppendItem changes entries_, so a window created later from the same item
// starts again with the entries it was given.
bool GuiControlCheckList::ClearItems(wxWindow* window) { return ClearEntries(dynamic_cast<wxCheckListBox*>(window)); }

}  // namespace gui
