// What the engine and its tests share of the update check.
#pragma once

#include <string>

#include "engine/update_request.h"

namespace net {
class DownloadAgent;
}

// "action=check" followed by the fields of every new request, in list order.
std::wstring BuildCheckBody(const UpdateRequestList& requests);

// Whether a value from the server can become a file name or a command-line argument: it may not
// leave its folder or split an argument (no "/", "\", "..", blanks or control characters).
bool IsSafeServerValue(const std::wstring& value);

// Why the agent's last transfer failed, as one line: its error, or the server's status (and where a
// redirection pointed, as redirections are not followed).
std::wstring TransferFailure(const net::DownloadAgent& agent);
