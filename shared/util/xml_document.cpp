#include "util/xml_document.h"

#include <expat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/c_number.h"

namespace util {

namespace {

struct DepthCount {
  XML_Parser parser;
  int depth = 0;
  int limit;
  bool tooDeep = false;
  std::string encoding;  // as declared
};

// A byte the declared encoding leaves undefined stands for this letter in the guard's map.
// wxWidgets' reader fills such a byte with whatever it converted last, and expat accepts that
// only as ordinary text or name characters; a letter is valid wherever those are, so the guard
// never stops where the reader reads on.
constexpr int kUndefinedByte = 0xC0;

// Encodings expat does not know itself (windows-1252, ISO-8859-15, ...) are read by wxWidgets'
// reader one byte per character through the toolkit's converter; the guard builds the same
// table, so that a declaration cannot end its count while the reader reads on.
int XMLCALL MapEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  wxCSConv conv(wxString::FromUTF8(name));
  // The reader cannot read it either: expat then stops with an unknown encoding.
  if (!conv.IsOk()) return XML_STATUS_ERROR;
  info->map[0] = 0;
  for (int byte = 1; byte < 256; ++byte) {
    const char in[2] = {static_cast<char>(byte), '\0'};
    wchar_t out[4] = {};
    const size_t n = conv.MB2WC(out, in, 4);
    info->map[byte] = n == wxCONV_FAILED || out[0] == 0 ? kUndefinedByte : static_cast<int>(out[0]);
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

void XMLCALL EnterElement(void* data, const XML_Char*, const XML_Char**) {
  auto* count = static_cast<DepthCount*>(data);
  if (++count->depth > count->limit && !count->tooDeep) {
    count->tooDeep = true;
    XML_StopParser(count->parser, XML_FALSE);
  }
}

void XMLCALL LeaveElement(void* data, const XML_Char*) { --static_cast<DepthCount*>(data)->depth; }

void XMLCALL Declaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
  if (encoding) static_cast<DepthCount*>(data)->encoding = encoding;
}

// Hands the document's text to a FileReplacement.
class ReplacementStream : public wxOutputStream {
 public:
  explicit ReplacementStream(platform::FileReplacement& file) : file_(file) {}

 protected:
  size_t OnSysWrite(const void* buffer, size_t size) override {
    if (!file_.Write(buffer, size)) {
      m_lasterror = wxSTREAM_WRITE_ERROR;
      return 0;
    }
    return size;
  }

 private:
  platform::FileReplacement& file_;
};

// The guard's line for what it refused.
std::wstring Refusal(const std::wstring& what, XmlRead read, const std::string& encoding) {
  if (read == XmlRead::kUnknownEncoding)
    return what + L" declares the encoding \"" + platform::FromUtf8(encoding) + L"\", which cannot be read, and was refused";
  return what + L" nests elements more than " + CFormat(L"%d", kMaxXmlDepth) + L" deep and was refused";
}

}  // namespace

XmlRead GuardXml(std::string_view bytes, int limit, std::string* encoding) {
  DepthCount count{XML_ParserCreate(nullptr), 0, limit, false, {}};
  if (!count.parser) return XmlRead::kDamaged;  // cannot tell: never build the tree
  XML_SetUserData(count.parser, &count);
  XML_SetElementHandler(count.parser, &EnterElement, &LeaveElement);
  XML_SetXmlDeclHandler(count.parser, &Declaration);
  XML_SetUnknownEncodingHandler(count.parser, &MapEncoding, nullptr);
  // In pieces, since expat takes an int length.
  constexpr size_t kPiece = 1 << 20;
  XML_Error failure = XML_ERROR_NONE;
  do {
    const size_t piece = bytes.size() < kPiece ? bytes.size() : kPiece;
    const bool last = piece == bytes.size();
    if (XML_Parse(count.parser, bytes.data(), static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      failure = XML_GetErrorCode(count.parser);
      break;
    }
    bytes.remove_prefix(piece);
  } while (!bytes.empty());
  XML_ParserFree(count.parser);
  if (count.tooDeep) return XmlRead::kTooDeep;
  // Neither the guard nor the reader can decode it, so nothing in it can be measured or read.
  if (failure == XML_ERROR_UNKNOWN_ENCODING || failure == XML_ERROR_INCORRECT_ENCODING) {
    if (encoding) *encoding = count.encoding;
    return XmlRead::kUnknownEncoding;
  }
  return XmlRead::kOk;
}

XmlRead LoadXmlBytes(wxXmlDocument& doc, std::string_view bytes, const std::wstring& what, std::wstring* error) {
  doc = wxXmlDocument();
  std::string encoding;
  const XmlRead guard = GuardXml(bytes, kMaxXmlDepth, &encoding);
  if (guard != XmlRead::kOk) {
    if (error) *error = guard == XmlRead::kDamaged ? what + L" is not readable XML" : Refusal(what, guard, encoding);
    return guard;
  }
  bool loaded;
  {
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    loaded = doc.Load(stream, "UTF-8") && doc.GetRoot();
  }
  if (!loaded) {
    doc = wxXmlDocument();
    if (error) *error = what + L" is not readable XML";
    return XmlRead::kDamaged;
  }
  return XmlRead::kOk;
}

XmlRead LoadXmlFile(wxXmlDocument& doc, const std::wstring& path, std::wstring* error) {
  doc = wxXmlDocument();
  std::ifstream in(platform::ToUtf8(path), std::ios::binary);
  if (!in) {
    if (error) *error = path + L" cannot be read";
    return errno == ENOENT ? XmlRead::kMissing : XmlRead::kDamaged;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = path + L" cannot be read";
    return XmlRead::kDamaged;
  }
  return LoadXmlBytes(doc, bytes, path, error);
}

bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent, std::wstring* error) {
  platform::FileReplacement file(platform::ToUtf8(path));
  bool saved;
  {
    ReplacementStream stream(file);
    // wxWidgets' writer hands over a few characters at a time.
    wxBufferedOutputStream buffered(stream, 64 * 1024);
    saved = doc.Save(buffered, indent);
    saved = buffered.Close() && saved;
  }
  if (saved && file.Commit()) return true;
  if (error) *error = file.Error().empty() ? path + L" cannot be written" : platform::FromUtf8(file.Error());
  return false;
}

std::string LockPathFor(const std::wstring& path) {
  const std::string file = platform::ToUtf8(path);
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  return folder + "/." + name + ".lock";
}

}  // namespace util
