/*
 * Tests the parts of an update check one by one, with no server: building the form body, applying
 * a parsed reply to the request list, reading application names, and keeping the check time and
 * merged reply in a file. Parse turns the XML text into a document and Rows turns a request list
 * into plain values, so a whole result can be compared at once. The Reply fixture holds an engine
 * that knows two names, a and b, with only a installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "engine_fixture.h"
#include "engine/recent_file.h"
#include "engine/update_check.h"
#include "engine/update_engine.h"
#include "util/clock.h"

namespace {

namespace fs = std::filesystem;

// The result of Load is not passed on: for text that isn't XML the document comes back with IsOk
// false, and the caller has to test that before taking the root. The nodes belong to the document,
// so keep it in a variable while its root is in use.
std::unique_ptr<wxXmlDocument> Parse(const std::string& xml) {
  auto doc = std::make_unique<wxXmlDocument>();
  wxMemoryInputStream in(xml.data(), xml.size());
  doc->Load(in, "UTF-8");
  return doc;
}

// The request fields that a reply changes, as values that can be compared. The archive and
// protection marks are left out and need checks of their own.
struct Row {
  std::wstring app, client, ver;
  int status;
  std::wstring name, details, md5;
  bool operator==(const Row&) const = default;
};
// Lets a failed comparison print the fields as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << platform::ToUtf8(r.app + L"|" + r.client + L"|" + r.ver + L"|" + std::to_wstring(r.status) + L"|" +
                                r.name + L"|" + r.details + L"|" + r.md5);
}
std::vector<Row> Rows(const UpdateRequestList& requests) {
  std::vector<Row> rows;
  for (const auto* r : requests) rows.push_back({r->app, r->client, r->ver, r->status, r->name, r->details, r->md5});
  return rows;
}

TEST(CheckBody, FieldsPerApplicationInListOrder) {
  struct Case {
    std::vector<std::tuple<std::wstring, std::wstring, std::wstring, int>> requests;  // app, client, ver, status
    std::wstring body;
  };
  const Case cases[] = {
      {{{L"a", L"", L"1.0.0.1", 0}, {L"a", L"m", L"2.0.0.0", 0}, {L"b", L"", L"", 0}},
       L"action=check&app[0]=a&ver[0]=1.0.0.1&client[0][]=m/2.0.0.0&app[1]=b"},
      {{}, L"action=check"},
      // a module before its application, or without one, is left out; sent requests are skipped
      {{{L"a", L"m", L"1.0.0.0", 0}, {L"x", L"m", L"1.0.0.0", 0}, {L"a", L"", L"1.0.0.0", 0}, {L"c", L"", L"1.0.0.0", 1},
        {L"", L"", L"1.0.0.0", 0}},
       L"action=check&app[0]=a&ver[0]=1.0.0.0"},
      // an application listed again takes the counter's value without raising it
      {{{L"a", L"", L"1.0.0.0", 0}, {L"b", L"", L"2.0.0.0", 0}, {L"a", L"", L"1.0.0.0", 0}, {L"a", L"z", L"3.0.0.0", 0}},
       L"action=check&app[0]=a&ver[0]=1.0.0.0&app[1]=b&ver[1]=2.0.0.0&app[1]=a&ver[1]=1.0.0.0&client[1][]=z/3.0.0.0"},
      // odd folder names cannot break the form
      {{{L"a", L"", L"1.0.0.0", 0}, {L"a", L"x&y=z+1%#", L"1.0.0.0", 0}, {L"a", L"caf\u00e9 s/", L"1.0.0.0", 0}},
       L"action=check&app[0]=a&ver[0]=1.0.0.0&client[0][]=x%26y%3Dz%2B1%25%23/1.0.0.0&client[0][]=caf\u00e9 s//1.0.0.0"},
  };
  // In the fourth list a gets index 0 and b index 1. When a comes again it is written with the
  // counter's current value, 1, and the module z after it goes to index 1 as well. In the last
  // list only the characters with a meaning in the form are escaped; the space, the slash and the
  // accented letter stay.
  for (const auto& c : cases) {
    UpdateRequestList list;
    for (const auto& [app, client, ver, status] : c.requests) {
      list.push_back(new UpdateRequestApp(app, client, ver));
      list.back()->status = status;
    }
    EXPECT_EQ(BuildCheckBody(list), c.body);
    // The list holds plain pointers made with new above, so the test has to free them itself.
    DeleteRequests(list);
  }
}

TEST(CheckBody, ServerValuesThatCanBecomeFileNames) {
  // Single dots, hyphens, underscores and accented letters pass, and so does an empty value, so a
  // missing name has to be caught elsewhere if it matters.
  for (const wchar_t* ok : {L"", L"1.2.3.4", L"cmn_tax", L"rates-2024", L"caf\u00e9"}) EXPECT_TRUE(IsSafeServerValue(ok)) << ok;
  // Two dots in a row are refused anywhere, even inside a version such as 1.2..3. So are both
  // kinds of slash, control characters and white space, including the no-break space.
  for (const wchar_t* bad : {L"../x", L"..", L"a/b", L"a\\b", L"a b", L"a\tb", L"a\nb", L"\x7f", L"a\u00a0b", L"1.2..3"})
    EXPECT_FALSE(IsSafeServerValue(bad)) << bad;
}

class Reply : public InstalledMachine {
 protected:
  Reply() {
    SetEngine(&engine_);
    engine_.names.entries = {{{0, L"a"}, L"App A"}, {{0, L"b"}, L"App B"}};
    AddKey(kCurrent, "A", AddProgram("A", "a", "1.0.0.1"));
  }
  void Request(const std::wstring& app, const std::wstring& client, const std::wstring& ver, bool isProtected = false) {
    engine_.requests.push_back(new UpdateRequestApp(app, client, ver));
    engine_.requests.back()->is_protected = isProtected;
  }
  UpdateEngine engine_;
};

TEST_F(Reply, MapsElementsToStatuses) {
  Request(L"a", L"", L"1.0.0.1");
  Request(L"a", L"m", L"2.0.0.0");
  Request(L"a", L"n", L"2.0.0.0");
  Request(L"a", L"o", L"2.0.0.0");
  Request(L"b", L"", L"5.0.0.0");
  Request(L"c", L"", L"1.0.0.0");
  // The first element that fits a request answers it, so the second one for a is ignored. For o
  // the first has a path as its version and is passed over, which lets the next one count.
  const auto doc = Parse(
      "<update>"
      "<app app=\"a\" ver=\"1.0.0.2\" md5=\"abc\" name=\"New A\">Details of A</app>"
      "<app app=\"a\" ver=\"9.0.0.0\" name=\"second, ignored\"/>"
      "<client app=\"a\" component=\"m\" ver=\"2.0.0.1\"/>"
      "<client app=\"a\" client=\"n\" ver=\"2.0.0.0\" name=\"N\">same</client>"
      "<client app=\"a\" client=\"o\" ver=\"../../2.0.0.9\"/>"
      "<client app=\"a\" client=\"o\" ver=\"2.0.0.5\"><b>first child is an element</b></client>"
      "<app app=\"b\"/>"
      "<other app=\"c\" ver=\"9.9.9.9\"/>"
      "</update>");
  ASSERT_TRUE(engine_.ApplyReply(doc->GetRoot()));
  EXPECT_EQ(Rows(engine_.requests),
            (std::vector<Row>{{L"a", L"", L"1.0.0.2", 2, L"New A", L"Details of A", L"abc"},
                              {L"a", L"m", L"2.0.0.1", 2, L"Client data update", L"", L""},
                              {L"a", L"n", L"2.0.0.0", 1, L"N", L"same", L""},
                              {L"a", L"o", L"2.0.0.5", 2, L"Client data update", L"", L""},
                              {L"b", L"", L"0.0.0.0", 1, L"Application update", L"", L""},
                              {L"c", L"", L"1.0.0.0", 1, L"", L"", L""}}));
}

TEST_F(Reply, NonUpdateRootChangesNothing) {
  Request(L"a", L"", L"1.0.0.1");
  for (const char* xml : {"<other><app app=\"a\" ver=\"2.0.0.0\"/></other>", "not xml"}) {
    const auto doc = Parse(xml);
    // The result is true even for a foreign root or none at all, so it doesn't tell whether a list
    // was applied; the untouched status and version do.
    EXPECT_TRUE(engine_.ApplyReply(doc->IsOk() ? doc->GetRoot() : nullptr));
    EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusNew) << xml;
    EXPECT_EQ(engine_.requests[0]->ver, L"1.0.0.1");
  }
}

TEST_F(Reply, OffersDataFilesNotYetInstalled) {
  Write("apps/A/updates/arates.xml", "<installed/>");
  // Marked as protected so that the last check can show the new data request doesn't simply copy
  // the mark.
  Request(L"a", L"", L"1.0.0.1", true);
  // Inside data the element's name doesn't matter: file and f are both read. The entry with a path
  // is dropped, the one without attributes still becomes a request with an empty name, and b,
  // which has no program installed here, gets nothing.
  const auto doc = Parse(
      "<update><data app=\"a\">"
      "<file file=\"rates\" name=\"Rates\">installed already</file>"
      "<f file=\"tax\" name=\"Tax tables\">New tax tables</f>"
      "<f file=\"../../evil\" name=\"Evil\"/>"
      "<f/>"
      "</data><data app=\"b\"><f file=\"x\"/></data></update>");
  ASSERT_TRUE(engine_.ApplyReply(doc->GetRoot()));
  // One request from above, plus tax and the unnamed one.
  ASSERT_EQ(engine_.requests.size(), 3u);
  EXPECT_EQ(Rows(engine_.requests)[1], (Row{L"a", L"tax", L"", 2, L"Tax tables", L"New tax tables", L""}));
  EXPECT_EQ(Rows(engine_.requests)[2], (Row{L"a", L"", L"", 2, L"", L"", L""}));
  EXPECT_FALSE(engine_.requests[1]->is_archive);
  EXPECT_EQ(engine_.requests[1]->GetFileName(), L"atax.xml");
  EXPECT_FALSE(engine_.requests[1]->is_protected);  // the folder is writable
}

TEST_F(Reply, NamesAreReplacedOnlyWhenDifferent) {
  struct Case {
    const char* xml;
    bool unchanged;
    ApplicationNames::Map after;
  };
  // All cases run on one engine, so each starts with the names the case before it left, and their
  // order matters: the first empty list clears the map and reports a change, the second finds it
  // empty already. A new list replaces the old one as a whole, which is why b disappears in the
  // third case. There the later of two entries for a wins, an empty short name is skipped, and
  // 0x10 is read as 16.
  const Case cases[] = {
      {"<names><name short=\"a\" full=\"App A\"/><name short=\"b\" full=\"App B\" archived=\"0\"/></names>", true,
       {{{0, L"a"}, L"App A"}, {{0, L"b"}, L"App B"}}},
      {"<names><name short=\"a\" full=\"App A\"/><name short=\"b\" full=\"Renamed\"/></names>", false,
       {{{0, L"a"}, L"App A"}, {{0, L"b"}, L"Renamed"}}},
      {"<names><name short=\"a\" full=\"A1\"/><name short=\"a\" full=\"A2\"/><x short=\"y\" full=\"z\"/>"
       "<name short=\"old\" full=\"Old\" archived=\"0x10\"/><name short=\"\" full=\"No short\"/></names>",
       false, {{{0, L"a"}, L"A2"}, {{16, L"old"}, L"Old"}}},
      {"<names/>", false, {}},
      {"<names/>", true, {}},
  };
  for (const auto& c : cases) {
    const auto doc = Parse(c.xml);
    EXPECT_EQ(engine_.ReadNames(doc->GetRoot()), c.unchanged) << c.xml;
    EXPECT_EQ(engine_.names.entries, c.after) << c.xml;
  }
}

// One-digit values, so the stamp in the merged file shows the padding with zeros.
wxDateTime FixedNow() { return wxDateTime(7, wxDateTime::Sep, 2024, 9, 5, 3); }

TEST(RecentTime, WrittenAndReadInTheCLocale) {
  struct Case {
    wxDateTime time;
    std::wstring text;
  };
  const Case cases[] = {
      {wxDateTime(5, wxDateTime::Mar, 2024, 14, 3, 9), L"05 Mar 2024 14:03:09"},
      {wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 59), L"31 Dec 1999 23:59:59"},
      {wxDateTime(1, wxDateTime::Jan, 2030, 0, 0, 0), L"01 Jan 2030 00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRecentTime(c.time), c.text);
    // A failed parse gives an empty optional, which never equals one that holds a time.
    EXPECT_EQ(ParseRecentTime(c.text), std::optional<wxDateTime>(c.time));
  }
  // A day the month doesn't have is refused, not carried over into March, and so is a month name
  // that isn't English.
  for (const wchar_t* bad : {L"", L"31 Feb 2024 10:00:00", L"05 Mrz 2024 14:03:09", L"garbage"})
    EXPECT_FALSE(ParseRecentTime(bad).has_value()) << bad;
}

TEST(RecentFile, MergesReplyAndStampsTheCheck) {
  testsupport::TempDir dir;
  const auto old = util::SetClock(&FixedNow);
  // The old entry for application a gives way to the new one, which goes to the end. Module m
  // stays because the reply only speaks of n. The time element keeps its place and its install
  // time, while its check value x is replaced by the current time.
  const fs::path path = dir.Write("recent.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>"
                                  "<app app=\"a\" ver=\"1\"/><client app=\"a\" client=\"m\" ver=\"1\"/>"
                                  "<time check=\"x\" install=\"05 Mar 2024 14:03:09\"/><keep/></update>");
  auto reply = Parse("<update><app app=\"a\" ver=\"2\"/><client app=\"a\" client=\"n\" ver=\"3\"/><extra/></update>");
  MergeRecentFile(reply->GetRoot(), path.wstring());
  EXPECT_EQ(testsupport::ReadFile(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><client app=\"a\" client=\"m\" ver=\"1\"/>"
            "<time install=\"05 Mar 2024 14:03:09\" check=\"07 Sep 2024 09:05:03\"/><keep/>"
            "<app app=\"a\" ver=\"2\"/><client app=\"a\" client=\"n\" ver=\"3\"/><extra/></update>\n");

  // Only update roots on both sides are merged.
  const std::string before = testsupport::ReadFile(path);
  auto other = Parse("<other><app app=\"z\"/></other>");
  // Neither call may even renew the check time, so the file has to stay the same byte for byte.
  MergeRecentFile(other->GetRoot(), path.wstring());
  MergeRecentFile(nullptr, path.wstring());
  EXPECT_EQ(testsupport::ReadFile(path), before);
  // The other side of the rule: the reply is valid, but the file on disk has a different root and
  // is left as it was.
  const fs::path foreign = dir.Write("foreign.xml", "<other/>");
  auto update = Parse("<update><app app=\"z\"/></update>");
  MergeRecentFile(update->GetRoot(), foreign.wstring());
  EXPECT_EQ(testsupport::ReadFile(foreign), "<other/>");
  // There is no fixture here to restore the clock, so the test does it itself at the end.
  util::SetClock(old);
}

}  // namespace
