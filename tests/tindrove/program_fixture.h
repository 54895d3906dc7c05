// A machine of its own for runs of the built program against the local update server.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tindrove_runner.h"

namespace fs = std::filesystem;

class TindroveProgram : public ServerMachine {
 protected:
  // The settings folder the program itself uses below the machine root.
  fs::path ProgramSettings() const { return dir_.path() / "c/ProgramData/Vostrel/Vostrel Updater"; }
  fs::path EarlierSettings() const { return dir_.path() / "c/ProgramData/Harbelane Software/Harbelane Updater"; }

  // An application the program finds: registry key, program file with a version, and its name in
  // the names table of "recent.xml" under the given settings folder.
  void Install(const std::string& key, const std::string& name, const std::string& version) {
    AddKey(kCurrent, key, AddProgram(key, name, version));
    names_ += "<name short=\"" + name + "\" full=\"Vostrel " + key + "\"/>";
  }
  void WriteNames(const fs::path& settings) const {
    fs::create_directories(settings);
    std::ofstream(settings / "recent.xml") << "<update><names>" + names_ + "</names></update>";
  }

  // Runs the program without a display unless `changes` gives one.
  TindroveRun Run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::map<std::string, std::optional<std::string>>& changes = {}) {
    static std::atomic<int> runs{0};
    const std::string pipe = "vostrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    std::map<std::string, std::optional<std::string>> env = {{"HOME", dir_.path().string()},
                                                             {"DISPLAY", std::nullopt},
                                                             {"WAYLAND_DISPLAY", std::nullopt},
                                                             {"no_proxy", std::nullopt},
                                                             {"NO_PROXY", std::nullopt},
                                                             {"VOSTREL_STATUS_PIPE", pipe}};
    for (const auto& [name, value] : changes) env[name] = value;
    return RunTindrove(args, env, input, dir_.path() / "run");
  }

  std::string names_;
};

