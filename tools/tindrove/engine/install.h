// Helpers of the install pass (the pass itself is UpdateEngine::InstallUpdates).
#pragma once

#include <string>

// The download of that name in the folder: the exact name first, else the first name in text
// order that equals it without regard to case. Empty when there is none.
std::wstring FindDownload(const std::wstring& folder, const std::wstring& name);
