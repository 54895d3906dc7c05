/*
 * Merges a server reply into the saved "recent.xml" tree node by node, and keeps its times as text
 * in one fixed English form. A merge loads the file, moves the reply's nodes across, stamps the
 * check time and only then saves, which leaves the reply's root without children. Times go through
 * a strict parser first, with the free-form parser of wxWidgets as the fallback.
 */
#include "recent_file.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "util/c_number.h"
#include "util/clock.h"
#include "xml_file.h"

namespace {

const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

bool IsDigits(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// "dd Mmm yyyy hh:mm:ss", exactly as FormatRecentTime writes it.
std::optional<wxDateTime> ParseFixed(const std::wstring& text) {
  // The length test runs first, so the fixed indexes stay inside the text.
  if (text.size() != 20 || text[2] != L' ' || text[6] != L' ' || text[11] != L' ' || text[14] != L':' ||
      text[17] != L':')
    return std::nullopt;
  const std::wstring day = text.substr(0, 2), year = text.substr(7, 4), hour = text.substr(12, 2),
                     minute = text.substr(15, 2), second = text.substr(18, 2);
  if (!IsDigits(day) || !IsDigits(year) || !IsDigits(hour) || !IsDigits(minute) || !IsDigits(second))
    return std::nullopt;
  int month = -1;
  for (int m = 0; m < 12; ++m) {
    if (text.compare(3, 3, kMonths[m]) == 0) month = m;
  }
  const int d = util::CToInt(day), y = util::CToInt(year), h = util::CToInt(hour), mi = util::CToInt(minute),
            s = util::CToInt(second);
  // Testing the month first keeps -1 away from `GetNumberOfDays`, which needs the year for leap
  // days: 29 Feb 2023 fails here, 29 Feb 2024 passes.
  if (month < 0 || h > 23 || mi > 59 || s > 59 || d < 1 ||
      d > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), y))
    return std::nullopt;
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(month), y,
                    static_cast<wxDateTime::wxDateTime_t>(h), static_cast<wxDateTime::wxDateTime_t>(mi),
                    static_cast<wxDateTime::wxDateTime_t>(s));
}

std::wstring AttributeOrEmpty(const wxXmlNode* node, const char* name) {
  return node->GetAttribute(name, wxString()).ToStdWstring();
}

// Only `client` elements are also told apart by their `client` attribute. A missing attribute
// equals an empty one, so two `time` elements without `app` match.
bool SameElement(const wxXmlNode* a, const wxXmlNode* b) {
  if (a->GetType() != wxXML_ELEMENT_NODE || b->GetType() != wxXML_ELEMENT_NODE) return false;
  if (a->GetName() != b->GetName() || AttributeOrEmpty(a, "app") != AttributeOrEmpty(b, "app")) return false;
  return a->GetName() != "client" || AttributeOrEmpty(a, "client") == AttributeOrEmpty(b, "client");
}

}  // namespace

void StampRecentTime(wxXmlNode* root, const char* attribute) {
  wxXmlNode* time = root->GetChildren();
  while (time && !(time->GetType() == wxXML_ELEMENT_NODE && time->GetName() == "time")) time = time->GetNext();
  if (!time) {
    time = new wxXmlNode(wxXML_ELEMENT_NODE, "time");
    root->AddChild(time);
  }
  // `AddAttribute` appends without looking for the name, so the old value has to go first; the
  // other attributes of `time` stay.
  time->DeleteAttribute(attribute);
  time->AddAttribute(attribute, FormatRecentTime(util::Now()));
}

std::wstring FormatRecentTime(const wxDateTime& time) {
  const wxDateTime::Tm tm = time.GetTm();
  return util::CFormat(L"%02d %ls %04d %02d:%02d:%02d", tm.mday, kMonths[tm.mon], tm.year, tm.hour, tm.min,
                       tm.sec);
}

std::optional<wxDateTime> ParseRecentTime(const std::wstring& text) {
  if (auto fixed = ParseFixed(text)) return fixed;
  wxDateTime parsed;
  wxString::const_iterator end;
  const wxString wide(text);
  if (!parsed.ParseDateTime(wide, &end) || !parsed.IsValid()) return std::nullopt;
  return parsed;
}

void MergeRecentFile(wxXmlNode* replyRoot, const std::wstring& path) {
  if (!replyRoot || replyRoot->GetName() != "update") return;
  wxXmlDocument doc;
  {
    wxLogNull quiet;
    if (!doc.Load(path, "UTF-8")) return;
  }
  wxXmlNode* root = doc.GetRoot();
  if (!root || root->GetName() != "update") return;

  // `RemoveChild` unlinks without deleting, so `x` can be handed to the file's tree, which then
  // owns it.
  while (wxXmlNode* x = replyRoot->GetChildren()) {
    replyRoot->RemoveChild(x);
    for (wxXmlNode* y = root->GetChildren(); y; y = y->GetNext()) {
      if (SameElement(x, y)) {
        root->RemoveChild(y);
        delete y;
        // `y` is freed, so the loop must not step on from it; only the first match is replaced.
        break;
      }
    }
    // An element repeated within the reply replaces its earlier copy, which is already in the
    // file's tree by then.
    root->AddChild(x);
  }

  StampRecentTime(root, "check");
  wxLogNull quiet;
  SaveXmlFile(doc, path, wxXML_NO_INDENTATION);
}
