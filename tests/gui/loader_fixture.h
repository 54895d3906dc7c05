// A running resource loader for one test, and resource files written into the test's folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "gui/loader/gui_item.h"
#include "gui/loader/item_handler.h"
#include "gui/loader/loader.h"
#include "gui/loader/loader_cache.h"
#include "../util/zip_maker.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"

// A 4 x 4 PNG image of one colour.
inline std::string PngBytes(const wxColour& colour) {
  wxImage image(4, 4);
  image.SetRGB(wxRect(0, 0, 4, 4), colour.Red(), colour.Green(), colour.Blue());
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// "red" in an image data file and "green.png" under the "image" search path, in the given
// folder, while the holder lives; the shown dialogs taken so far are dropped.
class TestImages {
 public:
  explicit TestImages(const testsupport::TempDir& dir) {
    const auto archive = dir.path() / "images.dat";
    EXPECT_TRUE(testzip::Write(archive, {{"red.png", PngBytes(wxColour(200, 30, 10))}}));
    util::RegisterDataFile(L"image", archive.wstring());
    dir.Write("files/green.png", PngBytes(wxColour(10, 200, 30)));
    util::AddSearchPath(L"image", (dir.path() / "files").wstring());
    testsupport::TakeShownDialogs();
  }
  ~TestImages() {
    util::ClearImages();
    util::CloseDataFiles();
    util::ClearSearchPaths();
  }
  TestImages(const TestImages&) = delete;
  TestImages& operator=(const TestImages&) = delete;
};

// An element parsed from text; the document lives as long as the holder.
struct Element {
  explicit Element(const std::string& xml) {
    wxStringInputStream in(wxString::FromUTF8(xml));
    document.Load(in);
  }
  wxXmlNode* get() { return document.GetRoot(); }
  // The element's children as a handler's property map.
  gui::PropertyMap Properties() {
    gui::PropertyMap properties;
    for (wxXmlNode* child = get()->GetChildren(); child; child = child->GetNext()) properties[child->GetName()] = child;
    return properties;
  }
  wxXmlDocument document;
};

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() { gui::InitLoader(); }
  ~LoaderTest() override { gui::ShutdownLoader(); }

  // Writes a resource file of the given objects and returns its full path.
  wxString WriteResource(const std::string& name, const std::string& objects) const {
    return wxString::FromUTF8(dir_.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource>" + objects +
                                                   "</resource>\n")
                                  .string());
  }
  wxString WriteFile(const std::string& name, const std::string& bytes) const {
    return wxString::FromUTF8(dir_.Write(name, bytes).string());
  }
  wxString PathOf(const std::string& name) const { return wxString::FromUTF8((dir_.path() / name).string()); }

  testsupport::TempDir dir_;
};

// A handler for tests: serves the given names and builds what the function makes.
template <class Make>
class TestHandler : public gui::GuiItemHandler {
 public:
  TestHandler(wxArrayString names, Make make, int* deleted = nullptr)
      : names_(std::move(names)), make_(make), deleted_(deleted) {}
  ~TestHandler() override {
    if (deleted_) ++*deleted_;
  }
  void GetClassNames(wxArrayString& names) const override {
    for (const auto& name : names_) names.push_back(name);
  }
  gui::GuiItem* CreateItem(const wxString& classText, const wxString& name, gui::GuiItem* parent,
                           const gui::PropertyMap& properties, const gui::ChildNodes& children) override {
    ++calls;
    return make_(*this, classText, name, parent, properties, children);
  }
  int calls = 0;

 private:
  wxArrayString names_;
  Make make_;
  int* deleted_;
};

template <class Make>
TestHandler<Make>* MakeTestHandler(std::initializer_list<const char*> names, Make make, int* deleted = nullptr) {
  wxArrayString list;
  for (const char* name : names) list.push_back(name);
  return new TestHandler<Make>(list, make, deleted);
}
