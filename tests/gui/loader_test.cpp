// The resource loader without a display: style names, attribute readers, the cache, the handler
// registry, window ids and sub-panels. Only containers and sizers are built here; controls read
// the GUI font and so need the display.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include "gui/items/check_box_item.h"
#include "gui/items/panel_item.h"
#include "gui/items/sizer_item.h"
#include "gui/items/sub_panel_item.h"
#include "gui/loader/style_names.h"
#include "loader_fixture.h"
#include "util/data_files.h"

namespace {

using gui::GuiContainer;
using gui::GuiItem;

// The ids of the item and its descendants in pre-order.
std::vector<int> IdsOf(GuiItem* root) {
  // CollectItems fills the vector with the root itself first and then its descendants, so the
  // first id returned is the root's own. The pointers are only borrowed; the item tree still owns
  // them.
  std::vector<GuiItem*> items;
  root->CollectItems(items);
  std::vector<int> ids;
  for (GuiItem* item : items) ids.push_back(item->GetId());
  return ids;
}

// ---- Style names ------------------------------------------------------------------------------

using StyleNames = LoaderTest;

TEST_F(StyleNames, WordsBetweenBarsAddUpInTheirTable) {
  gui::GuiItemHandler* checkBox = gui::FindItemHandler("wxCheckBox");
  gui::GuiItemHandler* button = gui::FindItemHandler("wxButton");
  gui::GuiItemHandler* boxSizer = gui::FindItemHandler("wxBoxSizer");
  gui::GuiItemHandler* gridSizer = gui::FindItemHandler("wxFlexGridSizer");
  // The handler pointers go into the table below, where a null one means that no handler takes
  // part. Stopping here keeps a failed lookup from being tested as such a case.
  ASSERT_TRUE(checkBox && button && boxSizer && gridSizer);
  struct Case {
    const char* text;
    bool formats;
    const gui::GuiItemHandler* handler;
    int bits;
  };
  // Each expected value is the OR of the words that were found; a word nobody knows adds nothing
  // and is no error. In the first row wxALL is 0xf0 and wxEXPAND is 0x2000, which gives 0x20f0.
  // Matching is exact in case and in blanks, and empty words between bars are skipped, so
  // "||wxALL||" is still 0xf0.
  const Case cases[] = {
      {"wxALL|wxEXPAND", false, nullptr, 0x20f0},
      {"wxALL | wxEXPAND", false, nullptr, 0},  // the blanks belong to the names
      {"||wxALL||", false, nullptr, 0xf0},
      {"", false, nullptr, 0},
      {"wxall", false, nullptr, 0},
      {"wxFMT_CURRENCY", true, nullptr, 0x10000},
      {"wxfmt_currency", true, nullptr, 0},
      // One style text carries both kinds: each pass reads its own table.
      {"wxTE_MULTILINE|wxFMT_CURRENCY", false, button, 0x20},
      {"wxTE_MULTILINE|wxFMT_CURRENCY", true, button, 0x10000},
      {"wxFMT_DATETIME|wxFMT_COMMAS", true, nullptr, (1 << 20) | (1 << 27)},
      // Names the style table lacks go to the handler doing the reading.
      {"wxCHK_3STATE", false, checkBox, 0x1000},
      {"wxCHK_3STATE", false, button, 0},
      {"wxCHK_3STATE", true, checkBox, 0},
      {"wxVERTICAL", false, boxSizer, 0x8},
      {"wxHORIZONTAL|wxALL", false, gridSizer, 0xf4},
      {"wxVERTICAL", false, button, 0},
      // Extended styles OR into the window-style bits.
      {"wxWS_EX_BLOCK_EVENTS|wxSTAY_ON_TOP", false, nullptr, 0x8002},
      // Names added by handler constructors are known to every item.
      {"NO_FOCUS|wxTE_READONLY", false, button, 0x12},
      {"wxDIRP_DEFAULT_STYLE", false, nullptr, 0xa},
      {"DATE_TIME_USE_AUTO_PM|DEFER_LOAD", false, nullptr, 0x1},
      {"wxVSCROLL|wxHSCROLL", false, nullptr, static_cast<int>(0xc0000000u)},
      {"wxSW_3D|wxLC_MASK_SORT|wxTR_DEFAULT_STYLE", false, nullptr, 0xc0c9},
  };
  // The flag picks the table: true reads the format names and false the style names. The handler
  // is asked in the style pass only, which is why wxCHK_3STATE gives 0x1000 with the check box
  // handler and 0 when formats are read.
  for (const auto& c : cases) {
    EXPECT_EQ(gui::ParseStyle(wxString::FromUTF8(c.text), c.formats, c.handler), c.bits)
        << c.text << (c.formats ? " (formats)" : " (styles)");
  }
}

// The name tables live only while the loader runs. A parse after shutdown must give 0 rather than
// stale bits, and a second InitLoader must fill the tables again and not merely mark the loader as
// running.
TEST_F(StyleNames, TablesEmptyAtShutdownAndFillAgain) {
  gui::ShutdownLoader();
  EXPECT_EQ(gui::ParseStyle("wxALL", false), 0);
  EXPECT_EQ(gui::ParseStyle("wxFMT_CURRENCY", true), 0);
  gui::InitLoader();
  EXPECT_EQ(gui::ParseStyle("wxALL", false), 0xf0);
}

// ---- Attribute readers ------------------------------------------------------------------------

TEST(AttributeReaders, Pairs) {
  struct Case {
    const char* text;
    int first, second;
  };
  // Empty tokens are skipped, so ",200" puts 200 in the first place and leaves the second at -1,
  // the value for a missing number. A token without leading digits still counts and reads as 0
  // ("x,7" gives 0 and 7), text after the digits is ignored ("12px" gives 12), and numbers past
  // the second are dropped.
  const Case cases[] = {
      {"300,200", 300, 200}, {"300", 300, -1},   {",200", 200, -1},       {"0x10,0x20", 16, 32},
      {"", -1, -1},          {"0x1e,-1", 30, -1}, {"1,2,3", 1, 2},         {"x,7", 0, 7},
      {" 5,6", 5, 6},        {",,", -1, -1},      {"-4,12px", -4, 12},
  };
  for (const auto& c : cases) {
    const wxPoint pair = gui::GuiItemHandler::ParsePair(c.text);
    EXPECT_EQ(pair, wxPoint(c.first, c.second)) << c.text;
  }
}

TEST(AttributeReaders, IntegerAndItemLists) {
  // The text holds five tokens, one of them empty, so four numbers are read: 1, 0x10 as 16, 3 from
  // "3x", and -2 despite its leading blank.
  Element ints("<growablecols>1,,0x10,3x, -2</growablecols>");
  // The 9 already in the list shows that the reader appends and does not clear. Its return value
  // counts just the numbers it added, here 4 while the list ends up with 5.
  std::vector<int> list = {9};
  EXPECT_EQ(gui::GuiItemHandler::ReadIntList(ints.get(), list), 4);
  EXPECT_EQ(list, (std::vector<int>{9, 1, 16, 3, -2}));
  // A null node stands for a property that is not there and adds nothing.
  EXPECT_EQ(gui::GuiItemHandler::ReadIntList(nullptr, list), 0);

  // Plain text and item elements are read in document order, but only plain text is split at bars.
  // "a|b" gives two entries, the item "d|e" stays one, and the empty pieces of "||f" vanish, which
  // makes a, b, c, d|e and f: five added after the entry that was already there.
  Element items("<content>a|b<item>c</item><item>d|e</item>||f</content>");
  wxArrayString entries;
  entries.push_back("kept");
  EXPECT_EQ(gui::GuiItemHandler::ReadItemList(items.get(), entries), 5);
  EXPECT_EQ(wxJoin(entries, ';'), "kept;a;b;c;d|e;f");
  EXPECT_EQ(gui::GuiItemHandler::ReadItemList(nullptr, entries), 0);
}

TEST(AttributeReaders, PropertiesByName) {
  Element object(
      "<object><label></label><num>0x1F</num><word>abc</word><dec> 42x</dec>"
      "<cdata><![CDATA[a<b]]></cdata></object>");
  const gui::PropertyMap properties = object.Properties();
  using H = gui::GuiItemHandler;
  // Present but empty is not missing.
  EXPECT_EQ(H::GetTextProperty(properties, "label", "default"), "");
  // The default is used only when the property's element is absent from the map.
  EXPECT_EQ(H::GetTextProperty(properties, "tooltip", "default"), "default");
  EXPECT_EQ(H::GetTextProperty(properties, "cdata"), "a<b");
  EXPECT_EQ(H::GetIntProperty(properties, "num", 5), 31);
  // A property that is present but has no digits reads as 0, not as the default of 5. The default
  // needs the element to be missing, as two lines further down.
  EXPECT_EQ(H::GetIntProperty(properties, "word", 5), 0);
  EXPECT_EQ(H::GetIntProperty(properties, "dec", 5), 42);
  EXPECT_EQ(H::GetIntProperty(properties, "missing", 5), 5);
  EXPECT_TRUE(H::HasProperty(properties, "label"));
  EXPECT_EQ(H::FindProperty(properties, "missing"), nullptr);
}

// A message catalogue of one translation, in the .mo format, installed for the test's scope.
class OneTranslation {
 public:
  // Builds the whole catalogue as bytes in memory, in the order header, table of originals, table
  // of translations, strings, and then makes wxWidgets load it through the nested Loader.
  OneTranslation(const std::string& original, const std::string& translation) {
    // The Content-Type entry is the catalogue header of the .mo format, from which the reader
    // learns the charset. It comes first because the format wants the originals in sorted order.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {original, translation}};
    const uint32_t count = entries.size();
    // The header is seven 32-bit words, 28 bytes, and each table entry is a length and an offset,
    // 8 bytes. With two entries the originals' table starts at 28, the translations' table at 44
    // and the strings at 60.
    const uint32_t originals = 28, translations = originals + 8 * count;
    uint32_t text = translations + 8 * count;
    std::vector<uint32_t> header = {0x950412de, 0, count, originals, translations, 0, text};
    std::vector<uint32_t> tables;
    std::string strings;
    // The first round writes the originals and the second the translations, so the one vector
    // holds both tables in the order that the header's offsets promise.
    for (int side = 0; side < 2; ++side) {
      for (const auto& entry : entries) {
        const std::string& s = side == 0 ? entry.first : entry.second;
        tables.push_back(s.size());
        // Offsets count from the start of the file, and lengths leave out the closing NUL although
        // it is stored. For "Cancel" the entry is length 6 at offset 61, after the lone NUL at 60,
        // so the next string starts at 61 + 6 + 1 = 68.
        tables.push_back(text + strings.size());
        strings += s;
        strings += '\0';
      }
    }
    // The words are copied in the machine's own byte order. That is allowed by the format, since a
    // reader tells the byte order from the magic number in the first word.
    data_.assign(reinterpret_cast<const char*>(header.data()), header.size() * 4);
    data_.append(reinterpret_cast<const char*>(tables.data()), tables.size() * 4);
    data_ += strings;
    auto* translationsObject = new wxTranslations;
    // The translations object takes over the loader and deletes it with itself. The loader refers
    // to data_, so data_ has to be complete before a catalogue is requested.
    translationsObject->SetLoader(new Loader(data_));
    // The language must be set before AddCatalog, which asks the loader for a catalogue in that
    // language. "xx" is also the one language the loader offers, so the result does not depend on
    // the user's locale.
    translationsObject->SetLanguage("xx");
    translationsObject->AddCatalog("loader");
    // The global slot takes ownership and deletes whatever translations were installed before.
    wxTranslations::Set(translationsObject);
  }
  // Setting null deletes the installed translations together with their loader. This runs before
  // data_ is destroyed, so the loader's reference does not outlive the string, and later tests see
  // untranslated texts again.
  ~OneTranslation() { wxTranslations::Set(nullptr); }

 private:
  class Loader : public wxTranslationsLoader {
   public:
    explicit Loader(const std::string& data) : data_(data) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
      // The buffer points into data_ without copying, which works because the enclosing object
      // outlives the loader.
      return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(data_.data(), data_.size()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override { return wxArrayString(1, "xx"); }

   private:
    // A reference to the enclosing object's data_, not a copy. The loader must therefore never
    // outlive the OneTranslation that made it.
    const std::string& data_;
  };
  std::string data_;
};

// All five properties hold the same text, which the catalogue knows, so any difference in the
// results comes from the property's name alone.
TEST(AttributeReaders, OnlyLabelsTooltipsAndTitlesAreTranslated) {
  OneTranslation translation("Cancel", "Abbrechen");
  Element object(
      "<object><label>Cancel</label><tooltip>Cancel</tooltip><title>Cancel</title><value>Cancel</value>"
      "<help>Cancel</help></object>");
  const gui::PropertyMap properties = object.Properties();
  for (const char* name : {"label", "tooltip", "title"}) {
    EXPECT_EQ(gui::GuiItemHandler::GetTextProperty(properties, name), "Abbrechen") << name;
  }
  for (const char* name : {"value", "help"}) {
    EXPECT_EQ(gui::GuiItemHandler::GetTextProperty(properties, name), "Cancel") << name;
  }
  // A text the catalogue lacks stays as written, and so does the default.
  Element other("<object><label>Keep</label></object>");
  // The map is built by hand here: the first child of the object element is the label element
  // itself, which shows that a map value is the property's element and not its text.
  gui::PropertyMap otherProperties = {{"label", other.get()->GetChildren()}};
  EXPECT_EQ(gui::GuiItemHandler::GetTextProperty(otherProperties, "label"), "Keep");
  // The catalogue does have a translation for "Cancel", so this proves that a default is handed
  // back without being looked up.
  EXPECT_EQ(gui::GuiItemHandler::GetTextProperty(otherProperties, "title", "Cancel"), "Cancel");
}

TEST(AttributeReaders, ColoursWithoutSystemNames) {
  struct Case {
    const char* text;
    bool ok;
    unsigned rgb;
  };
  // A colour needs one hash and six hex digits in either case; the short "#00F" and the bare
  // "0000FF" are refused. Two hashes introduce a system colour name, and an empty or unknown one
  // gives an invalid colour rather than a fallback.
  const Case cases[] = {
      {"#0000FF", true, 0x0000ff}, {"#12ab3C", true, 0x12ab3c}, {"#00F", false, 0},     {"#GGGGGG", false, 0},
      {"", false, 0},              {"##", false, 0},             {"##btnface", false, 0}, {"0000FF", false, 0},
      {"##NOSUCH", false, 0},
  };
  for (const auto& c : cases) {
    const wxColour colour = gui::GuiItemHandler::ReadColour(c.text);
    ASSERT_EQ(colour.IsOk(), c.ok) << c.text;
    if (c.ok) {
      // GetRGB keeps red in the lowest byte and blue in the third, so the expected value has its
      // outer bytes swapped. 0x12ab3c becomes 0x3c0000 | 0xab00 | 0x12, which is 0x3cab12.
      EXPECT_EQ(colour.GetRGB(), (c.rgb & 0xff) << 16 | (c.rgb & 0xff00) | c.rgb >> 16) << c.text;
      EXPECT_EQ(colour.Alpha(), 255);
    }
  }
}

// ---- The cache --------------------------------------------------------------------------------

using ResourceCache = LoaderTest;

// Even a comment counts as a child that is not an object. At the top level of a resource file it
// therefore hides every object after it, while the objects before it stay reachable.
TEST_F(ResourceCache, IndexStopsAtTheFirstChildThatIsNotAnObject) {
  const wxString leading = WriteResource("leading.xrc", "<!-- c --><object class=\"wxPanel\" name=\"A\"/>");
  EXPECT_EQ(gui::GetResourceItem(leading, "A"), nullptr);
  const wxString between = WriteResource(
      "between.xrc", "<object class=\"wxPanel\" name=\"A\"/><!-- c --><object class=\"wxPanel\" name=\"B\"/>");
  EXPECT_NE(gui::GetResourceItem(between, "A"), nullptr);
  EXPECT_EQ(gui::GetResourceItem(between, "B"), nullptr);
  const wxString element =
      WriteResource("element.xrc", "<object class=\"wxPanel\" name=\"A\"/><other/><object class=\"wxPanel\" name=\"B\"/>");
  EXPECT_EQ(gui::GetResourceItem(element, "B"), nullptr);
}

TEST_F(ResourceCache, LaterObjectsAndPropertiesOfOneNameWin) {
  const wxString file = WriteResource("dup.xrc",
                                      "<object class=\"wxPanel\" name=\"MAIN\"><help>1</help></object>"
                                      "<object class=\"wxPanel\" name=\"MAIN\"><help>2</help><help>3</help></object>");
  GuiContainer* item = gui::GetResourceItem(file, "MAIN");
  ASSERT_NE(item, nullptr);
  // Two rules meet here: the second MAIN replaces the first in the index, and within it the second
  // help element replaces the first. A first-wins rule in either place would give 1 or 2.
  EXPECT_EQ(item->GetHelp(), "3");
}

// Both objects carry the same class and subclass, so only their depth in the file differs. The top
// one becomes a panel and the nested one a sub-panel.
TEST_F(ResourceCache, SubclassChoosesTheHandlerOfChildObjectsOnly) {
  const wxString file = WriteResource("sub.xrc",
                                      "<object class=\"wxPanel\" subclass=\"SubPanel\" name=\"TOP\">"
                                      "  <object class=\"wxPanel\" subclass=\"SubPanel\" name=\"CHILD\"/>"
                                      "</object>");
  GuiContainer* top = gui::GetResourceItem(file, "TOP");
  ASSERT_NE(top, nullptr);
  // Top level: the handler of `class`, handed the subclass and the file name.
  EXPECT_EQ(top->GetKind(), gui::kKindPanel);
  EXPECT_EQ(top->GetOwnResourceFile(), file);
  ASSERT_EQ(top->GetChildren().size(), 1u);
  EXPECT_EQ(top->GetChildren()[0]->GetKind(), gui::kKindSubPanel);
  // Only the object requested from the cache is given its file name. A nested item has none of its
  // own.
  EXPECT_EQ(top->GetChildren()[0]->GetOwnResourceFile(), "");
}

TEST_F(ResourceCache, FilesAreReadOnceEvenWhenTheyWereMissingOrBroken) {
  // Only the path is made at this point; the file is written after the first request for it.
  const wxString missing = PathOf("later.xrc");
  EXPECT_FALSE(gui::IsResourceFileLoaded(missing));
  EXPECT_EQ(gui::GetResourceItem(missing, "A"), nullptr);
  // A failed read is remembered too. The entry for the missing file counts as loaded, so the file
  // written next is not noticed under this name.
  EXPECT_TRUE(gui::IsResourceFileLoaded(missing));
  WriteResource("later.xrc", "<object class=\"wxPanel\" name=\"A\"/>");
  EXPECT_EQ(gui::GetResourceItem(missing, "A"), nullptr);

  // The elements are left unclosed on purpose, so the XML reader fails although the file exists.
  const wxString broken = WriteFile("broken.xrc", "<resource><object class=\"wxPanel\" name=\"A\">");
  EXPECT_EQ(gui::GetResourceItem(broken, "A"), nullptr);
  EXPECT_TRUE(gui::IsResourceFileLoaded(broken));
  const wxString foreign = WriteFile("foreign.xrc", "<other><object class=\"wxPanel\" name=\"A\"/></other>");
  EXPECT_EQ(gui::GetResourceItem(foreign, "A"), nullptr);
  gui::LoaderCacheFile entry;
  // Parse tells two failures apart. A file that exists but has the wrong root element gives false
  // and keeps its name, while a file that does not exist gives true and leaves the name empty. The
  // same entry is used for both, so the second call also has to replace what the first left
  // behind.
  EXPECT_FALSE(entry.Parse(foreign));
  EXPECT_EQ(entry.GetFileName(), foreign);
  EXPECT_TRUE(entry.Parse(PathOf("nowhere.xrc")));
  EXPECT_EQ(entry.GetFileName(), "");
  EXPECT_EQ(entry.GetItem("A"), nullptr);
}

// Keeps the wx log lines written while it lives.
class CapturedLog : public wxLog {
 public:
  // Installs itself as the active log target and remembers the old one. The lines member is
  // declared before previous_ and so is already constructed when the target is switched.
  CapturedLog() : previous_(wxLog::SetActiveTarget(this)) {}
  // Puts the old target back before the members are destroyed. Captures must end in the reverse
  // order of their creation, or a dead target would be reinstated.
  ~CapturedLog() override { wxLog::SetActiveTarget(previous_); }
  std::vector<wxString> lines;

 protected:
  // The level is dropped and every line is kept. wxLog may put a time stamp in front of the text,
  // so the tests search within a line rather than compare it whole.
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { lines.push_back(text); }

 private:
  wxLog* previous_;
};

// A file nested deeper than the limit is refused before anything recurses through it; one at the
// limit is read.
TEST_F(ResourceCache, FilesNestedPastTheLimitAreRefusedWithALogLine) {
  // Each panel is the only child of the one before it, so the count is also the depth. P0 is the
  // outermost and the only one the cache can be asked for.
  const auto panels = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "<object class=\"wxPanel\" name=\"P" + std::to_string(i) + "\">";
    for (int i = 0; i < count; ++i) text += "</object>";
    return text;
  };
  // Only one object here, with plain elements nested in it. It shows that the limit counts every
  // element and not just those that would become items.
  const auto elements = [](int count) {
    std::string text = "<object class=\"wxPanel\" name=\"P0\">";
    for (int i = 0; i < count; ++i) text += "<a>";
    for (int i = 0; i < count; ++i) text += "</a>";
    return text + "</object>";
  };
  // The root takes one of the 256 levels, so 255 nested panels are read and 256 are refused. The
  // large counts would exhaust the stack if anything recursed through the document before the
  // check.
  const struct {
    const char* what;
    std::string objects;
    bool read;
  } cases[] = {
      // "resource" is the first level.
      {"panels at the limit", panels(gui::kMaxResourceDepth - 1), true},
      {"panels one past it", panels(gui::kMaxResourceDepth), false},
      {"3,000 panels", panels(3000), false},
      {"100,000 plain elements in a panel", elements(100000), false},
  };
  int files = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a file name of its own, because the cache reads a name only once and would
    // otherwise answer with the first case's result.
    const wxString file = WriteResource("deep" + std::to_string(++files) + ".xrc", c.objects);
    // A new capture for each case starts with no lines, so the count below covers this one load.
    CapturedLog log;
    GuiContainer* top = gui::GetResourceItem(file, "P0");
    if (!c.read) {
      EXPECT_EQ(top, nullptr);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].Find(file), wxNOT_FOUND) << log.lines[0];
      EXPECT_NE(log.lines[0].Find("nested more than 256 levels"), wxNOT_FOUND) << log.lines[0];
      continue;
    }
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(log.lines.empty());
    int levels = 1;
    // Walks down while there is exactly one child and stops at the innermost panel, which has
    // none. Starting at 1 for P0, the count reaches the limit minus one, because the root element
    // is no item.
    for (GuiItem* item = top; item->GetChildren().size() == 1; item = item->GetChildren()[0]) ++levels;
    EXPECT_EQ(levels, gui::kMaxResourceDepth - 1);
  }
}

// The declaration of an encoding expat does not know itself hides nothing from the depth check:
// wxWidgets' reader would read such a file whole.
TEST_F(ResourceCache, AFileInAnotherEncodingIsMeasuredAllTheSame) {
  // The lone byte 0xe9 before a tag is not valid UTF-8, so the text can be read only by honouring
  // the declared encoding. The help element hangs directly under P0 and does not change the
  // greatest depth once there are two or more panels.
  const auto panels = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += "<object class=\"wxPanel\" name=\"P" + std::to_string(i) + "\">";
      if (i == 0) text += "<help>caf\xe9</help>";  // a byte above 127, at the first level
    }
    for (int i = 0; i < count; ++i) text += "</object>";
    return text;
  };
  const std::string tooDeep = "nested more than 256 levels";
  // The limit is the same as for plain files: the root and 255 panels pass, one more fails. The
  // unknown encoding is tried with 2 and with 9005 panels to show that the encoding message wins
  // over the depth message.
  const struct {
    const char* encoding;
    int panels;
    bool read;
    std::string why;
  } cases[] = {
      {"windows-1252", gui::kMaxResourceDepth - 1, true, ""},
      {"windows-1252", gui::kMaxResourceDepth, false, tooDeep},
      {"ISO-8859-15", gui::kMaxResourceDepth, false, tooDeep},
      {"ISO-8859-2", 9005, false, tooDeep},
      // An encoding nothing can read is refused as that, at any depth.
      {"x-no-such", 2, false, "declares the encoding \"x-no-such\", which cannot be read"},
      {"x-no-such", 9005, false, "declares the encoding \"x-no-such\", which cannot be read"},
  };
  int files = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.panels));
    // The file is written whole here, since the XML declaration with the encoding has to stand at
    // its very start, before the resource element.
    const wxString file = WriteFile("encoded" + std::to_string(++files) + ".xrc",
                                    "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>\n<resource>" +
                                        panels(c.panels) + "</resource>\n");
    CapturedLog log;
    GuiContainer* top = gui::GetResourceItem(file, "P0");
    EXPECT_EQ(top != nullptr, c.read);
    if (!c.read) {
      // The size is asserted before the first line is read, so a refusal without a message ends
      // the test instead of indexing an empty vector.
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].Find(c.why), wxNOT_FOUND) << log.lines[0];
    }
  }
}

TEST_F(ResourceCache, FileNamesAreKeysAsWritten) {
  const wxString file = WriteResource("names.xrc", "<object class=\"wxPanel\" name=\"A\"/>");
  // The same file on disk, spelled differently. Paths are not normalised, so this spelling gets
  // its own cache entry and its own tree of items, with their own ids. Callers that want to share
  // a description must use one spelling.
  const wxString other = PathOf("./names.xrc");
  GuiContainer* first = gui::GetResourceItem(file, "A");
  GuiContainer* second = gui::GetResourceItem(other, "A");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // Object names are matched exactly in case, like the file names.
  EXPECT_EQ(gui::GetResourceItem(file, "a"), nullptr);
}

TEST_F(ResourceCache, AnObjectIsBuiltOnceAndItsIdsAreKept) {
  const wxString file = WriteResource("once.xrc",
                                      "<object class=\"wxPanel\" name=\"A\">"
                                      "  <object class=\"wxPanel\" name=\"B\"/>"
                                      "</object>");
  GuiContainer* first = gui::GetResourceItem(file, "A");
  ASSERT_NE(first, nullptr);
  const std::vector<int> ids = IdsOf(first);
  // Asking for an id uses it up. If the second request builds nothing, the next id asked for is
  // exactly one higher; a rebuild of A and B would have moved it further.
  const int next = gui::NextWindowId();
  EXPECT_EQ(gui::GetResourceItem(file, "A"), first);
  EXPECT_EQ(IdsOf(first), ids);
  EXPECT_EQ(gui::NextWindowId(), next + 1) << "the second request built something";
}

TEST_F(ResourceCache, NoHandlerIsNotCachedAndANonContainerIsCachedAsNull) {
  const wxString file =
      WriteResource("kinds.xrc", "<object class=\"Later\" name=\"L\"/><object class=\"Sizerish\" name=\"S\"/>");
  // No handler is known for this class yet, and that answer must not be stored: the same request
  // succeeds below once a handler has been registered.
  EXPECT_EQ(gui::GetResourceItem(file, "L"), nullptr);
  // The kinds 99 and 98 are arbitrary values for these test items; the first is checked below to
  // show that this factory did the building.
  auto makeContainer = [](auto&, const wxString&, const wxString& name, GuiItem* parent, auto&, auto&) -> GuiItem* {
    return new gui::GuiContainer(99, name, parent);
  };
  auto makeSizer = [](auto&, const wxString&, const wxString& name, GuiItem* parent, auto&, auto&) -> GuiItem* {
    return new gui::GuiSizer(98, name, parent);
  };
  auto* later = MakeTestHandler({"Later"}, makeContainer);
  auto* sizerish = MakeTestHandler({"Sizerish"}, makeSizer);
  // A successful registration hands the handler over to the registry, so the test does not delete
  // it.
  ASSERT_TRUE(gui::RegisterItemHandler(later));
  ASSERT_TRUE(gui::RegisterItemHandler(sizerish));
  GuiContainer* built = gui::GetResourceItem(file, "L");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetKind(), 99);
  EXPECT_EQ(gui::GetResourceItem(file, "S"), nullptr);
  EXPECT_EQ(gui::GetResourceItem(file, "S"), nullptr);
  // The sizer was built once but is no container, so null was stored for it. A count of 2 would
  // mean that the second request had run the handler again.
  EXPECT_EQ(sizerish->calls, 1);
  EXPECT_EQ(gui::GetResourceItem(file, "nothing"), nullptr);
}

TEST_F(ResourceCache, NothingWithoutARunningLoader) {
  const wxString file = WriteResource("off.xrc", "<object class=\"wxPanel\" name=\"A\"/>");
  // The file exists from the start, so each failure up to the next InitLoader comes from the
  // stopped loader alone.
  gui::ShutdownLoader();
  EXPECT_FALSE(gui::IsLoaderRunning());
  EXPECT_EQ(gui::GetResourceItem(file, "A"), nullptr);
  // A request made while the loader is down leaves no trace in the cache. Otherwise the file would
  // count as read and the last request of this test would fail.
  EXPECT_FALSE(gui::IsResourceFileLoaded(file));
  EXPECT_EQ(gui::CreateControlFromResource(nullptr, file, "A", nullptr), nullptr);
  gui::InitLoader();
  EXPECT_TRUE(gui::IsLoaderRunning());
  EXPECT_NE(gui::GetResourceItem(file, "A"), nullptr);
}

// ---- The registry -----------------------------------------------------------------------------

using HandlerRegistry = LoaderTest;

TEST_F(HandlerRegistry, EveryClassNameHasItsHandlerInTheFixedOrder) {
  // The class names of each handler, in registration order.
  const std::vector<std::vector<const char*>> handlers = {
      {"wxPanel"},
      {"SubPanel"},
      {"wxScrolledWindow"},
      {"wxDialog", "PopupWindow"},
      {"wxSashWindow", "wxSashLayoutWindow"},
      {"wxWizard"},
      {"wxWizardPageSimple", "wxWizardPage"},
      {"unknown", "wxWindow"},
      {"wxHtmlWindow"},
      {"WebBrowse"},
      {"wxButton"},
      {"wxBitmapButton", "FlatButton", "FlatChoice"},
      {"wxTextCtrl", "wxSpinCtrl"},
      {"wxCheckBox"},
      {"wxDirPickerCtrl"},
      {"wxStaticText"},
      {"wxStaticLine"},
      {"wxStaticBox"},
      {"wxStaticBitmap"},
      {"wxRadioButton"},
      {"wxToggleButton", "FlatToggleButton"},
      {"wxChoice"},
      {"wxComboBox"},
      {"SuperCombo"},
      {"SuperList"},
      {"wxListCtrl"},
      {"wxCheckList", "wxCheckListBox", "wxRadioBox", "wxNotebookTab"},
      {"wxNotebook", "wxFoldbar"},
      {"notebookpage"},
      {"DateRange"},
      {"DateTime"},
      {"wxTreeCtrl"},
      {"ColourSelector", "ImageSelector", "wxCalendarCtrl"},
      {"wxRichTextCtrl"},
      {"RichTextCtrlToolbar"},
      {"Diary"},
      {"sizeritem"},
      {"spacer"},
      {"wxBoxSizer", "wxStaticBoxSizer"},
      {"wxGridSizer", "wxGridSizerProxy", "wxFlexGridSizer"},
      {"ControlLib"},
  };
  ASSERT_EQ(handlers.size(), 41u);
  std::set<gui::GuiItemHandler*> distinct;
  for (const auto& names : handlers) {
    // The first name of a row finds the handler, and the remaining names must then lead to that
    // same object.
    gui::GuiItemHandler* handler = gui::FindItemHandler(names.front());
    ASSERT_NE(handler, nullptr) << names.front();
    wxArrayString claimed;
    handler->GetClassNames(claimed);
    EXPECT_EQ(claimed.size(), names.size()) << names.front();
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(gui::FindItemHandler(names[i]), handler) << names[i];
      // A wrong count is reported above without ending the test, so this guard keeps the
      // comparison from reading past the shorter list.
      if (i < claimed.size()) {
        EXPECT_EQ(claimed[i], names[i]);
      }
    }
    distinct.insert(handler);
  }
  // Handlers are collected by address, so two rows served by one object would make the set smaller
  // than the table.
  EXPECT_EQ(distinct.size(), 41u);
  // Class names are matched exactly: neither a different case nor a name without its wx prefix
  // finds a handler.
  EXPECT_EQ(gui::FindItemHandler("wxpanel"), nullptr);
  EXPECT_EQ(gui::FindItemHandler("Foldbar"), nullptr);
}

TEST_F(HandlerRegistry, TheFirstHandlerOfANameKeepsIt) {
  gui::GuiItemHandler* panel = gui::FindItemHandler("wxPanel");
  auto make = [](auto&, const wxString&, const wxString&, GuiItem*, auto&, auto&) -> GuiItem* { return nullptr; };
  int deleted = 0;
  auto* second = MakeTestHandler({"wxPanel"}, make, &deleted);
  // Registration succeeds only if at least one name was still free. A handler refused outright
  // remains the caller's to delete.
  EXPECT_FALSE(gui::RegisterItemHandler(second));
  EXPECT_EQ(gui::FindItemHandler("wxPanel"), panel);
  delete second;  // it got no name, so the registry did not take it

  auto* mixed = MakeTestHandler({"wxPanel", "Fresh"}, make, &deleted);
  // One free name is enough for the registry to take the handler over. It gets that name alone,
  // and wxPanel stays with its first owner.
  EXPECT_TRUE(gui::RegisterItemHandler(mixed));
  EXPECT_EQ(gui::FindItemHandler("wxPanel"), panel);
  EXPECT_EQ(gui::FindItemHandler("Fresh"), mixed);
  EXPECT_FALSE(gui::RegisterItemHandler(nullptr));
}

TEST_F(HandlerRegistry, AHandlerUnderSeveralNamesIsDeletedOnce) {
  auto make = [](auto&, const wxString&, const wxString&, GuiItem*, auto&, auto&) -> GuiItem* { return nullptr; };
  int deleted = 0;
  ASSERT_TRUE(gui::RegisterItemHandler(MakeTestHandler({"One", "Two", "Three"}, make, &deleted)));
  gui::ShutdownLoader();
  // The registry holds the handler under three names but has to delete it once. Deleting per name
  // would free it three times, and the counter would show it.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(gui::FindItemHandler("One"), nullptr);
  EXPECT_EQ(gui::FindItemHandler("wxDialog"), nullptr);
  gui::InitLoader();
}

TEST_F(HandlerRegistry, ChildObjectsNeedAnObjectElementAndAHandler) {
  Element object("<object class=\"wxPanel\" name=\"P\"/>");
  Element other("<thing class=\"wxPanel\" name=\"P\"/>");
  Element unknown("<object class=\"NoSuchClass\" name=\"P\"/>");
  // A null node, an element not called object and a class without a handler all end in a null
  // item, so a caller has to check the result.
  EXPECT_EQ(gui::CreateItemFromNode(nullptr, nullptr), nullptr);
  EXPECT_EQ(gui::CreateItemFromNode(other.get(), nullptr), nullptr);
  EXPECT_EQ(gui::CreateItemFromNode(unknown.get(), nullptr), nullptr);
  // Without a parent nobody else owns the new item, so the caller must delete it.
  std::unique_ptr<GuiItem> item(gui::CreateItemFromNode(object.get(), nullptr));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), "P");
  // A child object carries no file name.
  EXPECT_EQ(item->GetOwnResourceFile(), "");
}

// ---- Window ids -------------------------------------------------------------------------------

using WindowIds = LoaderTest;

TEST_F(WindowIds, RunInPreOrderAndRefusedObjectsTakeNone) {
  const wxString file = WriteResource("ids.xrc",
                                      "<object class=\"wxPanel\" name=\"ROOT\">"
                                      "  <object class=\"wxPanel\" name=\"A\">"
                                      "    <object class=\"wxPanel\" name=\"A1\"/>"
                                      "  </object>"
                                      "  <object class=\"NoSuchClass\" name=\"SKIPPED\"/>"
                                      "  <object class=\"sizeritem\" name=\"REFUSED\"/>"
                                      "  <object class=\"wxBoxSizer\" name=\"S\">"
                                      "    <object class=\"sizeritem\" name=\"CELL\">"
                                      "      <object class=\"wxPanel\" name=\"IN_CELL\"/>"
                                      "    </object>"
                                      "    <object class=\"wxPanel\" name=\"DROPPED\">"
                                      "      <object class=\"wxPanel\" name=\"DROPPED_CHILD\"/>"
                                      "    </object>"
                                      "    <object class=\"spacer\" name=\"GAP\"/>"
                                      "  </object>"
                                      "</object>");
  // Takes the last id before the load, so the ids of the tree can be stated relative to it.
  const int before = gui::NextWindowId();
  // Ids are handed out as items are constructed. ROOT gets before + 1, then A, A1, S, CELL and
  // IN_CELL get + 2 to + 6. DROPPED and its child use up + 7 and + 8 before the sizer turns the
  // panel away, so GAP is + 9. A sizer item directly under a panel is refused before it is
  // constructed.
  GuiContainer* root = gui::GetResourceItem(file, "ROOT");
  ASSERT_NE(root, nullptr);
  std::vector<GuiItem*> items;
  root->CollectItems(items);
  std::vector<wxString> names;
  for (GuiItem* item : items) names.push_back(item->GetName());
  EXPECT_EQ(names, (std::vector<wxString>{"ROOT", "A", "A1", "S", "CELL", "IN_CELL", "GAP"}));
  // The panel dropped by the sizer took two ids; the refused sizer item took none.
  EXPECT_EQ(IdsOf(root), (std::vector<int>{before + 1, before + 2, before + 3, before + 4, before + 5,
                                            before + 6, before + 9}));
}

TEST_F(WindowIds, SizerItemsNeedASizerAndTheirNumberOfChildren) {
  const wxString file = WriteResource("cells.xrc",
                                      "<object class=\"wxPanel\" name=\"ROOT\">"
                                      "  <object class=\"wxBoxSizer\" name=\"S\">"
                                      "    <orient>wxVERTICAL</orient>"
                                      "    <object class=\"sizeritem\" name=\"TWO\">"
                                      "      <object class=\"wxPanel\" name=\"P1\"/><object class=\"wxPanel\" name=\"P2\"/>"
                                      "    </object>"
                                      "    <object class=\"spacer\" name=\"FULL\"><object class=\"wxPanel\"/></object>"
                                      "    <object class=\"spacer\" name=\"GAP\"><size>5,0x0a</size><flag>wxALL</flag>"
                                      "      <border>3</border><option>2</option></object>"
                                      "    <object class=\"NoSuchClass\" name=\"SKIPPED\"/>"
                                      "    <object class=\"sizeritem\" name=\"CELL\"><flag>wxEXPAND|wxFIXED_MINSIZE</flag>"
                                      "      <object class=\"wxPanel\" name=\"P\"/></object>"
                                      "  </object>"
                                      "</object>");
  GuiContainer* root = gui::GetResourceItem(file, "ROOT");
  ASSERT_NE(root, nullptr);
  // The sizer is a child of the panel in the item tree, and its cells are children of the sizer.
  ASSERT_EQ(root->GetChildren().size(), 1u);
  GuiItem* sizer = root->GetChildren()[0];
  EXPECT_EQ(sizer->GetCategory(), gui::kCategorySizer);
  // Five objects were written under the sizer and two remain: TWO has one child too many for a
  // sizer item, FULL has a child where a spacer allows none, and SKIPPED has no handler. Refused
  // ones leave no gap, so GAP is at index 0 and CELL at 1.
  ASSERT_EQ(sizer->GetChildren().size(), 2u);
  auto* gap = dynamic_cast<gui::GuiSizerObjSpacer*>(sizer->GetChildren()[0]);
  ASSERT_NE(gap, nullptr);
  // The size is read as a number pair that accepts hex, so "5,0x0a" is 5 by 10.
  EXPECT_EQ(gap->GetSize(), wxSize(5, 10));
  EXPECT_EQ(gap->GetFlag(), 0xf0);
  EXPECT_EQ(gap->GetBorder(), 3);
  EXPECT_EQ(gap->GetProportion(), 2);
  EXPECT_EQ(gap->GetMaxChildren(), 0);
  auto* cell = dynamic_cast<gui::GuiSizerObj*>(sizer->GetChildren()[1]);
  ASSERT_NE(cell, nullptr);
  // wxEXPAND is 0x2000 and wxFIXED_MINSIZE is 0x8000, together 0xa000.
  EXPECT_EQ(cell->GetFlag(), 0xa000);
  ASSERT_EQ(cell->GetChildren().size(), 1u);
  EXPECT_EQ(cell->GetChildren()[0]->GetParent(), cell);
  EXPECT_TRUE(cell->OwnsChild(cell->GetChildren()[0]));
}

// ---- Sub-panels -------------------------------------------------------------------------------

using SubPanels = LoaderTest;

TEST_F(SubPanels, EmbedCopiesOfPanelsAndLeaveTheCacheAlone) {
  const wxString file = WriteResource("subs.xrc",
                                      "<object class=\"wxPanel\" name=\"INNER\">"
                                      "  <object class=\"wxPanel\" name=\"X\"/>"
                                      "</object>"
                                      "<object class=\"wxPanel\" name=\"OUTER\">"
                                      "  <object class=\"SubPanel\" name=\"PLAIN\"><panel_name>INNER</panel_name>"
                                      "    <style>DEFER_LOAD</style></object>"
                                      "  <object class=\"SubPanel\" name=\"S1\"><panel_name>INNER</panel_name>"
                                      "    <panel_alias>FIRST</panel_alias></object>"
                                      "  <object class=\"SubPanel\" name=\"S2\"><panel_name>INNER</panel_name>"
                                      "    <panel_alias>SECOND</panel_alias></object>"
                                      "  <object class=\"SubPanel\" name=\"NONE\"><panel_name>NOPE</panel_name></object>"
                                      "</object>");
  // INNER is first loaded as a side effect of building OUTER's sub-panels; the next request then
  // returns the cached item that the copies were made from.
  GuiContainer* outer = gui::GetResourceItem(file, "OUTER");
  GuiContainer* inner = gui::GetResourceItem(file, "INNER");
  ASSERT_TRUE(outer && inner);
  ASSERT_EQ(inner->GetChildren().size(), 1u);
  GuiItem* x = inner->GetChildren()[0];
  ASSERT_EQ(outer->GetChildren().size(), 4u);

  // Returns the panel embedded in the i-th sub-panel, or null if there is not exactly one child or
  // it is no panel. It uses EXPECT throughout because gtest's ASSERT macros can only be used in
  // functions that return void. The sub-panels name no file, so each must report the file it was
  // written in.
  auto embedded = [&](size_t i) -> gui::GuiContainerPanel* {
    GuiItem* sub = outer->GetChildren()[i];
    EXPECT_EQ(sub->GetKind(), gui::kKindSubPanel);
    EXPECT_EQ(static_cast<gui::GuiContainerSubPanel*>(sub)->GetPanelFile(), file);
    if (sub->GetChildren().size() != 1) return nullptr;
    EXPECT_TRUE(sub->OwnsChild(sub->GetChildren()[0]));
    return dynamic_cast<gui::GuiContainerPanel*>(sub->GetChildren()[0]);
  };
  gui::GuiContainerPanel* plain = embedded(0);
  gui::GuiContainerPanel* first = embedded(1);
  gui::GuiContainerPanel* second = embedded(2);
  ASSERT_TRUE(plain && first && second);
  // A panel name that the file lacks leaves the sub-panel itself in place, only without a child.
  EXPECT_EQ(outer->GetChildren()[3]->GetChildren().size(), 0u);

  // Without an alias the copy keeps the name and id; with one, each copy gets a fresh id.
  EXPECT_EQ(plain->GetName(), "INNER");
  // The copy without an alias shares its id with the cached panel, so an id alone does not tell
  // the two apart.
  EXPECT_EQ(plain->GetId(), inner->GetId());
  EXPECT_EQ(first->GetName(), "FIRST");
  EXPECT_EQ(second->GetName(), "SECOND");
  EXPECT_NE(first->GetId(), inner->GetId());
  EXPECT_NE(second->GetId(), first->GetId());
  // The copies share the inner items, ids and all, without owning them.
  for (gui::GuiContainerPanel* copy : {plain, first, second}) {
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_EQ(copy->GetChildren()[0], x);
    EXPECT_FALSE(copy->OwnsChild(x));
    // A copy loses its title, while the cached panel keeps its own, which is its name because the
    // file gives none.
    EXPECT_EQ(copy->GetTitle(), "");
  }
  // The style written on the sub-panel passes to its copy. Only PLAIN asks for DEFER_LOAD, which
  // is bit 1, so the other copies and the cached panel must not have it.
  EXPECT_EQ(plain->GetStyle() & 1, 1);
  EXPECT_EQ(first->GetStyle() & 1, 0);
  // The cached description is as its file gives it.
  EXPECT_EQ(inner->GetTitle(), "INNER");
  EXPECT_EQ(inner->GetStyle() & 1, 0);
  // Sharing a child must not re-parent it: the inner item still points to the cached panel, which
  // alone owns it.
  EXPECT_EQ(x->GetParent(), inner);
  EXPECT_TRUE(inner->OwnsChild(x));
}

TEST_F(SubPanels, OtherObjectsAreEmbeddedAsWrittenAndOtherFilesComeThroughTheSearchPath) {
  WriteResource("lib/other.xrc",
                "<object class=\"wxScrolledWindow\" name=\"SCROLL\"><title>T</title></object>"
                "<object class=\"wxPanel\" name=\"PANEL\"/>");
  // The panel file is given without a directory, so the loader can find it only through this path,
  // which must be added before MAIN is built.
  util::AddSearchPath(L"panel", (dir_.path() / "lib").wstring());
  const wxString file = WriteResource("main.xrc",
                                      "<object class=\"wxPanel\" name=\"MAIN\">"
                                      "  <object class=\"SubPanel\" name=\"S\"><panel_file>other.xrc</panel_file>"
                                      "    <panel_name>SCROLL</panel_name></object>"
                                      "  <object class=\"SubPanel\" name=\"LOST\"><panel_file>gone.xrc</panel_file>"
                                      "    <panel_name>PANEL</panel_name></object>"
                                      "</object>");
  GuiContainer* main = gui::GetResourceItem(file, "MAIN");
  // The search paths are global. They are cleared as soon as the load is over and before the first
  // ASSERT, so a failing check cannot leave them behind for other tests.
  util::ClearSearchPaths();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->GetChildren().size(), 2u);
  const wxString other = wxString::FromUTF8((dir_.path() / "lib" / "other.xrc").string());
  GuiItem* sub = main->GetChildren()[0];
  EXPECT_EQ(static_cast<gui::GuiContainerSubPanel*>(sub)->GetPanelFile(), other);
  // The full path found through the search is also the cache key, so this request returns the very
  // object that the sub-panel embeds.
  GuiContainer* scroll = gui::GetResourceItem(other, "SCROLL");
  ASSERT_EQ(sub->GetChildren().size(), 1u);
  EXPECT_EQ(sub->GetChildren()[0], scroll);
  // A scrolled window is not copied as a panel is. The sub-panel refers to the cached container
  // itself, which therefore keeps its title, has no parent and must not be deleted through the
  // sub-panel.
  EXPECT_FALSE(sub->OwnsChild(scroll));
  EXPECT_EQ(scroll->GetParent(), nullptr);
  EXPECT_EQ(scroll->GetTitle(), "T");
  // A file that cannot be found is treated like an unknown panel name: the sub-panel stays, with
  // no children.
  EXPECT_TRUE(main->GetChildren()[1]->GetChildren().empty());
}

TEST_F(SubPanels, CyclesEndWithAnEmptySubPanel) {
  const wxString file = WriteResource("cycle.xrc",
                                      "<object class=\"wxPanel\" name=\"SELF\">"
                                      "  <object class=\"SubPanel\" name=\"S\"><panel_name>SELF</panel_name></object>"
                                      "</object>"
                                      "<object class=\"wxPanel\" name=\"A\">"
                                      "  <object class=\"SubPanel\" name=\"TO_B\"><panel_name>B</panel_name></object>"
                                      "</object>"
                                      "<object class=\"wxPanel\" name=\"B\">"
                                      "  <object class=\"SubPanel\" name=\"TO_A\"><panel_name>A</panel_name></object>"
                                      "</object>");
  // While SELF is being built, its own sub-panel asks for SELF again. That inner request has to
  // come back with nothing instead of starting another build, which would never end.
  GuiContainer* self = gui::GetResourceItem(file, "SELF");
  ASSERT_NE(self, nullptr);
  ASSERT_EQ(self->GetChildren().size(), 1u);
  EXPECT_TRUE(self->GetChildren()[0]->GetChildren().empty());

  // The order of these two requests decides the result. Building A asks for B, and B asks for A
  // while A is still unfinished, so B's sub-panel stays empty. B is then cached in that state, and
  // the request for it below does not build it again.
  GuiContainer* a = gui::GetResourceItem(file, "A");
  GuiContainer* b = gui::GetResourceItem(file, "B");
  ASSERT_TRUE(a && b);
  // A embeds a copy of B; B, built while A was, could not embed A.
  GuiItem* toB = a->GetChildren()[0];
  ASSERT_EQ(toB->GetChildren().size(), 1u);
  EXPECT_EQ(toB->GetChildren()[0]->GetName(), "B");
  EXPECT_TRUE(b->GetChildren()[0]->GetChildren().empty());
}

// ---- Items -------------------------------------------------------------------------------------

TEST(DescriptionItems, ClonesShareChildrenWithoutOwningThem) {
  auto* parent = new gui::GuiContainerPanel("P", nullptr);
  auto* child = new gui::GuiContainerPanel("C", nullptr);
  auto* shared = new gui::GuiContainerPanel("S", nullptr);
  // A null child is refused, so a caller may pass on a failed build without checking it first.
  EXPECT_FALSE(parent->AppendChild(nullptr, true));
  // The second argument decides ownership. An owned child gets this item as its parent and is
  // deleted with it, while a shared one is only listed and keeps the parent it had, here none.
  ASSERT_TRUE(parent->AppendChild(child, true));
  ASSERT_TRUE(parent->AppendChild(shared, false));
  EXPECT_EQ(child->GetParent(), parent);
  EXPECT_EQ(shared->GetParent(), nullptr);
  EXPECT_EQ(child->GetRoot(), parent);
  parent->SetResourceFile("f.xrc");
  // The name was set on the parent only: an item without a file of its own answers with that of an
  // item above it.
  EXPECT_EQ(child->GetResourceFile(), "f.xrc");

  std::unique_ptr<GuiItem> copy(parent->CloneWithNewId());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetId(), parent->GetId());
  // The child lists hold the same pointers in the same order. The copy gets a new id but no new
  // children.
  EXPECT_EQ(copy->GetChildren(), parent->GetChildren());
  EXPECT_FALSE(copy->OwnsChild(child));
  // Destroying the copy must leave the shared children alone; if it owned them, the next line
  // would read a deleted item and the parent would delete it a second time.
  copy.reset();
  EXPECT_EQ(child->GetName(), "C");  // still alive: the copy did not own it
  // This deletes the owned child as well. The item added as shared is not touched by it and needs
  // its own delete.
  delete parent;
  delete shared;
}

}  // namespace
