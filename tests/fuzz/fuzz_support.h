// What every fuzz target shares: wxWidgets' base started once, its assertions turned into
// aborts (an assertion reached by outside input is a fault), a private scratch folder and the
// input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts wx base (unless the windowing toolkit runs already) and the scratch folder; cheap after
// the first call.
void Setup();

// A folder of this process's own, removed at exit.
const std::string& ScratchFolder();
// Writes the bytes to the file below the scratch folder and returns its full path.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);
std::string WriteScratch(const std::string& name, const std::string& bytes);
// Empties a folder below the scratch folder (made when missing) and returns its full path.
std::string FreshFolder(const std::string& name);

// The bytes as UTF-8 text, as the program reads a file or typed text.
std::wstring Text(const uint8_t* data, size_t size);
std::wstring Text(const std::string& bytes);

// The bytes up to the first NUL, and those after it (empty without one).
std::pair<std::string, std::string> SplitAtNul(const uint8_t* data, size_t size);

}  // namespace fuzz
