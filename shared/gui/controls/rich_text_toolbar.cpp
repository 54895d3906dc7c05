/*
 * Builds a row of bitmap buttons from a string of tool names and turns button presses and
 * find-dialog events into edits on the rich text box that richText_ points to. One table gives
 * each tool its name, code, command id and picture; two others lead from a command id or find
 * event type to a member function, so the event table needs only catch-all entries. Searching
 * flattens the box into plain text plus buffer positions, matches there, and selects the result in
 * the box. searchPosition_, the place to search from next, is shared by find, replace and
 * replace-all, while replacingAll_ stops a search from wrapping round.
 */
#include "gui/controls/rich_text_toolbar.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/sizer.h>

#include "gui/controls/file_dialog.h"
#include "gui/controls/rich_text.h"
#include "util/image_database.h"
#include "util/string_helpers.h"
#include "util/tokeniser.h"

namespace gui {

namespace {

// The order is fixed: a tool's code is its row number counted from 1, and CreateTools reads
// kTools[code - 1]. The third column must also match an entry in kButtonHandlers, as "less" with
// code 13 and id 109 leads to OnIndentLess. A new tool therefore needs its row, its handler entry
// and a matching kRichTextToolCount.
const RichTextTool kTools[kRichTextToolCount] = {
    {L"cut", 1, wxID_CUT, L"Cut", L"cut"},
    {L"copy", 2, wxID_COPY, L"Copy", L"copy"},
    {L"paste", 3, wxID_PASTE, L"Paste", L"paste"},
    {L"space", 4, 0, L"", L""},
    {L"undo", 5, wxID_UNDO, L"Undo", L"undo"},
    {L"redo", 6, wxID_REDO, L"Redo", L"redo"},
    {L"bold", 7, 100, L"Bold", L"bold"},
    {L"italic", 8, 101, L"Italics", L"italic"},
    {L"underline", 9, 102, L"Underline", L"underline"},
    {L"left", 10, 103, L"Align Left", L"alignleft"},
    {L"center", 11, 104, L"Align Centre", L"centre"},
    {L"right", 12, 105, L"Align Right", L"alignright"},
    {L"less", 13, 109, L"Indent Less", L"indentless"},
    {L"more", 14, 108, L"Indent More", L"indentmore"},
    {L"font", 15, 106, L"Edit Font", L"font"},
    {L"indent", 16, 107, L"Edit Paragraph", L"indent"},
    {L"image", 17, 110, L"Insert Image", L"insertimage"},
    {L"spell", 18, 111, L"Spell Check", L"spellcheck"},
    {L"open", 19, 113, L"Open File", L"open"},
    {L"save", 20, 112, L"Save File", L"save"},
    {L"find", 21, 114, L"Find and Replace", L"findrepl"},
};
// Must stay equal to the code of the "space" row, which has no picture, label or command id of its
// own.
constexpr int kSpaceCode = 4;
constexpr int kIndentStep = 100;  // tenths of a millimetre

// Empty until InitRichTextToolNames has run; up to then ToolCode answers 0 for every name.
std::map<std::wstring, int>& ToolNames() {
  static std::map<std::wstring, int> names;
  return names;
}

using ButtonHandler = void (RichTextToolbar::*)(wxCommandEvent&);
// Searched from the top by HandleButton. An id missing here leaves its button without effect in
// this class, since the event is passed on.
const std::pair<int, ButtonHandler> kButtonHandlers[] = {
    {wxID_CUT, &RichTextToolbar::OnCut},
    {wxID_COPY, &RichTextToolbar::OnCopy},
    {wxID_PASTE, &RichTextToolbar::OnPaste},
    {wxID_UNDO, &RichTextToolbar::OnUndo},
    {wxID_REDO, &RichTextToolbar::OnRedo},
    {100, &RichTextToolbar::OnBold},
    {101, &RichTextToolbar::OnItalic},
    {102, &RichTextToolbar::OnUnderline},
    {103, &RichTextToolbar::OnAlignLeft},
    {104, &RichTextToolbar::OnAlignCentre},
    {105, &RichTextToolbar::OnAlignRight},
    {106, &RichTextToolbar::OnEditFont},
    {107, &RichTextToolbar::OnEditParagraph},
    {108, &RichTextToolbar::OnIndentMore},
    {109, &RichTextToolbar::OnIndentLess},
    {110, &RichTextToolbar::OnInsertImage},
    {111, &RichTextToolbar::OnSpellCheck},
    {112, &RichTextToolbar::OnSaveFile},
    {113, &RichTextToolbar::OnOpenFile},
    {114, &RichTextToolbar::OnFindReplace},
};

using FindHandler = void (RichTextToolbar::*)(wxFindDialogEvent&);
// A first find and a repeated one share a handler, because FindNext goes on from searchPosition_
// in both cases.
const std::pair<wxEventType, FindHandler> kFindHandlers[] = {
    {wxEVT_FIND, &RichTextToolbar::OnFind},
    {wxEVT_FIND_NEXT, &RichTextToolbar::OnFind},
    {wxEVT_FIND_REPLACE, &RichTextToolbar::OnReplace},
    {wxEVT_FIND_REPLACE_ALL, &RichTextToolbar::OnReplaceAll},
    {wxEVT_FIND_CLOSE, &RichTextToolbar::OnFindClose},
};

// The box's text with the buffer position of every character: images and other objects
// take a position but no character, so text indexes and positions differ after them.
struct PositionedText {
  std::wstring text;
  // As long as text, with positions[i] belonging to text[i], and in ascending order, which the
  // binary search in FindNext relies on.
  std::vector<long> positions;
};

// Walks the paragraphs directly inside the object that has the focus, so a caret inside a nested
// container limits the search to that container. With "ab", an image and "cd" in the first
// paragraph, the text is "abcd" and the positions are 0, 1, 3, 4.
PositionedText CollectText(RichText& box) {
  PositionedText out;
  const wxRichTextObjectList& paragraphs = box.GetFocusObject()->GetChildren();
  for (auto p = paragraphs.GetFirst(); p; p = p->GetNext()) {
    auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData());
    if (!paragraph) continue;
    for (auto c = paragraph->GetChildren().GetFirst(); c; c = c->GetNext()) {
      auto* plain = dynamic_cast<wxRichTextPlainText*>(c->GetData());
      if (!plain) continue;
      const wxString& text = plain->GetText();
      const long start = plain->GetRange().GetStart();
      for (size_t i = 0; i < text.length(); ++i) {
        out.text += static_cast<wchar_t>(text[i].GetValue());
        out.positions.push_back(start + static_cast<long>(i));
      }
    }
    // A paragraph's end takes a buffer position too, and the newline stands for it. The last
    // paragraph adds none, so a search cannot match a break behind the final text.
    if (p->GetNext()) {
      out.text += L'\n';
      out.positions.push_back(paragraph->GetRange().GetEnd());
    }
  }
  return out;
}

// Lower case by the user's locale; character by character where that would change the length,
// so that indexes keep their meaning.
std::wstring Folded(const std::wstring& text) {
  // FindNext uses indexes into the folded text to look up positions of the unfolded one, so a
  // result of another length cannot be used.
  std::wstring lower = util::ToLower(text);
  if (lower.size() == text.size()) return lower;
  lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

}  // namespace

// The array has no end marker; callers count to kRichTextToolCount.
const RichTextTool* RichTextTools() { return kTools; }

// The find dialog is created with this panel as its parent and sends its events here. The
// catch-all entries leave the choice of function to HandleButton and HandleFind.
wxBEGIN_EVENT_TABLE(RichTextToolbar, wxPanel)
  EVT_BUTTON(wxID_ANY, RichTextToolbar::HandleButton)
  EVT_FIND(wxID_ANY, RichTextToolbar::HandleFind)
  EVT_FIND_NEXT(wxID_ANY, RichTextToolbar::HandleFind)
  EVT_FIND_REPLACE(wxID_ANY, RichTextToolbar::HandleFind)
  EVT_FIND_REPLACE_ALL(wxID_ANY, RichTextToolbar::HandleFind)
  EVT_FIND_CLOSE(wxID_ANY, RichTextToolbar::HandleFind)
wxEND_EVENT_TABLE()

RichTextToolbar::RichTextToolbar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name)
    : wxPanel(parent, id, position, size, style, name) {
  // The names must be in place before CreateTools runs, or every token would be unknown. Each
  // further toolbar writes the same entries again, which changes nothing.
  InitRichTextToolNames();
  // Disabling the panel disables the buttons in it as well; SetToolsEnabled(true) wakes them.
  Enable(false);
}

// The dialog keeps a pointer to findData_, so it is deleted here while that member still exists,
// not later with the panel's other children. Deleting null is harmless when no dialog is open.
RichTextToolbar::~RichTextToolbar() { delete findDialog_; }

void RichTextToolbar::InitRichTextToolNames() {
  auto& names = ToolNames();
  for (const RichTextTool& tool : kTools) names[tool.name] = tool.code;
}

// The lookup is case-sensitive. 0 can mean "unknown" because the codes start at 1.
int RichTextToolbar::ToolCode(const wxString& name) {
  const auto& names = ToolNames();
  const auto found = names.find(name.ToStdWstring());
  return found == names.end() ? 0 : found->second;
}

void RichTextToolbar::CreateTools(const wxString& flags) {
  // A second run replaces the first run's row.
  if (GetSizer()) SetSizer(nullptr, true);
  // Destroy takes a button out of the child list, so the buttons are gathered first and the list
  // is not changed while it is being walked. Only bitmap buttons are gathered, which spares an
  // open find dialog, also a child of this panel.
  std::vector<wxWindow*> old;
  for (wxWindow* child : GetChildren())
    if (dynamic_cast<wxBitmapButton*>(child)) old.push_back(child);
  for (wxWindow* button : old) button->Destroy();
  sizer_ = new wxBoxSizer(wxHORIZONTAL);
  // The flags are tool names separated by bars: "cut|space|bold" gives the Cut button, a gap of 5
  // pixels and the Bold button. An unknown name has code 0 and adds nothing.
  util::StringTokeniser tokens(flags.ToStdWstring(), -1, 0, true);
  tokens.AddDelimiter(L"|");
  while (tokens.HasMoreTokens()) {
    const int code = ToolCode(tokens.NextToken());
    // Tested before the range check, since 4 also lies within 1 to kRichTextToolCount and would
    // otherwise make a button without a picture.
    if (code == kSpaceCode) {
      sizer_->AddSpacer(5);
    } else if (code >= 1 && code <= kRichTextToolCount) {
      const RichTextTool& tool = kTools[code - 1];
      auto* button = new wxBitmapButton(this, tool.id, util::GetImage(tool.image), wxDefaultPosition, wxDefaultSize,
                                        wxBU_AUTODRAW, wxDefaultValidator, tool.label);
      button->SetToolTip(tool.label);
      sizer_->Add(button, 0, 0, 0);
    }
  }
  SetSizer(sizer_, true);
}

void RichTextToolbar::SetToolFlags(const wxString& flags) {
  toolFlags_ = flags;
  CreateTools(flags);
}

void RichTextToolbar::SetToolsEnabled(bool enabled) {
  toolsEnabled_ = enabled;
  Enable(enabled);
}

void RichTextToolbar::HandleButton(wxCommandEvent& event) {
  for (const auto& [id, handler] : kButtonHandlers) {
    if (id == event.GetId()) {
      (this->*handler)(event);
      return;
    }
  }
  event.Skip();
}

void RichTextToolbar::HandleFind(wxFindDialogEvent& event) {
  for (const auto& [type, handler] : kFindHandlers) {
    // The event type decides here, not the id, as all find events come from the same dialog.
    if (type == event.GetEventType()) {
      (this->*handler)(event);
      return;
    }
  }
  event.Skip();
}

// Uses richText_ without a test, so callers must return early when there is no box, as the image,
// file and find handlers do.
void RichTextToolbar::FocusBox() { richText_->SetFocus(); }

// ---- Clipboard, undo, character style and alignment -------------------------------------------

void RichTextToolbar::OnCut(wxCommandEvent&) {
  Act([](RichText& box) { box.Cut(); });
}

void RichTextToolbar::OnCopy(wxCommandEvent&) {
  Act([](RichText& box) { box.Copy(); });
}

void RichTextToolbar::OnPaste(wxCommandEvent&) {
  Act([](RichText& box) { box.Paste(); });
}

void RichTextToolbar::OnUndo(wxCommandEvent&) {
  Act([](RichText& box) { box.Undo(); });
}

void RichTextToolbar::OnRedo(wxCommandEvent&) {
  Act([](RichText& box) { box.Redo(); });
}

void RichTextToolbar::OnBold(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyBoldToSelection(); });
}

void RichTextToolbar::OnItalic(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyItalicToSelection(); });
}

void RichTextToolbar::OnUnderline(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyUnderlineToSelection(); });
}

void RichTextToolbar::OnAlignLeft(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT); });
}

void RichTextToolbar::OnAlignCentre(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE); });
}

void RichTextToolbar::OnAlignRight(wxCommandEvent&) {
  Act([](RichText& box) { box.ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT); });
}

void RichTextToolbar::OnIndentMore(wxCommandEvent&) {
  Act([this](RichText&) { Indent(kIndentStep); });
}

void RichTextToolbar::OnIndentLess(wxCommandEvent&) {
  Act([this](RichText&) { Indent(-kIndentStep); });
}

void RichTextToolbar::OnEditFont(wxCommandEvent&) {
  Act([this](RichText&) {
    // The characters-only flag keeps paragraph attributes out of the change; the paragraph dialog
    // below leaves it out because indents and spacing belong to paragraphs.
    EditFormatting(wxRICHTEXT_FORMAT_FONT,
                   wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
  });
}

void RichTextToolbar::OnEditParagraph(wxCommandEvent&) {
  Act([this](RichText&) {
    EditFormatting(wxRICHTEXT_FORMAT_INDENTS_SPACING, wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE);
  });
}

void RichTextToolbar::OnSpellCheck(wxCommandEvent&) {
  Act([](RichText& box) { box.CheckSpelling(); });
}

// Reads the indent at the insertion point, adds the step and gives the result to the whole range.
// Selected paragraphs thus end up with the same indent, not each moved from its own: with 200 at
// the insertion point, a step of 100 sets all of them to 300.
void RichTextToolbar::Indent(int step) {
  wxRichTextAttr attr;
  attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
  const long caret = richText_->GetInsertionPoint();
  if (!richText_->GetStyle(caret, attr)) return;
  wxRichTextRange range(caret, caret);
  if (richText_->HasSelection()) range = richText_->GetSelectionRange();
  const long indent = attr.GetLeftIndent();
  // Less only while there is an indent, and never below none.
  if (step < 0 && indent <= 0) return;
  // GetStyle has filled attr with other attributes too. Cutting the flags back to the left indent
  // keeps those from being spread over the range.
  attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
  // An indent of 60 less 100 would be -40 and becomes 0. The second argument sets the sub-indent
  // of further lines to 0.
  attr.SetLeftIndent(std::max(0L, indent + step), 0);
  richText_->SetStyle(range, attr);
}

// Without a selection the dialog works on the whole content, unlike Indent, which then changes
// only the paragraph at the insertion point. The range's end is exclusive, hence the 1 added to
// the last position. Cancelling applies nothing.
void RichTextToolbar::EditFormatting(long pages, int applyFlags) {
  const wxRichTextRange range = richText_->HasSelection() ? richText_->GetSelectionRange()
                                                          : wxRichTextRange(0, richText_->GetLastPosition() + 1);
  wxRichTextFormattingDialog dialog(pages, richText_, wxGetTranslation("Formatting"));
  dialog.GetStyle(richText_, range);
  if (EditStyle(dialog)) dialog.ApplyStyle(richText_, range, applyFlags);
}

// ---- Images and files -------------------------------------------------------------------------

bool RichTextToolbar::ChooseFile(wxFileDialog& dialog, wxString& path, int& filterIndex) {
  // On cancel, path and filterIndex keep the values the caller gave them.
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  filterIndex = dialog.GetFilterIndex();
  return true;
}

// Answers 1 to 100, or -1 when cancelled, so an image can be made smaller but never larger.
long RichTextToolbar::AskImageScale() {
  return wxGetNumberFromUser("Please enter the size as a percent of the original size for this image", "Size:",
                             "Enter a size", 100, 1, 100, this);
}

bool RichTextToolbar::EditStyle(wxRichTextFormattingDialog& dialog) { return dialog.ShowModal() == wxID_OK; }

void RichTextToolbar::OnInsertImage(wxCommandEvent&) {
  if (!richText_) return;
  wxFileDialog dialog(this, "Choose a image to insert", wxString(), wxString(),
                      "Supported image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tiff;*.tif",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
  wxString path;
  int filter = 0;
  if (ChooseFile(dialog, path, filter)) {
    wxImage image;
    {
      // A file that cannot be read inserts nothing and leaves no log box behind.
      wxLogNull quiet;
      image.LoadFile(path, wxBITMAP_TYPE_ANY, -1);
    }
    if (image.IsOk()) {
      const long percent = AskImageScale();
      if (percent >= 1) {
        const double scale = percent / 100.0;
        // The fraction is cut off, and a side never falls below 1 because Rescale needs positive
        // sizes: 150 by 3 at 25 percent gives 37 by 1.
        const int width = std::max(1, static_cast<int>(image.GetWidth() * scale));
        const int height = std::max(1, static_cast<int>(image.GetHeight() * scale));
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        // The reduced pixels are what is stored, as PNG whatever the file's format was. This
        // inserts a plain wxRichTextImage, which RichText::GetXml later replaces with a
        // RichTextImage.
        richText_->WriteImage(image, wxBITMAP_TYPE_PNG, wxRichTextAttr());
      }
    }
  }
  FocusBox();
}

// The format follows the extension of the path, since the type is passed as "any"; the filter
// index is not used.
void RichTextToolbar::OnSaveFile(wxCommandEvent&) {
  if (!richText_) return;
  // The framework's dialog: a typed name with an unknown extension gets the first filter's.
  VslFileDialog dialog(this, "Choose a save location", wxString(), wxString(),
                       wxRichTextBuffer::GetExtWildcard(false, true), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                       wxDefaultPosition, wxDefaultSize, "filedlg");
  wxString path;
  int filter = 0;
  // Saving clears the flag; the content still differs from the value the form holds.
  if (ChooseFile(dialog, path, filter) && !path.empty() && richText_->SaveFile(path, wxRICHTEXT_TYPE_ANY))
    richText_->GetBuffer().Modify(true);
  FocusBox();
}

void RichTextToolbar::OnOpenFile(wxCommandEvent&) {
  if (!richText_) return;
  wxArrayInt types;
  const wxString wildcard = wxRichTextBuffer::GetExtWildcard(false, false, &types);
  wxFileDialog dialog(this, "Choose a filename", wxString(), wxString(), wildcard, wxFD_OPEN, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  wxString path;
  int filter = 0;
  if (ChooseFile(dialog, path, filter) && !path.empty()) {
    // GetExtWildcard filled types in the order of the wildcard's entries, so the filter index
    // picks the matching type. An index outside the list falls back to choosing by the file
    // itself.
    const int type = filter >= 0 && filter < static_cast<int>(types.size()) ? types[filter] : wxRICHTEXT_TYPE_ANY;
    // Loading clears the modified flag as saving does, so it is set again for content that has
    // just been replaced. A failed load does not set it.
    if (richText_->LoadFile(path, type)) richText_->GetBuffer().Modify(true);
  }
  FocusBox();
}

// ---- Find and replace -------------------------------------------------------------------------

void RichTextToolbar::OnFindReplace(wxCommandEvent&) {
  if (!richText_) return;
  // The button is a toggle: a second press closes the dialog. findData_ outlives it, so the last
  // search text is there when it opens again.
  if (findDialog_) {
    delete findDialog_;
    findDialog_ = nullptr;
  } else {
    // Direction and whole-word choices are switched off because FindNext only goes forward and
    // reads no flag but match-case.
    findDialog_ = new wxFindReplaceDialog(this, &findData_, "Find and replace dialog",
                                          wxFR_REPLACEDIALOG | wxFR_NOUPDOWN | wxFR_NOWHOLEWORD);
    findDialog_->Show(true);
    // The caret position is one less than the insertion point, so it is -1 at the very start and
    // is raised to 0.
    searchPosition_ = std::max(0L, richText_->GetCaretPosition());
  }
  FocusBox();
}

// Selects the next match at or after searchPosition_ and moves that position behind it. If none is
// found, a second pass starts from 0, except during Replace All. The text is collected afresh on
// each call, so edits made between two searches are taken into account.
bool RichTextToolbar::FindNext(const wxString& text, int flags) {
  if (!richText_ || text.empty()) return false;
  const bool matchCase = (flags & wxFR_MATCHCASE) != 0;
  const PositionedText box = CollectText(*richText_);
  const std::wstring haystack = matchCase ? box.text : Folded(box.text);
  const std::wstring needle = matchCase ? text.ToStdWstring() : Folded(text.ToStdWstring());
  // Replace All searches once to the end: wrapping round would find what it inserted.
  for (int pass = 0; pass < 2; ++pass) {
    // Turns a buffer position into a text index: the first character at or behind it. With
    // positions 0, 1, 3, 4 and searchPosition_ 2, where an image stands, the search starts at
    // index 2.
    const size_t from = static_cast<size_t>(
        std::lower_bound(box.positions.begin(), box.positions.end(), static_cast<long>(searchPosition_)) -
        box.positions.begin());
    const size_t at = haystack.find(needle, from);
    if (at != std::wstring::npos) {
      const long start = box.positions[at];
      // Taken from the last character's own position, not from start plus length, as an object
      // inside the match takes a position too. For "cd" at positions 3 and 4 the end is 5,
      // exclusive as SetSelection wants it.
      const long end = box.positions[at + needle.size() - 1] + 1;
      searchPosition_ = static_cast<int>(end);
      richText_->SetSelection(start, end);
      richText_->ShowPosition(searchPosition_);
      return true;
    }
    // A pass that began at 0 has already covered everything, so a second would find nothing new.
    if (searchPosition_ == 0 || replacingAll_) return false;
    searchPosition_ = 0;
  }
  return false;
}

// Lets a replace act on the match an earlier find left selected, without searching past it. The
// whole selection must equal the text, not merely contain it.
bool RichTextToolbar::SelectionMatches(const wxString& text, int flags) const {
  const wxString selected = richText_->GetStringSelection();
  if (flags & wxFR_MATCHCASE) return selected == text;
  return Folded(selected.ToStdWstring()) == Folded(text.ToStdWstring());
}

void RichTextToolbar::ReplaceSelection(const wxString& replacement) {
  // Read before Replace, which changes the selection. The callers make sure that a match is
  // selected. Replacing 3 to 5 with "xyz" leaves searchPosition_ at 6.
  const wxRichTextRange range = richText_->GetSelectionRange();
  richText_->Replace(range.GetStart(), range.GetEnd(), replacement);
  // On behind the inserted text, so that it is never searched again.
  searchPosition_ = static_cast<int>(range.GetStart() + static_cast<long>(replacement.length()));
}

// True means that something was replaced, even if no further match follows; that case is announced
// here, so OnReplace speaks up only on false. The next match is left selected, ready for another
// press.
bool RichTextToolbar::ReplaceOne(const wxString& text, const wxString& replacement, int flags) {
  if (!richText_) return false;
  if (!SelectionMatches(text, flags) && !FindNext(text, flags)) return false;
  ReplaceSelection(replacement);
  if (!FindNext(text, flags)) Message("No more matches found.");
  return true;
}

int RichTextToolbar::ReplaceAllMatches(const wxString& text, const wxString& replacement, int flags) {
  if (!richText_) return 0;
  searchPosition_ = 0;
  int count = 0;
  // One forward pass from the start: every match there at the start is replaced once.
  replacingAll_ = true;
  // A match already selected in the middle would otherwise be replaced first and move
  // searchPosition_ past the earlier ones.
  richText_->SelectNone();
  for (;;) {
    // From the second round on, the selection is normally the match found at the end of the round
    // before. Replacing "a" with "aa" in "aXa" takes the matches at 0 and 3, leaves
    // searchPosition_ at 5 and counts 2; the next search fails and ends the loop.
    if (!SelectionMatches(text, flags) && !FindNext(text, flags)) break;
    ReplaceSelection(replacement);
    if (!FindNext(text, flags)) Message("No more matches found.");
    ++count;
  }
  replacingAll_ = false;
  return count;
}

void RichTextToolbar::Message(const wxString& message) { wxMessageBox(message, "Message", wxOK | wxCENTRE); }

void RichTextToolbar::OnFind(wxFindDialogEvent& event) {
  if (!richText_) return;
  if (!FindNext(event.GetFindString(), event.GetFlags())) Message("No more matches found.");
  FocusBox();
}

void RichTextToolbar::OnReplace(wxFindDialogEvent& event) {
  if (!richText_) return;
  if (!ReplaceOne(event.GetFindString(), event.GetReplaceString(), event.GetFlags()))
    Message("No more matches found.");
  FocusBox();
}

void RichTextToolbar::OnReplaceAll(wxFindDialogEvent& event) {
  if (!richText_) return;
  const int count = ReplaceAllMatches(event.GetFindString(), event.GetReplaceString(), event.GetFlags());
  if (count <= 0)
    Message("No replacements made.");
  else
    Message(wxString::Format("%d replacements made.", count));
  FocusBox();
}

void RichTextToolbar::OnFindClose(wxFindDialogEvent&) {
  // The dialog is still sending this very event, so Destroy is used, which puts off the deletion
  // of a top-level window. The pointer is cleared at once so that neither the destructor nor the
  // toolbar button deletes it again.
  if (findDialog_) findDialog_->Destroy();
  findDialog_ = nullptr;
}

}  // namespace gui
