#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/xml/xml.h>

#include "test_support.h"
#include "util/xml_document.h"

namespace {

namespace fs = std::filesystem;

std::string Nested(int depth, const std::string& inside = "") {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += inside;
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

TEST(XmlDepth, RefusesOnlyWhatNestsBeyondTheLimit) {
  struct Case {
    const char* what;
    std::string xml;
    bool tooDeep;
  };
  const Case cases[] = {
      {"at the limit", Nested(util::kMaxXmlDepth), false},
      {"one beyond", Nested(util::kMaxXmlDepth + 1), true},
      {"far beyond, never closed", std::string("<update>") + Nested(200000).substr(0, 200000 * 3), true},
      {"deep, then broken", Nested(300).substr(0, 300 * 3) + "<<", true},
      {"broken before the limit", "<a><b></a>" + Nested(300), false},
      {"wide, not deep", "<r>" + std::string(100000, ' ') + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "<a><b/></a>";
         return s;
       }() + "</r>", false},
      {"markup in comments, CDATA and attributes", "<r><!--" + Nested(300) + "--><![CDATA[" + Nested(300) +
                                                       "]]><x v=\"&gt;&lt;a&gt;\"/></r>", false},
      {"nesting through an entity", "<!DOCTYPE r [<!ENTITY e \"" + Nested(200) + "\">]><r>" + Nested(100, "&e;") + "</r>",
       true},
      {"not XML", "plain text <<<", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(util::IsXmlTooDeep(c.xml), c.tooDeep) << c.what;
}

TEST(XmlDepth, LoadingTellsMissingDamagedAndTooDeepApart) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    util::XmlRead read;
    const wchar_t* error;
  };
  const std::string deep = Nested(100000);
  const Case cases[] = {
      {"good.xml", "<r><a/></r>", util::XmlRead::kOk, L""},
      {"missing.xml", nullptr, util::XmlRead::kMissing, L"cannot be read"},
      {"damaged.xml", "<r><a></r>", util::XmlRead::kDamaged, L"is not readable XML"},
      {"empty.xml", "", util::XmlRead::kDamaged, L"is not readable XML"},
      {"deep.xml", deep.c_str(), util::XmlRead::kTooDeep, L"nests elements more than 256 deep and was refused"},
  };
  for (const auto& c : cases) {
    if (c.bytes) dir.Write(c.name, c.bytes);
    wxXmlDocument doc;
    std::wstring error;
    EXPECT_EQ(util::LoadXmlFile(doc, (dir.path() / c.name).wstring(), &error), c.read) << c.name;
    EXPECT_EQ(doc.GetRoot() != nullptr, c.read == util::XmlRead::kOk) << c.name;
    EXPECT_NE(error.find(c.error), std::wstring::npos) << c.name << ": " << wxString(error);
  }
}

TEST(XmlFile, SavedWholeOrNotAtAll) {
  testsupport::TempDir dir;
  const auto file = dir.Write("list.xml", "<old/>");
  wxXmlDocument doc;
  doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "new"));
  for (int i = 0; i < 2000; ++i) {
    auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
    child->AddAttribute("n", wxString::Format("%d", i));
    doc.GetRoot()->AddChild(child);
  }
  // A full disk midway: the old file stays as it was, and no temporary file is left.
  const auto saved = testsupport::RunWithFileSizeLimit(8192, [&] {
    std::wstring error;
    return !util::SaveXmlFile(doc, file.wstring(), wxXML_NO_INDENTATION, &error) &&
           error.find(L"File too large") != std::wstring::npos;
  });
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(*saved) << "the write must fail and say why";
  EXPECT_EQ(testsupport::ReadFile(file), "<old/>");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  std::wstring error;
  ASSERT_TRUE(util::SaveXmlFile(doc, file.wstring(), wxXML_NO_INDENTATION, &error)) << wxString(error);
  wxXmlDocument back;
  ASSERT_EQ(util::LoadXmlFile(back, file.wstring()), util::XmlRead::kOk);
  EXPECT_EQ(back.GetRoot()->GetName(), "new");
}

}  // namespace
