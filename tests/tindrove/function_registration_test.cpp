#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "engine/app_core.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "engine_fixture.h"
#include "util/debug_output.h"

namespace {

class FunctionRegistration : public MachineTest {
 protected:
  FunctionRegistration() : home_("HOME", dir_.path().c_str()) { comp::ClearFunctionHandlers(); }
  ~FunctionRegistration() override {
    comp::ClearFunctionHandlers();
    util::SetDebugOutput(nullptr);  // the core installs its null sink
    wxHandleFatalExceptions(false);
  }

  static void ReadCommandLine(AppCore& core, std::vector<const char*> args) {
    args.insert(args.begin(), "tindrove");
    wxCmdLineParser parser(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    AppCore::DescribeCommandLine(parser);
    ASSERT_EQ(parser.Parse(false), 0);
    core.ReadCommandLine(parser);
  }

  static bool AllStandardNamesRegistered() {
    for (const auto& entry : comp::StandardFunctionTable()) {
      auto* handler = comp::GetFunctionHandler(entry.name, nullptr);
      if (!dynamic_cast<comp::StandardFunctionHandler*>(handler)) return false;
    }
    return true;
  }

  static bool AnyNameRegistered() {
    for (const auto& entry : comp::StandardFunctionTable())
      if (comp::IsFunction(entry.name)) return true;
    return false;
  }

  testsupport::ScopedEnv home_;
};

TEST_F(FunctionRegistration, ACommandLineRunHasTheStandardFunctionsUntilShutdown) {
  AppCore core(*wxAppConsole::GetInstance());
  ReadCommandLine(core, {"/cmd"});
  ASSERT_TRUE(core.Init());
  EXPECT_TRUE(AllStandardNamesRegistered());
  core.Exit();
  EXPECT_FALSE(AnyNameRegistered());
}

TEST_F(FunctionRegistration, ARefusedSecondInstanceLeavesNoneRegistered) {
  // The first instance is another process: it holds the name until its pipe closes.
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t first = ::fork();
  ASSERT_NE(first, -1);
  if (first == 0) {
    ::close(hold[1]);
    wxSingleInstanceChecker checker;
    const char ok = checker.Create("Vostrel-Update-" + wxGetUserId()) ? 1 : 0;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
    char c;
    n = ::read(hold[0], &c, 1);
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);

  AppCore core(*wxAppConsole::GetInstance());
  ReadCommandLine(core, {"/auto", "/silent"});
  EXPECT_FALSE(core.Init());
  EXPECT_FALSE(AnyNameRegistered());

  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) ::close(fd);
  int status = 0;
  ::waitpid(first, &status, 0);
}

}  // namespace
