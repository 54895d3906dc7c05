/*
 * Sends checks and download requests to a test server and looks at both ends: the form body that
 * arrives there, and what the reply leaves in the request list, in last_error and in recent.xml.
 * Most tests set the server's reply first, then take a new engine from the fixture and call
 * SendCheck, so recent.xml on disk is what one check hands to the next. The clock is fixed for
 * each test because the check time is written into that file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "engine/update_engine.h"
#include "util/clock.h"

namespace {

namespace fs = std::filesystem;

// 7 September 2024, 09:05:03. Day, hour, minute and second have one digit each, so the text form
// must pad them with zeros. There are no milliseconds, which that text would lose when it is read
// back.
wxDateTime FixedNow() { return wxDateTime(7, wxDateTime::Sep, 2024, 9, 5, 3); }

class Check : public ServerMachine {
 protected:
  // SetClock returns the clock it replaces. The destructor puts that one back, or later tests in
  // the same process would run with the fixed time.
  Check() : oldClock_(util::SetClock(&FixedNow)) {}
  ~Check() override { util::SetClock(oldClock_); }

  // An engine whose requests are those of the installed application a (and its modules).
  std::unique_ptr<UpdateEngine> Engine() {
    auto engine = std::make_unique<UpdateEngine>();
    SetEngine(engine.get());
    // The key is a pair: the number from the archived attribute, then the short name.
    engine->names.entries = {{{0, L"a"}, L"App A"}};
    // The application goes before its module, since the body builder leaves out a module that has
    // no application listed ahead of it.
    engine->requests.push_back(new UpdateRequestApp(L"a", L"", L"1.000.0.0001"));
    // Only the application is marked. The mapping test below expects the mark on the offered
    // module too, but not on the offered data file.
    engine->requests.back()->is_protected = true;
    engine->requests.push_back(new UpdateRequestApp(L"a", L"m", L"2.0.0.0"));
    return engine;
  }
  fs::path Recent() const { return settings() / "recent.xml"; }

  util::ClockFunction oldClock_;
};

TEST_F(Check, SendsTheBodyExactlyAsBuilt) {
  // An empty update list is a valid reply, so the check succeeds and only the request matters
  // here.
  server_.SetCheckReply(testsupport::Reply::Ok("<update/>"));
  UpdateEngine engine;
  engine.requests = {new UpdateRequestApp(L"a", L"", L"1.0.0.1"), new UpdateRequestApp(L"a", L"m", L"2.0.0.0"),
                     new UpdateRequestApp(L"b", L"", L"")};
  ASSERT_TRUE(engine.SendCheck()) << platform::ToUtf8(engine.last_error);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "POST");
  EXPECT_EQ(server_.Requests()[0].Path(), "/update.php");
  // The module goes under its application's index as name/version, so a and m share index 0. The
  // application b has an empty version and sends no ver[1] at all.
  EXPECT_EQ(server_.Requests()[0].body, "action=check&app[0]=a&ver[0]=1.0.0.1&client[0][]=m/2.0.0.0&app[1]=b");
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the version after the slash open.
  EXPECT_EQ(server_.Requests()[0].Header("User-Agent").rfind("Vostrel Update/", 0), 0u);
}

TEST_F(Check, MapsTheReplyAddsModulesAndKeepsTheFirstReply) {
  AddKey(kCurrent, "A", AddProgram("A", "a", "1.0.0.1"));
  // A data file is stored as the application's short name plus the file name: a and rates give
  // arates.xml. Its presence is what keeps rates from being offered.
  Write("apps/A/updates/arates.xml", "<installed/>");
  // A module may be named by the client or the component attribute. The entries with a path as
  // module name or a space in the version, and the unknown element, must leave no request behind.
  const std::string reply =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n"
      "<app app=\"a\" ver=\"1.000.0.0002\" md5=\"0123\" name=\"A 1.2\">Better A</app>\n"
      "<client app=\"a\" client=\"m\" ver=\"2.0.0.0\"/>\n"
      "<client app=\"a\" component=\"new\" ver=\"1.0.0.5\">New module</client>\n"
      "<client app=\"a\" component=\"../../evil\" ver=\"1.0.0.5\"/>\n"
      "<client app=\"a\" client=\"bad\" ver=\"1.0.0.5 x\"/>\n"
      "<data app=\"a\"><f file=\"rates\" name=\"Rates\"/><f file=\"tax\" name=\"Tax\">Tax tables</f></data>\n"
      "<names><name short=\"a\" full=\"App A\"/><name short=\"z\" full=\"Zed\" archived=\"1\"/></names>\n"
      "<unknown app=\"a\"/>\n"
      "</update>\n";
  server_.SetCheckReply(testsupport::Reply::Ok(reply));
  auto engine = Engine();
  ASSERT_TRUE(engine->SendCheck());

  struct Expected {
    std::wstring client, ver;
    int status;
    std::wstring name;
    bool archive, isProtected;
  };
  const Expected expected[] = {
      {L"", L"1.000.0.0002", 2, L"A 1.2", true, true},
      {L"m", L"2.0.0.0", 1, L"Client data update", true, false},
      {L"new", L"1.0.0.5", 2, L"Client data update", true, true},  // offered, not installed
      {L"tax", L"", 2, L"Tax", false, false},                       // rates is installed already
  };
  // This has to stop the test on a mismatch, as the loop below indexes the list by the size of the
  // table.
  ASSERT_EQ(engine->requests.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto* r = engine->requests[i];
    EXPECT_EQ(r->app, L"a");
    EXPECT_EQ(r->client, expected[i].client) << i;
    EXPECT_EQ(r->ver, expected[i].ver) << i;
    EXPECT_EQ(r->status, expected[i].status) << i;
    EXPECT_EQ(r->name, expected[i].name) << i;
    EXPECT_EQ(r->is_archive, expected[i].archive) << i;
    EXPECT_EQ(r->is_protected, expected[i].isProtected) << i;
  }
  EXPECT_EQ(engine->requests[0]->details, L"Better A");
  EXPECT_EQ(engine->requests[0]->md5, L"0123");
  EXPECT_EQ(engine->requests[3]->details, L"Tax tables");
  // Found by the short name alone, although the entry is stored with archived number 1.
  EXPECT_EQ(engine->names.DisplayName(L"z"), L"Zed");
  // The first reply is kept byte for byte, with its plain line feeds.
  EXPECT_EQ(testsupport::ReadFile(Recent()), reply);
}

TEST_F(Check, LaterRepliesAreMergedWithTheCheckTime) {
  server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"a\" ver=\"1\"/><client app=\"a\" client=\"m\"/></update>"));
  ASSERT_TRUE(Engine()->SendCheck());
  // The first reply is stored as it came, so no time element is added to it.
  EXPECT_EQ(testsupport::ReadFile(Recent()).find("<time"), std::string::npos);

  server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"a\" ver=\"2\"/><x/></update>"));
  ASSERT_TRUE(Engine()->SendCheck());
  // The old entry for application a is dropped and the new one goes to the end with the rest of
  // the reply, while the module's entry, which this reply doesn't mention, stays. The time element
  // is created last because the file had none.
  EXPECT_EQ(testsupport::ReadFile(Recent()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><client app=\"a\" client=\"m\"/>"
            "<app app=\"a\" ver=\"2\"/><x/><time check=\"07 Sep 2024 09:05:03\"/></update>\n");

  // A new engine reads the check time back.
  EXPECT_EQ(Engine()->last_check, FixedNow());
}

// A reply that is not an update list tells nothing, not even that nothing is offered: the check
// fails and says why, and the reply is not kept.
TEST_F(Check, RepliesThatAreNotUpdatesFailSayingWhyAndAreNotKept) {
  // Readable XML with another root is reported with the root's name. The truncated list and the
  // name with an escape character are not well formed, so they get the general text and none of
  // the reply is quoted.
  const std::pair<const char*, std::wstring> cases[] = {
      {"<html>maintenance</html>", L"Bad response from update server: the reply is a \"html\" document, not an update list"},
      {"not xml at all", L"Bad response from update server: the reply is not readable XML"},
      {"<update><app app=\"a\" ver=\"2.0.0.0\"/>", L"Bad response from update server: the reply is not readable XML"},
      {"<\x1b[31mx/>", L"Bad response from update server: the reply is not readable XML"},
  };
  for (const auto& [body, error] : cases) {
    server_.SetCheckReply(testsupport::Reply::Ok(body));
    auto engine = Engine();
    EXPECT_FALSE(engine->SendCheck()) << body;
    EXPECT_EQ(engine->last_error, error) << body;
    // The request still counts as unanswered, not as up to date.
    EXPECT_EQ(engine->requests[0]->status, UpdateRequest::StatusNew);
    EXPECT_FALSE(fs::exists(Recent())) << body;
  }
  // The loop began without the file; now one exists, and a refused reply must not change it
  // either.
  Write("settings/recent.xml", "<update><app app=\"a\"/></update>");
  server_.SetCheckReply(testsupport::Reply::Ok("<html/>"));
  EXPECT_FALSE(Engine()->SendCheck());
  EXPECT_EQ(testsupport::ReadFile(Recent()), "<update><app app=\"a\"/></update>");
}

TEST_F(Check, FailuresSetTheErrorTextAndLeaveRecentAlone) {
  Write("settings/recent.xml", "<update><app app=\"a\"/></update>");
  struct Case {
    testsupport::Reply reply;
    std::wstring error;  // the text, or its start when the agent's error text follows
    bool exact;
  };
  // The status, and where a redirection pointed: redirections are not followed.
  const Case cases[] = {
      {testsupport::Reply::Ok(""), L"Bad response from update server", true},
      {testsupport::Reply::Status(500, "<update/>"), L"Problem checking for updates!\nthe server answered with status 500",
       true},
      {testsupport::Reply::Status(404), L"Problem checking for updates!\nthe server answered with status 404", true},
      {testsupport::Reply::Redirect("https://elsewhere.invalid/update.php", 307),
       L"Problem checking for updates!\nthe server answered with status 307, a redirection to "
       L"https://elsewhere.invalid/update.php, which is not followed",
       true},
      {testsupport::Reply::Redirect("/moved/update.php", 301),
       L"Problem checking for updates!\nthe server answered with status 301, a redirection to " +
           platform::FromUtf8(server_.BaseUrl()) + L"/moved/update.php, which is not followed",
       true},
      // The server's text reaches terminals: no escape sequence, and not without end.
      {testsupport::Reply::Redirect("https://x.invalid/\x1b[2J" + std::string(300, 'a'), 302),
       L"Problem checking for updates!\nthe server answered with status 302, a redirection to https://x.invalid/"
       L"\\x1B[2J" + std::wstring(200 - 22, L'a') + L"..., which is not followed",
       true},
  };
  // The status decides before the body is read, so a 500 with a valid list still fails. A relative
  // redirection is shown as a full address. The long one is cut after 200 characters, counted
  // before escaping: the address up to and including [2J has 22, which leaves 178 of the letter a,
  // and the escape character is then written as four.
  for (const auto& c : cases) {
    server_.SetFailure(c.reply);
    auto engine = Engine();
    EXPECT_FALSE(engine->SendCheck());
    if (c.exact) {
      EXPECT_EQ(engine->last_error, c.error);
    } else {
      EXPECT_EQ(engine->last_error.rfind(c.error, 0), 0u) << platform::ToUtf8(engine->last_error);
    }
    EXPECT_EQ(engine->requests[0]->status, UpdateRequest::StatusNew);
  }
  // With the server gone there is no status to report, so the text comes from the agent.
  server_.Stop();
  auto engine = Engine();
  EXPECT_FALSE(engine->SendCheck());
  EXPECT_EQ(engine->last_error.rfind(L"Problem checking for updates!\n", 0), 0u);
  // The fixed first line is 30 characters long with its line feed, so anything above that is text
  // from the agent.
  EXPECT_GT(engine->last_error.size(), 30u);  // the agent's own text follows
  EXPECT_EQ(testsupport::ReadFile(Recent()), "<update><app app=\"a\"/></update>");
}

TEST_F(Check, DownloadRequestBodies) {
  UpdateEngine engine;
  UpdateRequestApp app(L"a", L"", L"1.0.0.1");
  app.ver = L"1.0.0.2";
  UpdateRequestApp module(L"a", L"m", L"0.0.0.0");
  UpdateRequestData data(L"a", L"rates");
  UpdateRequestData unnamed(L"a", L"");
  // The casts give the braced list a single element type, which the loop needs since the objects
  // are of two classes.
  for (const UpdateRequest* r : {static_cast<const UpdateRequest*>(&app), static_cast<const UpdateRequest*>(&module),
                                 static_cast<const UpdateRequest*>(&data), static_cast<const UpdateRequest*>(&unnamed)}) {
    auto agent = engine.CreateDownloadAgent(*r);
    ASSERT_TRUE(agent);
    agent->Perform();
  }
  // Applications and modules ask with dl, data files with lu. A data request without a file name
  // leaves the field out instead of sending it empty.
  EXPECT_EQ(Bodies(), (std::vector<std::string>{"app=a&ver=1.0.0.2&action=dl", "app=a&client=m&ver=0.0.0.0&action=dl",
                                                "app=a&file=rates&action=lu", "app=a&action=lu"}));

  UpdateRequestApp noApp(L"", L"", L"1.0.0.0");
  UpdateRequestApp noVersion(L"a", L"", L"");
  UpdateRequestData noAppData(L"", L"rates");
  // Without an application, or for a program without a version, no agent is created, so callers
  // must test the pointer before they use it.
  EXPECT_FALSE(engine.CreateDownloadAgent(noApp));
  EXPECT_FALSE(engine.CreateDownloadAgent(noVersion));
  EXPECT_FALSE(engine.CreateDownloadAgent(noAppData));
}

}  // namespace
