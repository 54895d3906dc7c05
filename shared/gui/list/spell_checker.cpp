/*
 * Drives a modal dialog that steps through misspelt words. NextMisspelling scans text_ from the
 * position in cookie_, fills the dialog and waits; OnClick then changes the text or the word lists
 * and calls it again until nothing is left. The cookie counts UTF-8 bytes, while the context
 * offsets count wide characters, so positions are converted in between. In document mode text_ is
 * a working copy of node_ and must be stored before the next node is looked for. Objects must be
 * created with new, because ShowModal may delete them.
 */
#include "gui/list/spell_checker.h"

#include <algorithm>
#include <vector>

#include <wx/xml/xml.h>

#include "comp/data_source_manual.h"
#include "gui/controls/text_ctrl.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "platform/platform.h"
#include "util/data_files.h"
#include "util/debug_output.h"

namespace gui {

namespace {

const wxString kObject = "SPELL_CHECKER";
const wxString kContext = "TXT_CONTEXT";
const wxString kSuggestions = "LST_SUGGESTIONS";
// These act on the word as found and are enabled whenever one is shown; the replace buttons wait
// until there is a replacement.
const wxString kWordButtons[] = {"BTN_IGNORE", "BTN_IGNORE_ALL", "BTN_ADD"};
const wxString kReplaceButtons[] = {"BTN_REPLACE", "BTN_REPLACE_ALL"};

// "maint.xrc" as found through the "panel" search path.
wxString ResourceFile() {
  std::wstring file = L"maint.xrc";
  util::ResolveSearchPath(file, L"panel", 0);
  return file;
}

// The spellChecked mark set by StoreNode is what moves the walk forward: each search starts at the
// root again, and without the mark it would find the same node forever.
bool IsCheckable(const wxXmlNode* node) {
  return node->GetName() == "text" && !node->HasAttribute("spellChecked") && !node->GetContent().empty() &&
         node->GetParent() && node->GetParent()->GetName() == "text";
}

// Byte index in the UTF-8 form of the text of the character at the wide index.
int Utf8Index(const std::wstring& text, size_t index) {
  // An index past the end counts as the end. In "für alt" the wide index 4 becomes 5, as "ü" takes
  // two bytes.
  return static_cast<int>(platform::ToUtf8(text.substr(0, std::min(index, text.size()))).size());
}

}  // namespace

// Works on a copy, so the caller's text stays as it was until WriteBack; a null target gives an
// empty text.
SpellChecker::SpellChecker(wxWindow* parent, std::wstring* target)
    : Form(parent, ResourceFile(), kObject), target_(target), text_(target ? *target : std::wstring()),
      textMode_(true) {}

SpellChecker::SpellChecker(wxWindow* parent, wxXmlNode* root)
    : Form(parent, ResourceFile(), kObject), root_(root), textMode_(false) {
  // No node is current until one is found: a document without text keeps its root untouched.
  if (root_) FindTextNode(root_);
}

SpellChecker::~SpellChecker() = default;

int SpellChecker::ShowModal() {
  Load();
  if (!GetWindow()) {
    util::DebugOutput(L"SpellChecker: the object SPELL_CHECKER could not be built from \"maint.xrc\".");
    // No member may be touched after this line.
    delete this;
    return 0;
  }
  return Form::ShowModal();
}

bool SpellChecker::OnInitForm() {
  // Both controls are checked up front because the first search already writes to them.
  auto* context = GetControl<TextCtrl>(kContext);
  if (!context || !GetControl<SuperList>(kSuggestions)) {
    util::DebugOutput(L"SpellChecker: SPELL_CHECKER needs TXT_CONTEXT as a text box and LST_SUGGESTIONS as a list.");
    return false;
  }
  // F7 in the context box must not open a second dialog.
  context->SetSpellCheck(false);
  if (!speller_.HasSpeller()) {
    ShowMessage("Spell checking is unavailable: " + wxString(speller_.ErrorText()), "Spell check");
    return false;
  }
  // The first search runs before the dialog is shown, so a text without mistakes ends here with
  // false.
  return NextMisspelling();
}

bool SpellChecker::NextMisspelling() {
  bool found = false;
  // Node after node in document mode, as a loop: a long document must not deepen the stack.
  for (;;) {
    // Rebuilt for each node and each call, since text_ may have changed; the cookie's byte
    // position refers to this form.
    const std::string narrow = platform::ToUtf8(text_);
    for (;;) {
      speller_.CheckNext(narrow, cookie_);
      // An empty word means that the end of the text is reached.
      if (cookie_.Word().empty()) break;
      if (cookie_.Correct() != 1) {
        found = true;
        break;
      }
    }
    SetValue(kContext, "");
    ShowSuggestions(found ? cookie_.Suggestions() : std::vector<std::string>());
    if (found || textMode_) break;
    // Stored and marked before the next search, which then passes over this node and replaces
    // text_.
    StoreNode();
    if (!FindTextNode(root_)) break;
  }
  EnableButtons(kWordButtons, std::size(kWordButtons), found);
  if (!found) {
    Finish();
    return false;
  }
  const util::SpellCheckContext context = speller_.GetWordContext(text_, cookie_);
  context_ = context.text;
  wordOffset_ = context.offset;
  contextStart_ = context.start;
  // Counted after conversion, because the cookie holds the word in UTF-8 and the selection needs
  // characters.
  wordLength_ = static_cast<int>(platform::FromUtf8(cookie_.Word()).size());
  SetValue(kContext, context_);
  FocusControl(kContext);
  SelectWord();
  // Comes after the context box is filled, since OnTextChanged would enable Replace if filling the
  // box reports a change.
  EnableButtons(kReplaceButtons, std::size(kReplaceButtons), false);
  return true;
}

void SpellChecker::Finish() {
  ShowMessage("Finished checking spelling", "Spell check");
  WriteBack();
}

void SpellChecker::WriteBack() {
  if (textMode_) {
    if (target_) *target_ = text_;
  } else {
    // Only the current node is left to store; earlier ones were stored as the search moved on.
    StoreNode();
  }
}

void SpellChecker::ShowSuggestions(const std::vector<std::string>& suggestions) {
  auto* list = GetControl<SuperList>(kSuggestions);
  if (!list) return;
  auto* source = new util::DataSourceManual({util::DataSourceField(L"suggestion", util::VariantString)});
  for (const std::string& suggestion : suggestions) source->AddRow({util::Variant(platform::FromUtf8(suggestion))});
  list->Clear();
  list->SetDataSource(source, "suggestion", true);
  // A width of 1.0 is a share and not one pixel, so the single column fills the list.
  list->SetColumns({SuperListColumn("sug", SuperListField(source, L"suggestion"), 0, 1.0)});
  if (list->GetListBox()) list->GetListBox()->SelectByKey("0");
}

// Any change in the box's length is put down to the word itself. A word of 4 characters at offset
// 10, in a context grown from 40 to 42, is selected from 10 to 16.
void SpellChecker::SelectWord() {
  const int grown = static_cast<int>(GetValue(kContext).length()) - static_cast<int>(context_.size());
  SetTextSelection(kContext, wordOffset_, wordOffset_ + wordLength_ + grown);
}

// Call it after text_ has been changed, as the byte position is worked out from the present text.
void SpellChecker::ResumeAt(size_t index) { cookie_.Restart(Utf8Index(text_, index)); }

void SpellChecker::EnableButtons(const wxString* names, size_t count, bool enable) {
  for (size_t i = 0; i < count; ++i) SetPropertyBool(names[i], kPropEnabled, enable);
}

bool SpellChecker::FindTextNode(wxXmlNode* start) {
  std::vector<wxXmlNode*> pending;
  for (wxXmlNode* sibling = start; sibling; sibling = sibling->GetNext()) {
    pending.assign(1, sibling);
    while (!pending.empty()) {
      wxXmlNode* node = pending.back();
      pending.pop_back();
      if (IsCheckable(node)) {
        // Earlier Replace All choices are applied before checking, so those words are not offered
        // again; the node itself changes only in StoreNode.
        text_ = ApplyReplacements(node->GetContent().ToStdWstring());
        node_ = node;
        cookie_.Restart(0);
        return true;
      }
      // Children in document order: the first child is taken next.
      const size_t at = pending.size();
      // Inserting at a fixed index pushes earlier children towards the back, so the first child
      // ends up last and is popped next.
      for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(at), child);
    }
  }
  return false;
}

std::wstring SpellChecker::ApplyReplacements(const std::wstring& text) const {
  std::wstring copy = text;
  if (copy.empty()) return copy;
  // Pairs run in the sorted order of their words, each on the result of the one before.
  for (const auto& [word, replacement] : replacements_) util::ReplaceWords(copy, word, replacement);
  return copy;
}

void SpellChecker::StoreNode() {
  // There is no current node when the document has nothing to check, and its root then stays
  // unchanged.
  if (textMode_ || !node_) return;
  node_->SetContent(text_);
  if (!node_->HasAttribute("spellChecked")) node_->AddAttribute("spellChecked", "true");
}

void SpellChecker::OnClick(ClickEvent& event) {
  const wxString& name = event.name;
  if (name == "BTN_OK") {
    // With a suggestion selected, OK first runs the Replace branch, so that the contents of the
    // context box reach text_ before the write-back.
    if (!GetValue(kSuggestions).empty()) {
      ClickEvent replace("BTN_REPLACE", wxString());
      OnClick(replace);
    }
    WriteBack();
    Close(1);
    return;
  }
  if (name == "BTN_CANCEL") {
    Close(2);
    return;
  }
  if (name == kSuggestions) {
    const wxString suggestion = GetValue(kSuggestions);
    if (suggestion.empty()) return;
    wxString value = GetValue(kContext);
    const int grown = static_cast<int>(value.length()) - static_cast<int>(context_.size());
    // Replaces the word as it now stands, so another suggestion can be tried: after "teh" became
    // "then", grown is 1 and the next click replaces 4 characters.
    value.replace(wordOffset_, wordLength_ + grown, suggestion);
    SetValue(kContext, value);
    SelectWord();
    EnableButtons(kReplaceButtons, std::size(kReplaceButtons), true);
    return;
  }

  const std::wstring word = platform::FromUtf8(cookie_.Word());
  if (name == "BTN_IGNORE") {
    // Nothing to do but move on.
  } else if (name == "BTN_IGNORE_ALL") {
    speller_.AddToSession(cookie_.Word());
    speller_.SaveWordLists();
  } else if (name == "BTN_ADD") {
    speller_.AddToPersonal(cookie_.Word());
    speller_.SaveWordLists();
  } else if (name == "BTN_REPLACE") {
    const std::wstring value = GetValue(kContext).ToStdWstring();
    const int grown = static_cast<int>(value.size()) - static_cast<int>(context_.size());
    // Swaps the whole original context for the box's contents, so edits around the word are kept
    // too. The length must be that of context_, which is the stretch still present in text_.
    text_.replace(contextStart_, context_.size(), value);
    // On just after the word as the user left it, so words after it in the context are checked.
    ResumeAt(static_cast<size_t>(contextStart_ + wordOffset_ + wordLength_ + grown));
  } else if (name == "BTN_REPLACE_ALL") {
    const std::wstring suggestion = GetValue(kSuggestions).ToStdWstring();
    if (suggestion.empty()) return;
    // Remembered for the nodes still to come, where FindTextNode applies it.
    replacements_[word] = suggestion;
    // Passed by address because replacements earlier in the text can shift the current word.
    size_t at = static_cast<size_t>(contextStart_ + wordOffset_);
    util::ReplaceWords(text_, word, suggestion, &at);
    ResumeAt(at + suggestion.size());
  } else {
    // Other controls must not move the check on to the next word.
    return;
  }
  if (!NextMisspelling()) Close(1);
}

// Replace takes its text from the context box and not from the list, so it relies on the single
// click having put the suggestion there.
void SpellChecker::OnDoubleClick(ClickEvent& event) {
  if (event.name != kSuggestions) return;
  ClickEvent replace("BTN_REPLACE", wxString());
  OnClick(replace);
}

void SpellChecker::OnFocus(FocusEvent& event) {
  if (event.name != kContext) return;
  SetValue(kSuggestions, "0");
  if (GetControl<TextCtrl>(kContext)) SelectWord();
}

// Text typed by hand can replace this one word only, because Replace All takes its replacement
// from the suggestion list and not from the box.
void SpellChecker::OnTextChanged(const wxString& name) {
  if (name != kContext) return;
  SetPropertyBool("BTN_REPLACE", kPropEnabled, true);
  SetPropertyBool("BTN_REPLACE_ALL", kPropEnabled, false);
}

}  // namespace gui
