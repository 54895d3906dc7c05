// The reference of the window benchmark: the least a wxWidgets program does to paint a dialog.
// It reports its first paint through the same seam as tindrove: the line "MAIN" and its process
// id appended to the file VOSTREL_FIRST_PAINT names.
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

class ReferenceApp : public wxApp {
 public:
  bool OnInit() override {
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Reference", wxDefaultPosition, wxSize(800, 500));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, "A dialog"), 1, wxALL, 10);
    sizer->Add(new wxButton(dialog, wxID_OK, "Close"), 0, wxALL | wxALIGN_RIGHT, 10);
    dialog->SetSizer(sizer);
    dialog->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      event.Skip();
      if (reported_) return;
      reported_ = true;
      const char* path = std::getenv("VOSTREL_FIRST_PAINT");
      if (!path) return;
      const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return;
      const std::string line = "MAIN " + std::to_string(::getpid()) + "\n";
      const ssize_t written = ::write(fd, line.data(), line.size());
      (void)written;
      ::close(fd);
    });
    dialog->Show();
    return true;
  }

 private:
  bool reported_ = false;
};

}  // namespace

wxIMPLEMENT_APP(ReferenceApp);
