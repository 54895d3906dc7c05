/*
 * Forwards each spell-check request to the function installed for its kind of content, plain text
 * or XML tree, and logs and returns 0 while that pointer is null.
 */
#include "gui/controls/spell_check_dialog.h"

#include "util/debug_output.h"

namespace gui {

namespace {

struct Dialogs {
  TextSpellCheck text = nullptr;
  DocumentSpellCheck document = nullptr;
};

// A function-local static exists from its first use, so installing works even during static
// initialisation.
Dialogs& Installed() {
  static Dialogs dialogs;
  return dialogs;
}

}  // namespace

void SetSpellCheckDialogs(TextSpellCheck text, DocumentSpellCheck document) { Installed() = {text, document}; }

int ShowSpellCheck(wxWindow* parent, std::wstring* text) {
  if (Installed().text) return Installed().text(parent, text);
  util::DebugOutput(L"ShowSpellCheck() Error: no spell-check dialog is installed.");
  return 0;
}

int ShowSpellCheck(wxWindow* parent, wxXmlNode* root) {
  if (Installed().document) return Installed().document(parent, root);
  util::DebugOutput(L"ShowSpellCheck() Error: no spell-check dialog is installed.");
  return 0;
}

}  // namespace gui
