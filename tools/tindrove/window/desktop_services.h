// What the updater's windows ask of the desktop: the elevation shield on a button, the icon of
// an application's program, starting the updater anew, and the report of the main window's
// first paint. docs/platform.md, "Updater windows", tells how each maps onto this host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>

class wxAnyButton;
class wxStaticBitmap;
class wxWindow;

// The shield drawn beside a button's label while the action needs administrator rights.
wxBitmap ShieldBitmap();
void SetButtonShield(wxAnyButton* button, bool shown);
bool HasButtonShield(const wxAnyButton* button);

// The icon theme's icon for the file's content type, at 48 x 48 (smaller icons scaled up).
// Empty when the file does not exist or the theme has no icon for it.
wxBitmap GetFileImage48(const std::wstring& path);

// Starts the updater's own program (its path as read at start, see platform::OwnExecutable) with
// the arguments, asynchronously and without a shell; the process id, 0 when it could not be
// started (then OwnProgramStartError says why).
long StartOwnProgram(const std::vector<std::string>& arguments);
std::string OwnProgramStartError();
// Replaces how StartOwnProgram starts it (tests record the call); null restores the real one.
using ProgramStarter = std::function<long(const std::vector<std::string>& arguments)>;
void SetProgramStarter(ProgramStarter starter);

// When the environment variable VOSTREL_FIRST_PAINT names a file (or FIFO), the first paint of
// the window appends the line "<name> <process id>\n" to it. Nothing happens without the variable.
void ReportFirstPaint(wxWindow* window, const std::string& name);

// Shows the image as the window's side panel over the panel's whole height: the panel's sizer
// item stretches, and a panel taller than the image (larger desktop text makes the window taller)
// shows the image stretched to it, so no strip is left below.
void FillSidePanel(wxStaticBitmap* side, const wxBitmap& image);
