// Stands in for an application with unsaved work. Asked to close, it asks "Save changes?" and stays
// until that is answered. It writes "asking" on standard output when the question shows, reads the
// answer as a line on standard input ("save", "discard" or "cancel"), and writes "kept" when a
// cancel keeps it running. It ends with exit code 0 once its window has closed.
#include <cstdio>
#include <string>

#include <glib-unix.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class SavePrompt : public wxDialog {
 public:
  explicit SavePrompt(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Save changes?") {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_YES, "Save"));
    buttons->Add(new wxButton(this, wxID_NO, "Don't Save"));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    SetSizerAndFit(buttons);
  }

  // The answer arrives on standard input while the dialog's own loop runs.
  int Ask() {
    const unsigned watch = g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &OnInput, this);
    CallAfter([] { Say("asking"); });
    const int answer = ShowModal();
    g_source_remove(watch);
    return answer;
  }

 private:
  static gboolean OnInput(gint fd, GIOCondition, gpointer self) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    auto* prompt = static_cast<SavePrompt*>(self);
    prompt->EndModal(line == "save" ? wxID_YES : line == "discard" ? wxID_NO : wxID_CANCEL);
    return G_SOURCE_CONTINUE;
  }
};

class Editor : public wxFrame {
 public:
  Editor() : wxFrame(nullptr, wxID_ANY, "Ledger") {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      SavePrompt prompt(this);
      if (prompt.Ask() == wxID_CANCEL && event.CanVeto()) {
        event.Veto();
        Say("kept");
        return;
      }
      Destroy();
    });
  }
};

class PromptApp : public wxApp {
 public:
  bool OnInit() override {
    (new Editor)->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(PromptApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
