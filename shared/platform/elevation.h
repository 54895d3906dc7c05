// Running the updater's own program with administrator rights, and what the elevated copy
// needs to know about the user who asked for it. docs/platform.md, "Elevation".
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>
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

// The one rule of what no other user can change, for runs as root and ordinary runs alike. Other
// users are everyone but root and `owner` (TrustedUser()). A path is safe when every step of it
// from "/" down, as written and where its links lead, is owned by root or `owner`; a folder passed
// through is writable by neither group nor others, or sticky (others may add names there, but not
// rename or remove the next step, which is ours); and the last step is no link, is the kind asked
// for and is writable by neither group nor others, sticky or not: state is never kept directly in
// a folder where others may add names, such as /tmp.
enum class PathUse {
  kPassThrough,  // a folder that a path goes through
  kKeepIn,       // a folder that state is kept in
  kFile,         // a regular file that is read
};

// The user whose files a run trusts besides root's: the requester of an elevated copy (root's own
// for a plain run as root), else the running user.
uid_t TrustedUser();

// Why the open entry (its fstat) is not safe as the last step under the rule above: "is a symbolic
// link", "is not a folder", "is not a regular file", "belongs to user N", "is writable by other
// users". Empty when it is.
std::string WhyEntryNotSafe(const struct stat& st, uid_t owner, PathUse use);

// Why another user could change the full path or what it names, as a phrase after the path ("is a
// symbolic link", "belongs to user N", "is writable by other users", "is in the folder /x, which
// belongs to user N", "is in the folder /x, which other users can change", ...). Empty when none can.
std::string WhyOthersCanChange(const std::string& path, uid_t owner, PathUse use);

// WhyOthersCanChange(path, owner, kFile) is empty: no ordinary user other than `owner` can
// replace or change the file.
bool IsSafeFromOtherUsers(const std::string& path, uid_t owner);

// WhyOthersCanChange(path, owner, kKeepIn) is empty: a real folder no other user can add names
// in, switch or change.
bool IsFolderSafeFromOtherUsers(const std::string& path, uid_t owner);

// Gives a regular file that this process owns to the user (and the user's group). Links and
// files with more than one name are left alone. False when nothing was changed.
bool GiveFileToUser(const std::string& path, uid_t user);
// The same for the file `name` in the folder open as `folder` (a descriptor, or AT_FDCWD), so that
// a folder switched for a link after it was opened changes nothing elsewhere.
bool GiveFileToUserAt(int folder, const std::string& name, uid_t user);

}  // namespace platform
