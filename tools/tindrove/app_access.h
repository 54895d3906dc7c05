// What the engine, its threads and the status function read from the application object.
// App fills these in as it starts; tests set them directly.
#pragma once

#include <string>

class wxEvtHandler;
namespace util {
class Progress;
}

// The settings folder ("recent.xml", downloads, client-module lists).
std::wstring GetSettingsFolder();
void SetSettingsFolder(const std::wstring& folder);

// The updater's main window, or null without one. Setting another value (null when the window
// goes away) also keeps status reports from reaching the old one.
wxEvtHandler* GetMainForm();
void SetMainForm(wxEvtHandler* form);

// The progress dialog of the `auto` mode, or null without one; replacing it works as above.
util::Progress* GetProgressWindow();
void SetProgressWindow(util::Progress* progress);
