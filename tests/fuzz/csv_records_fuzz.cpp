// Records read into a text table: the first names the columns, the rest are rows. The input's
// first byte chooses the table kind; then "\n" ends a record and "," ends a field, so any bytes,
// NULs and invalid UTF-8 included, reach the loader as field text.
#include <cstdint>
#include <string>

#include "comp/data_source_ascii.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size == 0) return 0;
  util::DataSourceAscii table((data[0] & 1) != 0);
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    const bool end = i == length;
    const char c = end ? '\n' : text[i];
    if (c != ',' && c != '\n') continue;
    table.OnField(text + start, i - start);
    if (c == '\n') table.OnRecordEnd();
    start = i + 1;
  }
  for (int row = 0; row < table.GetRowCount(); ++row)
    for (int column = 0; column < table.GetColumnCount(); ++column) table.GetValue(column, row).ToString();
  return 0;
}
