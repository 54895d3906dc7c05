// Running the updater's own program with administrator rights, and what the elevated copy
// needs to know about the user who asked for it. docs/platform.md, "Elevation".
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The path of the running program (/proc/self/exe), as read at the first call; empty when it
// cannot be read. Programs call it as they start, before anything can replace their file.
std::string OwnExecutable();

// Starts the running program through the launcher in $VOSTREL_ELEVATE (default "pkexec") with
// the arguments, waits for it and gives its exit code. None when the launcher cannot start or
// reports that the user dismissed or was refused the elevation (exit codes 126 and 127).
std::optional<int> RunElevated(const std::vector<std::string>& arguments);

// In a process running as root: the user who asked for the elevation ($PKEXEC_UID). None
// otherwise.
std::optional<uid_t> ElevationRequester();

// Whether no ordinary user other than `owner` can replace or change the file: it is a regular
// file (not a link) owned by root or `owner`, writable by nobody else, and every folder above it
// is owned by root or `owner` and writable by nobody else (unless sticky).
bool IsSafeFromOtherUsers(const std::string& path, uid_t owner);

// The same for a folder that a run as root writes into: a real folder (not a link) owned by root
// or `owner` and writable by nobody else (sticky is not enough: another user could still add
// names there), below folders that pass the file's rule.
bool IsFolderSafeFromOtherUsers(const std::string& path, uid_t owner);

// Gives a regular file that this process owns to the user (and the user's group). Links and
// files with more than one name are left alone. False when nothing was changed.
bool GiveFileToUser(const std::string& path, uid_t user);
// The same for the file `name` in the folder open as `folder` (a descriptor, or AT_FDCWD), so that
// a folder switched for a link after it was opened changes nothing elsewhere.
bool GiveFileToUserAt(int folder, const std::string& name, uid_t user);

}  // namespace platform
