// The modal spell-check dialog: walks a plain text (text mode) or the text nodes of a rich-text
// XML document (document mode) word by word, stops at each misspelt word and offers its
// suggestions, ignoring, adding to the personal word list and replacing.
#pragma once

#include <map>
#include <string>

#include "gui/forms/form.h"
#include "util/spell_check.h"

class wxXmlNode;

namespace gui {

class SpellChecker : public Form {
 public:
  // Text mode: the caller's text, written back when checking finishes or OK is pressed.
  SpellChecker(wxWindow* parent, std::wstring* target);
  // Document mode: the text of every node "text" inside an element "text", in document order.
  SpellChecker(wxWindow* parent, wxXmlNode* root);
  ~SpellChecker() override;

  // 0 when nothing was misspelt (or checking could not run) and the window never showed; 1
  // when the text was checked to its end or OK was pressed; 2 on Cancel or Escape. The dialog
  // deletes itself, also when it could not be built.
  int ShowModal() override;

  bool OnInitForm() override;
  void OnClick(ClickEvent& event) override;
  void OnDoubleClick(ClickEvent& event) override;
  void OnFocus(FocusEvent& event) override;
  void OnTextChanged(const wxString& name) override;

  // True when a misspelt word is shown, false when checking has finished.
  bool NextMisspelling();
  // Makes the first unchecked text node from start on current; false when there is none.
  bool FindTextNode(wxXmlNode* start);
  // The recorded Replace All pairs applied to a copy of the text, whole words only.
  std::wstring ApplyReplacements(const std::wstring& text) const;
  // The current node takes the checked text and the mark that it was checked.
  void StoreNode();

  const std::wstring& GetText() const { return text_; }

 private:
  // The message, then the write-back of the text.
  void Finish();
  // The checked text goes to the caller's text (text mode) or into the current node.
  void WriteBack();
  void ShowSuggestions(const std::vector<std::string>& suggestions);
  // Selects the word in the context box, however long the user's edits made it.
  void SelectWord();
  // The next word is looked for from just after the wide index.
  void ResumeAt(size_t index);
  void EnableButtons(const wxString* names, size_t count, bool enable);

  util::SpellCheck speller_;
  util::SpellCheckCookie cookie_;
  std::wstring* target_ = nullptr;
  std::wstring text_;
  wxXmlNode* root_ = nullptr;
  wxXmlNode* node_ = nullptr;
  bool textMode_;
  std::wstring context_;
  int wordOffset_ = 0;
  int contextStart_ = 0;
  // The current word's length in characters.
  int wordLength_ = 0;
  std::map<std::wstring, std::wstring> replacements_;
};

}  // namespace gui
