/*
 * Gives the fuzz targets their process-wide setup, and a scratch folder through which input
 * reaches code that reads files. Setup does its work on the first call only, and the folder's path
 * is likewise a static made on first use, so the file helpers all work below one folder for the
 * life of the process. At exit the folder goes with everything in it.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "platform/platform.h"
#include "util/debug_output.h"

namespace fuzz {

namespace {

void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
               static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
               static_cast<const char*>(msg.utf8_str()));
  std::abort();
}

void RemoveScratch() {
  // The error code overload keeps a failed removal from throwing out of an exit handler, which
  // would terminate the process.
  std::error_code ec;
  std::filesystem::remove_all(ScratchFolder(), ec);
}

}  // namespace

void Setup() {
  static const bool ready = [] {
    // Dates are read and written in the zone the tests use.
    ::setenv("TZ", "Europe/London", 1);
    ::tzset();
    // Started once and never ended: the targets run until the process exits. A target that
    // needs the windowing toolkit has started it already.
    if (!wxAppConsole::GetInstance()) {
      static wxInitializer* init = new wxInitializer;
      if (!init->IsOk()) std::abort();
    }
    wxSetAssertHandler(AbortOnAssert);
    wxLog::EnableLogging(false);
    // Diagnostic lines about bad input are expected by the thousand.
    util::SetDebugOutput(new NullOutput);
    // Called before the handler is registered: exit undoes things in reverse order, so the path
    // string is still alive when RemoveScratch reads it.
    ScratchFolder();
    std::atexit(RemoveScratch);
    return true;
  }();
  (void)ready;
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostrel-fuzz-XXXXXX";
    // mkdtemp writes the generated name over the six X's in place, so the string itself becomes
    // the path.
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  // A stream creates no folders: those within the name must exist already, for example through
  // FreshFolder.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::string WriteScratch(const std::string& name, const std::string& bytes) {
  return WriteScratch(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string FreshFolder(const std::string& name) {
  const std::string path = ScratchFolder() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path, ec);
  return path;
}

std::wstring Text(const uint8_t* data, size_t size) {
  return platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
}

std::wstring Text(const std::string& bytes) { return platform::FromUtf8(bytes); }

std::pair<std::string, std::string> SplitAtNul(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  // A NUL as the last byte gives an empty second part too; only the first part's length tells the
  // two cases apart.
  if (nul == std::string::npos) return {all, ""};
  return {all.substr(0, nul), all.substr(nul + 1)};
}

}  // namespace fuzz
