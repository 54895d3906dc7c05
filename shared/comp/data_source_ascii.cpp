#include "comp/data_source_ascii.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

#include <wx/utils.h>

#include "platform/platform.h"
#include "util/c_number.h"
#include "util/string_helpers.h"
#include "util/wine.h"

namespace util {

namespace {

// The export's file is its own: the stream's lock is not needed for each piece.
bool Put(FILE* file, const char* bytes, size_t length) { return fwrite_unlocked(bytes, 1, length, file) == length; }
bool Put(FILE* file, char c) { return fputc_unlocked(c, file) != EOF; }

// Text mode as the format knows it: every line feed reaches the file as CR LF.
bool WriteText(FILE* file, const char* bytes, size_t length) {
  const char* end = bytes + length;
  while (bytes < end) {
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(end - bytes)));
    const char* stop = lf ? lf : end;
    if (stop > bytes && !Put(file, bytes, static_cast<size_t>(stop - bytes))) return false;
    if (!lf) break;
    if (!Put(file, "\r\n", 2)) return false;
    bytes = lf + 1;
  }
  return true;
}

// The bytes of a header or cell text: cut at its first NUL, then UTF-8 or plain ASCII.
std::string Encode(const std::wstring& text, bool utf8) {
  const size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) return Encode(text.substr(0, nul), utf8);
  if (utf8) return platform::ToUtf8(text);
  const std::wstring ascii = ToAscii(text);
  return std::string(ascii.begin(), ascii.end());
}

// UTF-8 is forced where the plain code page would lose text: under Wine, and on systems whose
// major version is below 6 (on Linux that is the kernel's, see docs/platform.md).
bool ForcedUtf8() {
  int major = 0;
  wxGetOsVersion(&major, nullptr, nullptr);
  return IsRunningOnWine() || major < 6;
}

// A new file beside the target, so a failed export never leaves a truncated target behind.
FILE* OpenTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + platform::ToUtf8(CFormat(L".~%d-%u", static_cast<int>(getpid()), counter++));
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FILE* file = fdopen(fd, "wb");
      if (!file) {
        close(fd);
        unlink(name.c_str());
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

int WriteCsvField(FILE* file, const char* bytes, size_t length) {
  if (!file || !bytes) return 0;
  if (!Put(file, '"')) return -1;
  const char* end = bytes + length;
  while (bytes < end) {
    const char* quote = static_cast<const char*>(std::memchr(bytes, '"', static_cast<size_t>(end - bytes)));
    const char* stop = quote ? quote + 1 : end;
    if (!WriteText(file, bytes, static_cast<size_t>(stop - bytes))) return -1;
    if (quote && !Put(file, '"')) return -1;
    bytes = stop;
  }
  return Put(file, '"') ? 0 : -1;
}

bool DataSource::ExportCsv(const std::wstring& path, const std::vector<std::wstring>& columnNames, bool utf8,
                           const std::wstring& separator) {
  const std::string target = platform::ToUtf8(path);
  std::string temporary;
  FILE* file = OpenTemporary(target, temporary);
  if (!file) return false;
  std::vector<char> buffer(1 << 16);
  setvbuf(file, buffer.data(), _IOFBF, buffer.size());

  std::vector<int> columns;
  if (columnNames.empty()) {
    for (int column = 0; column < GetColumnCount(); ++column) columns.push_back(column);
  } else {
    for (const std::wstring& name : columnNames) {
      const int column = GetColumnNumber(name, true);
      if (column >= 0) columns.push_back(column);
    }
  }
  if (ForcedUtf8()) utf8 = true;
  const std::string sep = platform::ToUtf8(separator);

  bool ok = !utf8 || Put(file, "\xEF\xBB\xBF", 3);
  auto line = [&](auto textOf) {
    for (size_t i = 0; ok && i < columns.size(); ++i) {
      const std::string bytes = Encode(textOf(columns[i]), utf8);
      ok = WriteCsvField(file, bytes.data(), bytes.size()) == 0;
      if (ok && i + 1 < columns.size()) ok = WriteText(file, sep.data(), sep.size());
    }
    if (ok) ok = Put(file, "\r\n", 2);
  };
  line([this](int column) { return column < GetColumnCount() ? GetField(column).name : std::wstring(); });
  for (int row = 0; ok && row < GetRowCount(); ++row) {
    const int stored = GetStoredRow(row);
    line([&](int column) { return stored < 0 ? std::wstring() : GetStoredString(column, stored); });
  }
  ok = fclose(file) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

void DataSourceAscii::SetFields(const std::vector<DataSourceField>& fields) {
  if (!fields.empty() && fields[0].name == kCsvUidColumn) {
    no_uid_column_ = false;
    DataSourceManual::SetFields(fields);
    return;
  }
  if (no_uid_column_) {
    DataSourceManual::SetFields(fields);
    return;
  }
  std::vector<DataSourceField> withUid;
  withUid.reserve(fields.size() + 1);
  withUid.emplace_back(kCsvUidColumn, VariantInt, 2);
  withUid.insert(withUid.end(), fields.begin(), fields.end());
  DataSourceManual::SetFields(withUid);
}

void DataSourceAscii::OnField(const char* bytes, size_t length) {
  const char* nul = bytes ? static_cast<const char*>(std::memchr(bytes, '\0', length)) : nullptr;
  if (nul) length = static_cast<size_t>(nul - bytes);
  record_.push_back(bytes ? platform::FromUtf8(std::string(bytes, length)) : std::wstring());
}

void DataSourceAscii::OnRecordEnd() {
  if (GetColumnCount() == 0)
    SetHeader();
  else
    AddRecordRow();
  record_.clear();
}

// Positions count the uid column; names stay unique, compared exactly.
void DataSourceAscii::SetHeader() {
  std::vector<DataSourceField> fields;
  std::set<std::wstring> taken;
  if (!no_uid_column_) {
    fields.emplace_back(kCsvUidColumn, VariantInt, 2);
    taken.insert(kCsvUidColumn);
  }
  for (std::wstring name : record_) {
    if (name == kCsvUidColumn) name = L"_csv_uid";
    if (name.empty()) name = L"Col." + IntToString(static_cast<int>(fields.size()) + 1);
    if (taken.count(name)) {
      int n = 1;
      while (taken.count(name + L"_" + IntToString(n))) ++n;
      name += L"_" + IntToString(n);
    }
    taken.insert(name);
    fields.emplace_back(name, VariantString, 2);
  }
  SetFields(fields);
}

void DataSourceAscii::AddRecordRow() {
  const size_t uid = HasUidColumn() ? 1 : 0;
  const size_t columns = static_cast<size_t>(GetColumnCount());
  if (record_.size() > columns - uid) {
    std::vector<DataSourceField> fields = GetFields();
    for (size_t position = columns + 1; position <= record_.size() + uid; ++position)
      fields.emplace_back(L"__" + IntToString(static_cast<int>(position)), VariantString, 2);
    SetFields(fields);
  }
  std::vector<Variant> row = NewRow();
  if (uid) row[0] = Variant(GetRowCount() + 1);
  for (size_t i = 0; i < record_.size(); ++i) row[uid + i] = Variant(record_[i]);
  AddRow(row);
}

}  // namespace util
