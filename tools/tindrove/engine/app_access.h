// What the engine, its threads and the status function read from the application object.
// App fills these in as it starts; tests set them directly.
#pragma once

#include <string>

#include "engine/application_names.h"

class UpdateEngine;
class wxEvtHandler;
namespace util {
class Progress;
}

// The settings folder of this run ("recent.xml", downloads, client-module lists, install notes):
// root's runs keep the machine's, an ordinary user's run the user's own (see PrepareSettingsFolder).
std::wstring GetSettingsFolder();
void SetSettingsFolder(const std::wstring& folder);

// Where the archives to install and the check that recorded their digests are: the settings folder,
// except in an elevated copy, which installs what the user who asked for it downloaded. Setting the
// settings folder sets this one back to it.
std::wstring GetDownloadsFolder();
void SetDownloadsFolder(const std::wstring& folder);

// The machine's settings folder below the common application-data folder, which only root's runs
// write; an ordinary user's run reads what all users share from it (see settings_read.h).
std::wstring MachineSettingsFolder();
// The same folder below a user's data folder ("~/.local/share").
std::wstring UserSettingsFolder(const std::wstring& dataFolder);

// The `subkey` option (letters only), empty when not given; the scan clears it when it
// finds nothing under it.
std::wstring GetSubkey();
void SetSubkey(const std::wstring& subkey);

// The engine of the current run, or null.
UpdateEngine* GetEngine();
void SetEngine(UpdateEngine* engine);

// A copy of the engine's names table; empty while there is no engine.
ApplicationNames GetApplicationNames();

// The updater's version text from its own program's version block, read once.
std::wstring GetUpdaterVersion();

// The updater's main window, or null without one. Setting another value (null when the window
// goes away) also keeps status reports from reaching the old one. SetMainForm, with the window
// code (download_thread_event.h), also has reports posted to the window as events;
// StoreMainForm is the storing half.
wxEvtHandler* GetMainForm();
void StoreMainForm(wxEvtHandler* form);

// The progress dialog of the `auto` mode, or null without one; replacing it works as above.
util::Progress* GetProgressWindow();
void SetProgressWindow(util::Progress* progress);

// Told the old main window or progress dialog (the other one null) when it is replaced. The
// status function installs it when it first reads them, to drop what it kept of the old one.
using StatusTargetForgetter = void (*)(const wxEvtHandler* form, const util::Progress* progress);
void SetStatusTargetForgetter(StatusTargetForgetter forget);
