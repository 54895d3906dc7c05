// The framework's settings file: loading a node from it and saving one into it.
#include <cstdint>

#include <wx/xml/xml.h>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "util/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::wstring path = platform::FromUtf8(fuzz::WriteScratch("settings.xml", data, size));
  delete util::LoadSettingsNode(path, L"window", L"main");
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "window");
  node->AddAttribute("name", "main");
  node->AddAttribute("x", "10");
  util::SaveSettingsNode(path, node);
  delete util::LoadSettingsNode(path, L"window", L"main");
  return 0;
}
