// The spell-check dialog is a form over a list, above the text boxes that open it: the layer that
// has it installs it at start-up (`RegisterControlMakers`).
#pragma once

#include <string>

class wxWindow;
class wxXmlNode;

namespace gui {

// Each runs the dialog modally and gives its result (0: nothing was misspelt or checking could
// not run; see `SpellChecker::ShowModal`).
using TextSpellCheck = int (*)(wxWindow* parent, std::wstring* text);
using DocumentSpellCheck = int (*)(wxWindow* parent, wxXmlNode* root);

void SetSpellCheckDialogs(TextSpellCheck text, DocumentSpellCheck document);

// Text mode: corrects the text in place. 0 when no dialog is installed.
int ShowSpellCheck(wxWindow* parent, std::wstring* text);
// Document mode: the text nodes of a rich-text XML document. 0 when no dialog is installed.
int ShowSpellCheck(wxWindow* parent, wxXmlNode* root);

}  // namespace gui
