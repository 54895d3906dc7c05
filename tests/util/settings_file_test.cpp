#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/xml/xml.h>

#include "test_support.h"
#include "util/settings_file.h"

namespace {

namespace fs = std::filesystem;

wxXmlNode* Setting(const char* element, const char* name, const char* value) {
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, element);
  if (name) node->AddAttribute("name", name);
  node->AddAttribute("value", value);
  return node;
}

// The root's children as "element:name=value", in file order.
std::vector<std::string> Children(const fs::path& file) {
  wxXmlDocument doc;
  EXPECT_TRUE(doc.Load(file.string()));
  std::vector<std::string> out;
  if (!doc.GetRoot()) return out;
  for (const wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext())
    out.push_back((child->GetName() + ":" + child->GetAttribute("name", "-") + "=" + child->GetAttribute("value", ""))
                      .utf8_string());
  return out;
}

std::string LoadedValue(const fs::path& file, const wchar_t* element, const wchar_t* name) {
  std::unique_ptr<wxXmlNode> node(util::LoadSettingsNode(file.wstring(), element, name));
  return node ? node->GetAttribute("value", "").utf8_string() : "<none>";
}

TEST(SettingsFile, SettingsAreReplacedAppendedAndKeptApartByElementName) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "settings.xml";
  const auto path = file.wstring();
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("superlist", "a", "1")));
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("superlist", "b", "2")));
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("layout", "a", "3")));
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("superlist", "a", "4")));
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("unnamed", nullptr, "5")));
  ASSERT_TRUE(util::SaveSettingsNode(path, Setting("unnamed", nullptr, "6")));

  // A replaced setting moves to the end; settings without a name never replace each other.
  EXPECT_EQ(Children(file), (std::vector<std::string>{"superlist:b=2", "layout:a=3", "superlist:a=4",
                                                      "unnamed:-=5", "unnamed:-=6"}));
  const std::string text = testsupport::ReadFile(file);
  EXPECT_NE(text.find("<settings>\n  <superlist name=\"b\""), std::string::npos) << text;

  struct Case {
    const wchar_t* element;
    const wchar_t* name;
    const char* value;
  };
  const std::vector<Case> cases = {
      {L"superlist", L"a", "4"}, {L"superlist", L"b", "2"}, {L"layout", L"a", "3"},
      {L"layout", L"b", "<none>"}, {L"SuperList", L"a", "<none>"}, {L"superlist", L"A", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(wxString(c.element) + "/" + c.name);
    EXPECT_EQ(LoadedValue(file, c.element, c.name), c.value);
  }
}

TEST(SettingsFile, LoadReadsAnyRootAndCopiesTheWholeElement) {
  testsupport::TempDir dir;
  const auto file = dir.Write("other.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<config><superlist name=\"main\" value=\"x\"><column name=\"c\" width=\"40\"/>"
                              "</superlist></config>\n");
  std::unique_ptr<wxXmlNode> node(util::LoadSettingsNode(file.wstring(), L"superlist", L"main"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetParent(), nullptr);
  ASSERT_NE(node->GetChildren(), nullptr);
  EXPECT_EQ(node->GetChildren()->GetAttribute("width", ""), "40");
  EXPECT_EQ(util::LoadSettingsNode((dir.path() / "absent.xml").wstring(), L"superlist", L"main"), nullptr);
}

TEST(SettingsFile, DamagedOrTooDeepFileIsKeptOnLoadAndReplacedOnSave) {
  std::string deep = "<settings><superlist name=\"a\" value=\"0\"/>";
  for (int i = 0; i < 200000; ++i) deep += "<x>";
  const struct {
    std::string bytes;
    const wchar_t* why;
  } cases[] = {
      {"<settings><superlist name=\"a\"", L"not readable XML"},
      {deep, L"more than 256 deep"},
      {"<?xml version=\"1.0\" encoding=\"x-no-such\"?><settings><superlist name=\"a\" value=\"0\"/></settings>",
       L"declares the encoding \"x-no-such\", which cannot be read"},
  };
  for (const auto& c : cases) {
    const std::string& damaged = c.bytes;
    testsupport::TempDir dir;
    const auto file = dir.Write("settings.xml", damaged);
    testsupport::DebugLines debug;
    // A reader leaves it (another process may be replacing it) and says why.
    EXPECT_EQ(util::LoadSettingsNode(file.wstring(), L"superlist", L"a"), nullptr);
    EXPECT_EQ(testsupport::ReadFile(file), damaged);
    ASSERT_EQ(debug.Lines().size(), 1u);
    EXPECT_NE(debug.Lines()[0].find(c.why), std::wstring::npos) << debug.Lines()[0];

    // The next save starts a new file in its place.
    EXPECT_TRUE(util::SaveSettingsNode(file.wstring(), Setting("superlist", "b", "1")));
    EXPECT_EQ(Children(file), (std::vector<std::string>{"superlist:b=1"}));
  }
}

TEST(SettingsFile, FailedWriteMidwayLeavesTheOldFileWhole) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "settings.xml";
  ASSERT_TRUE(util::SaveSettingsNode(file.wstring(), Setting("superlist", "a", "1")));
  const std::string before = testsupport::ReadFile(file);
  const auto saved = testsupport::RunWithFileSizeLimit(4096, [&] {
    return util::SaveSettingsNode(file.wstring(), Setting("superlist", "b", std::string(20000, 'x').c_str()));
  });
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(*saved);
  EXPECT_EQ(testsupport::ReadFile(file), before);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(entry.path() == file || entry.path().filename() == ".settings.xml.lock") << entry.path();
}

TEST(SettingsFile, ConcurrentWritersKeepEachOthersItems) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "settings.xml";
  constexpr int kWriters = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      bool ok = true;
      for (int round = 0; round < 5; ++round) {
        const std::string name = std::to_string(i) + "-" + std::to_string(round);
        ok = util::SaveSettingsNode(file.wstring(), Setting("item", name.c_str(), "v")) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Children(file).size(), static_cast<size_t>(kWriters * 5));
}

TEST(SettingsFile, FailedWriteIsReportedAsFailure) {
  testsupport::TempDir dir;
  // The parent folder does not exist, so nothing can be written.
  const auto file = dir.path() / "missing" / "settings.xml";
  EXPECT_FALSE(util::SaveSettingsNode(file.wstring(), Setting("superlist", "a", "1")));
  EXPECT_FALSE(fs::exists(file));
}

TEST(SettingsFile, ProcessWideFileIsUsedOnlyWhenInstalled) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "settings.xml";
  ASSERT_EQ(util::GetSettingsFile(), nullptr);
  EXPECT_FALSE(util::SaveSettingsNode(Setting("superlist", "a", "1")));
  EXPECT_EQ(util::LoadSettingsNode(L"superlist", L"a"), nullptr);
  EXPECT_FALSE(fs::exists(file));

  util::SetSettingsFile(std::make_unique<util::SettingsFile>(file.wstring()));
  EXPECT_TRUE(util::SaveSettingsNode(Setting("superlist", "a", "1")));
  std::unique_ptr<wxXmlNode> node(util::LoadSettingsNode(L"superlist", L"a"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetAttribute("value", ""), "1");

  const auto previous = util::SetSettingsFile(nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->Path(), file.wstring());
  EXPECT_EQ(util::LoadSettingsNode(L"superlist", L"a"), nullptr);
}

}  // namespace
