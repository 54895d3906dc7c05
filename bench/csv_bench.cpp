// The CSV export of a million rows of four columns (a text, an int, a decimal and a text with
// quotes, accents and a line break) from a manual source to a file on tmpfs, beside a plain loop
// that reads the same cells, turns them into text the same way and writes the same bytes through
// one buffered stream. UTF-8 and plain mode are timed apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "comp/data_source_ascii.h"
#include "platform/platform.h"
#include "util/decimal.h"
#include "util/string_helpers.h"

namespace {

using util::Variant;

constexpr int kRows = 1000000;

util::DataSourceManual& Table() {
  static util::DataSourceManual* const table = [] {
    auto* t = new util::DataSourceManual({util::DataSourceField(L"name", util::VariantString),
                                          util::DataSourceField(L"count", util::VariantInt),
                                          util::DataSourceField(L"price", util::VariantDecimal),
                                          util::DataSourceField(L"note", util::VariantString)});
    const std::wstring notes[] = {L"say \"caf\u00e9\"", L"na\u00efve \u00fcber", L"two\nlines \"q\"", L"plain"};
    t->PauseNotify();
    for (int row = 0; row < kRows; ++row)
      t->InsertStoredRow({Variant(L"customer " + util::IntToString(row)), Variant(row * 7 - 3000),
                          Variant(util::Decimal(mpz_class(row * 13L + 5), 2)), Variant(notes[row % 4])});
    t->ResumeNotify();
    return t;
  }();
  return *table;
}

// A folder on tmpfs, made once and removed at exit.
const std::string& Folder() {
  static const std::string* const folder = [] {
    char name[] = "/dev/shm/vostrel-csv-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return new std::string(name);
  }();
  return *folder;
}

std::string OursPath() { return Folder() + "/ours.csv"; }
std::string ReferencePath() { return Folder() + "/reference.csv"; }

void AppendQuoted(std::string& out, const std::string& bytes) {
  out += '"';
  for (char c : bytes) {
    if (c == '"')
      out += "\"\"";
    else if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  out += '"';
}

std::string Encode(const std::wstring& text, bool utf8) {
  if (utf8) return platform::ToUtf8(text);
  const std::wstring ascii = util::ToAscii(text);
  return std::string(ascii.begin(), ascii.end());
}

// The reference: the same cells and conversions, one line at a time into one buffered stream.
bool ReferenceExport(util::DataSource& table, const std::string& path, bool utf8) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::vector<char> buffer(1 << 16);
  setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  const int columns = table.GetColumnCount();
  std::string line;
  if (utf8) line = "\xEF\xBB\xBF";
  for (int column = 0; column < columns; ++column) {
    if (column) line += ',';
    AppendQuoted(line, Encode(table.GetField(column).name, utf8));
  }
  line += "\r\n";
  bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  for (int row = 0; ok && row < table.GetRowCount(); ++row) {
    const int stored = table.GetStoredRow(row);
    line.clear();
    for (int column = 0; column < columns; ++column) {
      if (column) line += ',';
      AppendQuoted(line, Encode(table.GetStoredString(column, stored), utf8));
    }
    line += "\r\n";
    ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  return std::fclose(file) == 0 && ok;
}

std::string Read(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    std::fclose(file);
  }
  return bytes;
}

void Ours(benchmark::State& state, bool utf8) {
  util::DataSourceManual& table = Table();
  const std::wstring path = platform::FromUtf8(OursPath());
  for (auto _ : state)
    if (!table.ExportCsv(path, {}, utf8, L",")) state.SkipWithError("export failed");
}

void Reference(benchmark::State& state, bool utf8) {
  util::DataSourceManual& table = Table();
  for (auto _ : state)
    if (!ReferenceExport(table, ReferencePath(), utf8)) state.SkipWithError("reference failed");
  // Both sides wrote the same bytes.
  if (!table.ExportCsv(platform::FromUtf8(OursPath()), {}, utf8, L",") || Read(OursPath()) != Read(ReferencePath()))
    state.SkipWithError("the export and the reference differ");
}

void OursUtf8(benchmark::State& state) { Ours(state, true); }
void ReferenceUtf8(benchmark::State& state) { Reference(state, true); }
void OursPlain(benchmark::State& state) { Ours(state, false); }
void ReferencePlain(benchmark::State& state) { Reference(state, false); }

BENCHMARK(OursUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferenceUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferencePlain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Table();  // the inputs before any timing
  const int code = bench::Main(argc, argv,
                               {
                                   {"CSV export 1M rows, UTF-8", "OursUtf8", "ReferenceUtf8", 2},
                                   {"CSV export 1M rows, plain", "OursPlain", "ReferencePlain", 2},
                               });
  std::remove(OursPath().c_str());
  std::remove(ReferencePath().c_str());
  rmdir(Folder().c_str());
  return code;
}
