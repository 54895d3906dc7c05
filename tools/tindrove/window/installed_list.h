// The window of the installed applications, opened by Check with Ctrl held: each application's
// icon, name, version and folder in a scrolled panel. It reads the application names through
// app_access.h.
#pragma once

#include <vector>

#include "gui/forms/form.h"
#include "engine/installed_app.h"

class InstalledList : public gui::Form {
 public:
  InstalledList(wxWindow* parent, std::vector<InstalledApp> apps);

  bool OnInitForm() override;
  // Its own button closes it, like Escape and the close box.
  bool OnClose() override { return true; }
  void OnClick(gui::ClickEvent& event) override;
  bool OnChanged(gui::UpdateEvent&) override { return true; }

 private:
  std::vector<InstalledApp> apps_;
};
