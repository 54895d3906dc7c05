#include "comp/data_source_ascii.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <wx/utils.h>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/c_number.h"
#include "util/string_helpers.h"
#include "util/wine.h"

namespace util {

namespace {

// The file is the writer's own: the stream's lock is not needed.
bool Put(FILE* file, const char* bytes, size_t length) { return fwrite_unlocked(bytes, 1, length, file) == length; }

// Text mode as the format knows it: every line feed reaches the file as CR LF.
void AppendText(std::string& out, const char* bytes, size_t length) {
  for (const char* end = bytes + length; bytes < end;) {
    const char* stop = bytes;
    while (stop < end && *stop != '\n') ++stop;
    out.append(bytes, stop);
    if (stop == end) break;
    out += "\r\n";
    bytes = stop + 1;
  }
}

// A quoted field: every double quote doubled, line feeds as CR LF.
void AppendField(std::string& out, const char* bytes, size_t length) {
  out += '"';
  for (const char* end = bytes + length; bytes < end;) {
    const char* stop = bytes;
    while (stop < end && *stop != '"' && *stop != '\n') ++stop;
    out.append(bytes, stop);
    if (stop == end) break;
    out += *stop == '"' ? "\"\"" : "\r\n";
    bytes = stop + 1;
  }
  out += '"';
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

// The export replaces the target by renaming a new file over it, which the folder allows even
// where the target itself may not be written: so the target is opened for writing first (without
// changing it) and a target that refuses is left alone. No file yet is fine.
bool TargetWritable(const std::string& target) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  close(fd);
  return true;
}

// Where the export's file goes. Normally a new file beside the target, renamed over it at the end,
// so that a failed export never leaves a truncated target behind; a symlink is written through.
// A folder the user may not write can still hold a file the user may: then no file can be made
// beside it, and the target itself is truncated and written, every write checked. Such an export
// is not crash-safe: a failure midway leaves the target cut short.
class CsvOutput {
 public:
  explicit CsvOutput(const std::string& target) : replacement_(target, platform::kKeepMode) {
    if (replacement_.IsOk()) return;
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Only a regular file is written in place; nothing is cut before it is known to be one.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return;
    }
    inPlace_ = fd;
  }
  ~CsvOutput() {
    if (inPlace_ >= 0) ::close(inPlace_);
  }
  CsvOutput(const CsvOutput&) = delete;
  CsvOutput& operator=(const CsvOutput&) = delete;

  bool Write(const char* bytes, size_t length) {
    if (inPlace_ < 0) return replacement_.Write(bytes, length);
    if (failed_) return false;
    buffer_.append(bytes, length);
    return buffer_.size() < kBufferSize || Flush();
  }

  bool Commit() {
    if (inPlace_ < 0) return replacement_.Commit();
    bool ok = Flush() && (::fsync(inPlace_) == 0 || errno == EINVAL);
    ok = ::close(inPlace_) == 0 && ok;
    inPlace_ = -1;
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  bool Flush() {
    for (size_t done = 0; !failed_ && done < buffer_.size();) {
      const ssize_t n = ::write(inPlace_, buffer_.data() + done, buffer_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        failed_ = true;
      }
    }
    buffer_.clear();
    return !failed_;
  }

  platform::FileReplacement replacement_;
  int inPlace_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace

int WriteCsvField(FILE* file, const char* bytes, size_t length) {
  if (!file || !bytes) return 0;
  std::string field;
  AppendField(field, bytes, length);
  return Put(file, field.data(), field.size()) ? 0 : -1;
}

bool DataSource::ExportCsv(const std::wstring& path, const std::vector<std::wstring>& columnNames, bool utf8,
                           const std::wstring& separator) {
  const std::string target = platform::ToUtf8(path);
  if (!TargetWritable(target)) return false;
  CsvOutput file(target);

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
  std::string sep;
  const std::string separatorBytes = platform::ToUtf8(separator);
  AppendText(sep, separatorBytes.data(), separatorBytes.size());

  // A line at a time: put together, then handed to the stream in one piece.
  bool ok = !utf8 || file.Write("\xEF\xBB\xBF", 3);
  std::string line;
  auto write = [&](auto textOf) {
    line.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) line += sep;
      const std::string bytes = Encode(textOf(columns[i]), utf8);
      AppendField(line, bytes.data(), bytes.size());
    }
    line += "\r\n";
    ok = file.Write(line.data(), line.size());
  };
  write([this](int column) { return column < GetColumnCount() ? GetField(column).name : std::wstring(); });
  for (int row = 0; ok && row < GetRowCount(); ++row) {
    const int stored = GetStoredRow(row);
    write([&](int column) { return stored < 0 ? std::wstring() : GetStoredString(column, stored); });
  }
  return ok && file.Commit();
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
