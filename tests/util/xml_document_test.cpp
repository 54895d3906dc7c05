/*
 * Checks how XML is guarded, loaded and saved. GuardXml judges the nesting of raw bytes,
 * LoadXmlBytes and LoadXmlFile must come to the same verdict before they hand out a tree, and
 * SaveXmlFile must either replace a file or leave it alone. Nested builds the deep inputs, and the
 * table rows pair an input with its expected verdict, so a new case is mostly a new row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/xml/xml.h>

#include "platform/platform.h"
#include "test_support.h"
#include "util/xml_document.h"

namespace {

namespace fs = std::filesystem;

// Nested(2, "x") gives <a><a>x</a></a>, so an element passed as `inside` sits at level depth + 1.
// An opening tag is three bytes long, which lets callers cut off all the closing tags with
// substr(0, depth * 3).
std::string Nested(int depth, const std::string& inside = "") {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += inside;
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

// kOk from the guard says only that the limit was not passed: broken text, plain text and empty
// input get it too, and loading is what reports them as damaged.
TEST(XmlDepth, RefusesOnlyWhatNestsBeyondTheLimit) {
  struct Case {
    const char* what;
    std::string xml;
    bool tooDeep;
  };
  // What counts is the level reached before reading stops. "deep, then broken" opens 300 elements
  // before the bad "<<", so it is too deep, while the mismatched </a> in "broken before the limit"
  // ends the reading at level 2 and the 300 after it do not count. The wide row has 5000 siblings
  // but reaches only level 3. In the entity row neither part is too deep alone, but r, the 100
  // around the reference and the 200 inside the entity add up to 301.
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
  for (const auto& c : cases)
    EXPECT_EQ(util::GuardXml(c.xml), c.tooDeep ? util::XmlRead::kTooDeep : util::XmlRead::kOk) << c.what;
}

// Encodings expat does not know itself are read by wxWidgets' reader all the same: the guard
// measures them as that reader decodes them.
TEST(XmlDepth, TheDeclaredEncodingHidesNothing) {
  struct Case {
    const char* encoding;
    int depth;
    util::XmlRead read;
  };
  const Case cases[] = {
      {"windows-1252", util::kMaxXmlDepth, util::XmlRead::kOk},
      {"windows-1252", util::kMaxXmlDepth + 1, util::XmlRead::kTooDeep},
      {"ISO-8859-15", util::kMaxXmlDepth + 1, util::XmlRead::kTooDeep},
      {"ISO-8859-2", util::kMaxXmlDepth, util::XmlRead::kOk},
      {"ISO-8859-2", util::kMaxXmlDepth + 1, util::XmlRead::kTooDeep},
      {"KOI8-R", util::kMaxXmlDepth + 1, util::XmlRead::kTooDeep},
      {"windows-1252", 1000000, util::XmlRead::kTooDeep},
      // A name the toolkit cannot convert: refused as what it is, whatever its depth.
      {"x-no-such-encoding", 3, util::XmlRead::kUnknownEncoding},
      {"x-no-such-encoding", 1000000, util::XmlRead::kUnknownEncoding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.depth));
    // Bytes above 127 in the text and in a name, and 0x81, which windows-1252 leaves undefined;
    // the innermost element is the depth's last level.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>" +
                            Nested(c.depth - 1, "<n\xe9 v=\"\xa4\">caf\xe9 \x81</n\xe9>");
    EXPECT_EQ(util::GuardXml(xml), c.read);
    wxXmlDocument doc;
    // Loading must refuse with the guard's own verdict, so that a caller of either function sees
    // the same reason.
    EXPECT_EQ(util::LoadXmlBytes(doc, xml, L"the reply"), c.read);
    if (c.read == util::XmlRead::kOk) {
      // The reader really reads every level of it.
      int levels = 0;
      const wxXmlNode* node = doc.GetRoot();
      // Follows the first children down through the "a" elements and stops at the first other
      // name. A depth of 256 gives 255 levels here and leaves `node` on the innermost element.
      for (; node && node->GetName() == "a"; node = node->GetChildren()) ++levels;
      EXPECT_EQ(levels, c.depth - 1);
      // Fatal on failure, because the next check dereferences `node`.
      ASSERT_NE(node, nullptr);
      // Byte 0xE9 is the same letter in windows-1252 and ISO-8859-2, the two encodings with a kOk
      // row, so one expected name serves both.
      EXPECT_EQ(node->GetName(), wxString(L"n\u00e9"));
    }
  }
}

// A document that declares an encoding neither expat nor the toolkit can read is refused as
// that, with the encoding named: it is not "too deep", and its depth is never measured.
TEST(XmlDepth, AnEncodingNothingCanReadIsNamed) {
  struct Case {
    const char* what;
    std::string xml;
    std::string encoding;
  };
  const Case cases[] = {
      {"unknown, two deep", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><rates><r>1</r></rates>", "x-no-such"},
      {"unknown, far too deep", "<?xml version='1.0' encoding='X-Other.2'?>" + Nested(300000), "X-Other.2"},
      // A two-byte encoding declared over one-byte text.
      {"declared UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rates/>", "UTF-16"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string encoding;
    EXPECT_EQ(util::GuardXml(c.xml, util::kMaxXmlDepth, &encoding), util::XmlRead::kUnknownEncoding);
    EXPECT_EQ(encoding, c.encoding);
    // The encoding is quoted as the document spells it, with its case kept, as "X-Other.2" shows.
    const std::wstring named = L" declares the encoding \"" + platform::FromUtf8(c.encoding) +
                               L"\", which cannot be read, and was refused";
    wxXmlDocument doc;
    std::wstring error;
    EXPECT_EQ(util::LoadXmlBytes(doc, c.xml, L"the reply", &error), util::XmlRead::kUnknownEncoding);
    // The message opens with the caller's label for bytes in memory and with the path for a file;
    // the rest is the same.
    EXPECT_EQ(error, L"the reply" + named);
    EXPECT_EQ(doc.GetRoot(), nullptr);
    const auto file = dir.Write("encoded.xml", c.xml);
    // `error` still holds the message from the bytes, so the comparison below also shows that it
    // is replaced and not appended to.
    EXPECT_EQ(util::LoadXmlFile(doc, file.wstring(), &error), util::XmlRead::kUnknownEncoding);
    EXPECT_EQ(error, file.wstring() + named);
  }
}

TEST(XmlDepth, LoadingTellsMissingDamagedAndTooDeepApart) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    util::XmlRead read;
    const wchar_t* error;
  };
  // Kept in a variable because the table stores only deep.c_str(), which must stay valid through
  // the loop.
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
    // A root may exist only after kOk: a refused or damaged document must not leave a partly read
    // tree behind.
    EXPECT_EQ(doc.GetRoot() != nullptr, c.read == util::XmlRead::kOk) << c.name;
    EXPECT_NE(error.find(c.error), std::wstring::npos) << c.name << ": " << wxString(error);
  }
}

TEST(XmlFile, SavedWholeOrNotAtAll) {
  testsupport::TempDir dir;
  const auto file = dir.Write("list.xml", "<old/>");
  wxXmlDocument doc;
  doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "new"));
  // An entry takes at least 14 bytes, as in <entry n="0"/>, so 2000 of them need over 28000 bytes
  // and are sure to run into the 8192-byte limit below.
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
  // The one entry left is list.xml itself; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  std::wstring error;
  // The same document is saved without the limit, which shows that the failure above came from the
  // limit and not from the document.
  ASSERT_TRUE(util::SaveXmlFile(doc, file.wstring(), wxXML_NO_INDENTATION, &error)) << wxString(error);
  wxXmlDocument back;
  ASSERT_EQ(util::LoadXmlFile(back, file.wstring()), util::XmlRead::kOk);
  EXPECT_EQ(back.GetRoot()->GetName(), "new");
}

}  // namespace
