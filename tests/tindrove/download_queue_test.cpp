/*
 * Tests how UpdateEngine turns its request list into downloads, runs them one at a time, verifies
 * the files and prunes old archives. QueueDownloads marks the selected requests as downloading and
 * puts a thread for each into a process-wide list; the threads run in turn, and VerifyDownloads
 * then settles each request as ready or bad. The tests must wait for the list to empty between
 * those two calls. Queue works with a local server, a recording form and a fixed clock; the later
 * fixtures look at pruning and verification from files alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <wx/app.h>

#include "engine/download_queue.h"
#include "engine_fixture.h"
#include "install_fixture.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "util/c_number.h"
#include "util/clock.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Reply;

// A clock that stands still lets a test compare the stamped check time for equality.
wxDateTime FixedNow() { return wxDateTime(3, wxDateTime::Mar, 2025, 14, 30, 0); }

class Queue : public ServerMachine {
 protected:
  // SetClock hands back the clock it replaces. The clock is global, so the destructor restores it
  // for the tests that follow.
  Queue() : oldClock_(util::SetClock(&FixedNow)) {
    SetMainForm(&form_);
    ResetStatusTargets();
  }
  ~Queue() override {
    // Each test has to drain the list itself; a thread left over would report to a form that is
    // about to be destroyed.
    EXPECT_FALSE(DownloadsInProgress());
    SetMainForm(nullptr);
    ResetStatusTargets();
    util::SetClock(oldClock_);
  }

  // A selected archive request whose bytes the server offers at version `ver`.
  UpdateRequest* Offer(UpdateEngine& engine, const std::string& app, const std::string& client,
                       const std::string& ver, const std::string& bytes) {
    // The non-empty current version matters: a request without one counts as not installed and
    // gets no download.
    auto* request = new UpdateRequestApp(platform::FromUtf8(app), platform::FromUtf8(client), L"1.0.0.0");
    request->ver = platform::FromUtf8(ver);
    // The digest is taken from the offered bytes and is not updated when a test gives the server
    // another reply, which is how a wrong download is staged.
    request->md5 = Md5Hex(bytes);
    request->status = UpdateRequest::StatusOffered;
    engine.requests.push_back(request);
    server_.SetArchive(app, client, ver, Reply::Ok(bytes));
    return request;
  }
  // A data file has neither version nor digest here, so how its transfer ended is what
  // verification has to go by.
  UpdateRequest* OfferData(UpdateEngine& engine, const std::string& app, const std::string& file, Reply reply) {
    auto* request = new UpdateRequestData(platform::FromUtf8(app), platform::FromUtf8(file));
    request->status = UpdateRequest::StatusOffered;
    engine.requests.push_back(request);
    server_.SetDataFile(app, file, std::move(reply));
    return request;
  }

  // Polls until the list has emptied; false if it never does.
  static bool WaitForDownloads() {
    // Gives up after about a minute, so a thread that never leaves the list fails the test rather
    // than hanging it.
    for (int i = 0; i < 6000 && DownloadsInProgress(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !DownloadsInProgress();
  }
  // The status texts reported so far.
  std::vector<std::wstring> Reports() {
    // Texts posted by the download threads are queued until this call delivers them. The form's
    // record is not cleared, so a second call returns the earlier texts again.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::vector<std::wstring> texts;
    for (const auto& p : form_.posted)
      if (!p.text.empty()) texts.push_back(p.text);
    return texts;
  }
  std::vector<std::string> Downloaded() const {
    // Keeps the raw bodies of the archive and data file transfers and drops other requests, so
    // field order is part of what gets compared.
    std::vector<std::string> out;
    for (const auto& r : server_.Requests())
      if (r.Field("action") == "dl" || r.Field("action") == "lu") out.push_back(r.body);
    return out;
  }
  // The file name contains the version, as in b-3.0.0.0.zip, so the request's version must be set
  // before this is called.
  fs::path Download(const UpdateRequest* request) const { return settings() / platform::ToUtf8(request->GetFileName()); }

  RecordingForm form_;
  util::ClockFunction oldClock_;
};

TEST_F(Queue, DownloadsOneAfterAnotherInRequestOrder) {
  UpdateEngine engine;
  // The entries line up with `queued` below, which the logger relies on when it compares sizes by
  // index.
  const std::string bytes[] = {std::string(70000, 'a'), "module bytes", std::string(3000, 'b')};
  auto* a = Offer(engine, "a", "", "1.0.0.2", bytes[0]);
  auto* skipped = Offer(engine, "s", "", "1.0.0.1", "not wanted");
  skipped->status = UpdateRequest::StatusNotSelected;
  auto* m = Offer(engine, "a", "m", "2.0.0.1", bytes[1]);
  auto* none = Offer(engine, "n", "", "1.0.0.1", "nothing newer");
  none->status = UpdateRequest::StatusNoUpdate;
  auto* b = Offer(engine, "b", "", "3.0.0.0", bytes[2]);
  const UpdateRequest* queued[] = {a, m, b};

  // When each request arrives, the earlier downloads must be complete and no later one begun.
  std::mutex lock;
  std::vector<std::string> seen;
  server_.SetLogger([&](const testsupport::RecordedRequest& r) {
    // The logger is called while the downloads run, so its writes are guarded. The test reads
    // `seen` without the lock, but not before the list has emptied and no further request can
    // come.
    std::lock_guard<std::mutex> guard(lock);
    std::string state = r.Field("app") + r.Field("client") + ":";
    for (size_t i = 0; i < std::size(queued); ++i) {
      std::error_code ec;
      const auto size = fs::file_size(Download(queued[i]), ec);
      // "+" is a complete file, "?" a partial one. An empty file still counts as not begun,
      // because a download may create its file before the first byte arrives. When the request for
      // a's module m comes in, "am:+--" says that a is complete and that m and b have no bytes
      // yet.
      state += ec || size == 0 ? "-" : size == bytes[i].size() ? "+" : "?";  // "-": not begun
    }
    seen.push_back(state);
  });

  ASSERT_TRUE(engine.QueueDownloads());
  EXPECT_EQ(engine.download_total, 3);
  // Holds the path of the last download queued, not of the one running.
  EXPECT_EQ(engine.download_path, settings().wstring() + L"/b-3.0.0.0.zip");
  for (const auto* r : queued) EXPECT_EQ(r->status, UpdateRequest::StatusDownloading);
  ASSERT_TRUE(WaitForDownloads());

  EXPECT_EQ(seen, (std::vector<std::string>{"a:---", "am:+--", "b:++-"}));
  EXPECT_EQ(Downloaded(), (std::vector<std::string>{"app=a&ver=1.0.0.2&action=dl",
                                                    "app=a&client=m&ver=2.0.0.1&action=dl",
                                                    "app=b&ver=3.0.0.0&action=dl"}));
  // The count covers just the queued requests: three, although the list holds five.
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"Downloading update 1 of 3", L"Downloading update 2 of 3",
                                                   L"Downloading update 3 of 3"}));

  // Moves the queued requests on to ready and leaves the statuses of the two that were not queued
  // alone.
  ASSERT_TRUE(engine.VerifyDownloads());
  for (const auto* r : queued) EXPECT_EQ(r->status, UpdateRequest::StatusReady);
  EXPECT_EQ(skipped->status, UpdateRequest::StatusNotSelected);
  EXPECT_EQ(none->status, UpdateRequest::StatusNoUpdate);
  EXPECT_FALSE(fs::exists(Download(skipped)));
}

TEST_F(Queue, KeepsGoodArchivesReplacesBadOnesAndPrunesByVersion) {
  UpdateEngine engine;
  auto* good = Offer(engine, "g", "", "1.0.0.3", "good archive");
  // The file already has the right digest, so the request becomes ready while queueing and is not
  // fetched or counted.
  Write("settings/g-1.0.0.3.zip", "good archive");
  auto* bad = Offer(engine, "w", "", "1.0.0.12", "fresh archive");
  // The name is right but the digest is not, so this file is no substitute for a download and gets
  // overwritten.
  Write("settings/w-1.0.0.12.zip", "damaged");
  // Five older archives of w besides the one being fetched: one too many.
  for (const char* v : {"1.0.0.7", "1.0.0.8", "1.0.0.9", "1.0.0.10", "1.0.0.11"}) Write(std::string("settings/w-") + v + ".zip", v);

  ASSERT_TRUE(engine.QueueDownloads());
  EXPECT_EQ(good->status, UpdateRequest::StatusReady);
  EXPECT_EQ(engine.download_total, 1);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(Downloaded(), std::vector<std::string>{"app=w&ver=1.0.0.12&action=dl"});
  EXPECT_EQ(Reports(), std::vector<std::wstring>{L"Downloading update 1 of 1"});
  EXPECT_EQ(testsupport::ReadFile(Download(bad)), "fresh archive");
  EXPECT_EQ(testsupport::ReadFile(Download(good)), "good archive");

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(settings())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"g-1.0.0.3.zip", "w-1.0.0.8.zip", "w-1.0.0.9.zip", "w-1.0.0.10.zip",
                                         "w-1.0.0.11.zip", "w-1.0.0.12.zip"}));

  ASSERT_TRUE(engine.VerifyDownloads());
  EXPECT_EQ(good->status, UpdateRequest::StatusReady);
  EXPECT_EQ(bad->status, UpdateRequest::StatusReady);
}

TEST_F(Queue, FailedTransfersLeaveNoFileAndVerifyAsBad) {
  UpdateEngine engine;
  auto* missing = Offer(engine, "x", "", "1.0.0.1", "x bytes");
  // The request keeps the digest of "x bytes". The stale file written next does not match it, so
  // the request is queued, and the failed transfer must leave neither the old bytes nor the error
  // page behind.
  server_.SetArchive("x", "", "1.0.0.1", Reply::Status(404, "<html>Not Found</html>"));
  Write("settings/x-1.0.0.1.zip", "partial");  // a stale partial download
  auto* wrong = Offer(engine, "y", "", "1.0.0.1", "y bytes");
  // This transfer succeeds; the mismatch shows up later, when the digest is checked.
  server_.SetArchive("y", "", "1.0.0.1", Reply::Ok("other bytes"));
  auto* dataFailed = OfferData(engine, "d", "rates", Reply::Status(500, "<error/>"));
  auto* dataEmpty = OfferData(engine, "d", "tax", Reply::Ok(""));
  auto* dataGood = OfferData(engine, "d", "codes", Reply::Ok("<codes/>"));
  auto* noAgent = Offer(engine, "z", "", "1.0.0.1", "z bytes");
  noAgent->ver_current.clear();  // not installed: cannot be downloaded

  ASSERT_TRUE(engine.QueueDownloads());
  // Five of the six: the request without a current version is passed over and keeps its status.
  EXPECT_EQ(engine.download_total, 5);
  ASSERT_TRUE(WaitForDownloads());
  // The line for an update is reported even if its transfer fails, and a failure does not stop the
  // downloads behind it.
  EXPECT_EQ(Reports().size(), 5u);
  EXPECT_FALSE(fs::exists(Download(missing)));
  EXPECT_FALSE(fs::exists(Download(dataFailed)));
  EXPECT_EQ(testsupport::ReadFile(Download(dataGood)), "<codes/>");

  // True means that verification ran, not that the files were good: four of these requests end as
  // bad downloads.
  ASSERT_TRUE(engine.VerifyDownloads());
  struct Expected {
    const UpdateRequest* request;
    int status;
  };
  const Expected expected[] = {
      {missing, UpdateRequest::StatusBadDownload},    {wrong, UpdateRequest::StatusBadDownload},
      {dataFailed, UpdateRequest::StatusBadDownload}, {dataEmpty, UpdateRequest::StatusBadDownload},
      {dataGood, UpdateRequest::StatusReady},         {noAgent, UpdateRequest::StatusOffered},
  };
  for (const auto& e : expected) EXPECT_EQ(e.request->status, e.status) << platform::ToUtf8(e.request->GetFileName());
}

TEST_F(Queue, NothingSelectedQueuesNothing) {
  UpdateEngine engine;
  auto* request = Offer(engine, "a", "", "1.0.0.2", "bytes");
  request->status = UpdateRequest::StatusNotSelected;
  // Nothing to download is a success with a total of zero, and the same goes for verifying
  // afterwards.
  ASSERT_TRUE(engine.QueueDownloads());
  EXPECT_EQ(engine.download_total, 0);
  EXPECT_FALSE(DownloadsInProgress());
  ASSERT_TRUE(engine.VerifyDownloads());
  EXPECT_EQ(request->status, UpdateRequest::StatusNotSelected);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(Queue, BusyListRefusesChecksAndQueuesAndAThreadWithoutAgentStillLeavesIt) {
  UpdateEngine engine;
  auto* kept = Offer(engine, "a", "", "1.0.0.2", "a bytes");
  const UpdateRequestList before = engine.requests;

  // A real download, then a thread without an agent; neither runs yet.
  engine.download_total = 2;
  // Create prepares the thread without running it. Being in the list is enough to make the engine
  // busy, so the refusals below do not depend on timing.
  auto* real = new DownloadThread(Download(kept).wstring(), engine.CreateDownloadAgent(*kept), &engine);
  ASSERT_EQ(real->Create(), wxTHREAD_NO_ERROR);
  AppendDownload(real);
  auto* idle = new DownloadThread(settings().wstring() + L"/idle-1.0.0.0.zip", nullptr, &engine);
  ASSERT_EQ(idle->Create(), wxTHREAD_NO_ERROR);
  AppendDownload(idle);
  ASSERT_TRUE(DownloadsInProgress());

  // The engine takes ownership of the new request even when it refuses the check, since nothing
  // here could free it.
  EXPECT_FALSE(engine.CheckForUpdates({new UpdateRequestApp(L"b", L"", L"1.0.0.0")}));  // ASan: must be freed
  EXPECT_EQ(engine.last_error, L"Downloads already in progress");
  EXPECT_EQ(engine.requests, before);
  // A check refused because of running downloads does not stamp the time, unlike one that reached
  // the server and failed.
  EXPECT_EQ(engine.last_check.GetTicks(), 0);

  EXPECT_FALSE(engine.QueueDownloads());
  EXPECT_EQ(engine.last_error, L"Download already in progress");
  // The refusal comes before any status is changed, so the request can still be queued later.
  EXPECT_EQ(kept->status, UpdateRequest::StatusOffered);

  // Starting the head of the list is enough: a thread that finishes takes itself out and starts
  // the next one. A thread without an agent must do the same, or the engine would stay busy for
  // good.
  StartFirstDownload();
  ASSERT_TRUE(WaitForDownloads()) << "the thread without an agent stayed in the list";
  EXPECT_EQ(testsupport::ReadFile(Download(kept)), "a bytes");
  EXPECT_EQ(server_.Requests().size(), 1u);
  // The total of 2 was set by hand above. The thread without an agent reports nothing, so there is
  // no second line.
  EXPECT_EQ(Reports(), std::vector<std::wstring>{L"Downloading update 1 of 2"});
}

// A good check replaces the requests; a failed one keeps what the last good check offered (the
// window may still list and install it) and frees the new ones. The time is stamped either way.
TEST_F(Queue, CheckReplacesTheRequestsOnlyWhenItSucceedsAndStampsTheTimeWhateverTheResult) {
  struct Case {
    const char* what;
    Reply reply;
    bool result;
  };
  // A redirection counts as a failure, and so does a success whose body is not an update list.
  const Case cases[] = {
      {"offered", Reply::Ok("<update><app app=\"a\" ver=\"1.0.0.2\"/></update>"), true},
      {"server error", Reply::Status(500, "down"), false},
      {"redirection", Reply::Redirect("https://elsewhere.invalid/update.php", 307), false},
      {"not an update list", Reply::Ok("<html>maintenance</html>"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.SetCheckReply(c.reply);
    UpdateEngine engine;
    auto* old = new UpdateRequestApp(L"old", L"", L"1.0.0.0");
    old->ver = L"1.0.0.5";
    old->status = UpdateRequest::StatusOffered;
    engine.requests.push_back(old);
    auto* fresh = new UpdateRequestApp(L"a", L"", L"1.0.0.1");  // ASan: freed when the check fails
    EXPECT_EQ(engine.CheckForUpdates({fresh}), c.result);
    // After a good check `old` is no longer in the list, so it is read just in the failed branch.
    if (c.result) {
      ASSERT_EQ(engine.requests, UpdateRequestList{fresh});
      EXPECT_EQ(fresh->status, UpdateRequest::StatusOffered);
    } else {
      ASSERT_EQ(engine.requests, UpdateRequestList{old});
      EXPECT_EQ(old->ver, L"1.0.0.5");
      EXPECT_EQ(old->status, UpdateRequest::StatusOffered);
    }
    EXPECT_EQ(engine.last_check, FixedNow());
  }
}

// Old archives in the settings folder, pruned before each download.
class Prune : public MachineTest {};

TEST_F(Prune, KeepsTheFiveNewestVersions) {
  // The versions run from 8 to 13, so comparing them as text would put 10 first and delete it
  // instead of 8.
  const std::vector<std::string> six = {"App-1.0.0.8.zip",  "App-1.0.0.9.zip",  "App-1.0.0.10.zip",
                                        "App-1.0.0.11.zip", "App-1.0.0.12.zip", "App-1.0.0.13.zip"};
  struct Case {
    const char* what;
    bool inWorkingDirectory;
    std::vector<std::string> files;
    std::wstring fileName;
    bool result;
    std::set<std::string> deleted;
  };
  // With the copy in the subfolder there are seven archives, so two have to go, and the oldest of
  // them is the one in "old".
  std::vector<std::string> withSub = six;
  withSub.push_back("old/App-1.0.0.7.zip");
  std::vector<std::string> withOthers = six;
  for (const char* other : {"App+mod-1.0.0.1.zip", "Appx-1.0.0.1.zip", "App-1.0.0.1.txt", "app-1.0.0.1.zip"})
    withOthers.push_back(other);
  // Leaves out the oldest, giving exactly the number that may stay.
  std::vector<std::string> five(six.begin() + 1, six.end());
  // The archive in use has the lowest version here. It still takes one of the five places, but the
  // next oldest is deleted in its stead.
  const std::vector<std::string> oldestInUse = {"App-1.0.0.1.zip", "App-1.0.0.2.zip", "App-1.0.0.3.zip",
                                                "App-1.0.0.4.zip", "App-1.0.0.5.zip", "App-1.0.0.6.zip"};
  // Six files would be one too many, yet a file name with a second hyphen is turned down as a
  // whole: the result is false and nothing is deleted.
  const std::vector<std::string> hyphens = {"my-app-1.0.0.1.zip", "my-app-1.0.0.2.zip", "my-app-1.0.0.3.zip",
                                            "my-app-1.0.0.4.zip", "my-app-1.0.0.5.zip", "my-app-1.0.0.6.zip"};
  const Case cases[] = {
      {"numbers, not text", false, six, L"App-1.0.0.14.zip", true, {"App-1.0.0.8.zip"}},
      {"subfolders count", false, withSub, L"App-1.0.0.14.zip", true, {"old/App-1.0.0.7.zip", "App-1.0.0.8.zip"}},
      {"other names do not count", false, withOthers, L"App-1.0.0.14.zip", true, {"App-1.0.0.8.zip"}},
      {"five are kept", false, five, L"App-1.0.0.14.zip", true, {}},
      {"the archive in use stays", false, oldestInUse, L"App-1.0.0.1.zip", true, {"App-1.0.0.2.zip"}},
      {"two hyphens", false, hyphens, L"my-app-1.0.0.7.zip", false, {}},
      {"settings fell back to the working directory", true, six, L"App-1.0.0.14.zip", false, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // Each case gets a folder of its own, so archives left by an earlier one are not counted. The
    // exception runs in the working directory, passed as ".", where pruning must refuse to delete.
    const std::string sub = c.inWorkingDirectory ? "cwd" : "case" + std::to_string(i);
    for (const auto& f : c.files) Write(sub + "/" + f, f);
    const std::wstring folder = c.inWorkingDirectory ? L"." : (dir_.path() / sub).wstring();
    EXPECT_EQ(PruneOldArchives(folder, c.fileName), c.result);
    // Checks both directions: a listed file must be gone and an unlisted one must still be there.
    for (const auto& f : c.files) EXPECT_EQ(fs::exists(dir_.path() / sub / f), c.deleted.count(f) == 0) << f;
  }
}

// Verification of what the downloads left, without a server.
using Verify = MachineTest;

TEST_F(Verify, VerifyDownloadsSetsStatusesFromTheFiles) {
  testsupport::ScopedEnv url("VOSTREL_UPDATE_URL", "https://127.0.0.1:1/update.php");
  UpdateEngine engine;
  struct Case {
    const char* what;
    bool archive;
    int status;
    const char* content;  // null: no file
    int expected;
  };
  // Status 4 goes in as downloading; 7 comes out as ready and 6 as a bad download. The last two
  // rows show that other statuses are not examined: the wrong content and the absent file change
  // nothing.
  const Case cases[] = {
      {"archive with the right digest", true, 4, "right", 7},
      {"archive with another digest", true, 4, "wrong", 6},
      {"archive missing", true, 4, nullptr, 6},
      // Only a transfer that ended well makes a data file ready; none ran here.
      {"data file present without a download", false, 4, "<x/>", 6},
      {"data file empty", false, 4, "", 6},
      {"data file missing", false, 4, nullptr, 6},
      {"not downloading", true, 2, "wrong", 2},
      {"already ready", true, 7, nullptr, 7},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The index gives each request its own name, and so its own file, which lets one verification
    // pass cover the whole table.
    const std::wstring name = L"r" + util::CFormat(L"%d", static_cast<int>(i));
    UpdateRequest* r = c.archive ? static_cast<UpdateRequest*>(new UpdateRequestApp(name, L"", L"1.0.0.0"))
                                 : new UpdateRequestData(name, L"file");
    r->status = c.status;
    if (c.archive) r->md5 = Md5Hex("right");
    // An empty string creates an empty file, while null creates none; the two are separate cases.
    if (c.content) Write("settings/" + platform::ToUtf8(r->GetFileName()), c.content);
    engine.requests.push_back(r);
  }
  ASSERT_TRUE(engine.VerifyDownloads());
  // The requests were added in table order, so the same index finds both the request and its case.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(engine.requests[i]->status, cases[i].expected) << cases[i].what;
}

TEST_F(Verify, AnEmptyArchiveIsRefusedAsEmptyWhateverItsDigest) {
  testsupport::ScopedEnv url("VOSTREL_UPDATE_URL", "https://127.0.0.1:1/update.php");
  UpdateEngine engine;
  // The server announced the digest of nothing, so the digest matches.
  auto* request = new UpdateRequestApp(L"ledger", L"", L"1.0.0.1");
  // Status 4 marks the request as downloading; with another status verification would pass it by.
  request->status = 4;
  request->md5 = Md5Hex("");
  Write("settings/" + platform::ToUtf8(request->GetFileName()), "");
  engine.requests.push_back(request);
  ASSERT_TRUE(engine.VerifyDownloads());
  EXPECT_EQ(request->status, 6);
  // The reason must name the empty file. A digest complaint would be wrong here, since the digest
  // matches.
  EXPECT_EQ(request->error, L"the downloaded file is empty");
}

}  // namespace
