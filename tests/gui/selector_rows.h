// Small manual sources of (id, name) rows for the selector and combo tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "comp/data_source_manual.h"

// Integer keys read from the texts, or text keys as they are.
inline util::DataSourceManual* Rows(const std::vector<std::pair<std::wstring, std::wstring>>& rows,
                                    bool textKeys = false) {
  auto* source = new util::DataSourceManual(
      {util::DataSourceField(L"id", textKeys ? util::VariantString : util::VariantInt),
       util::DataSourceField(L"name", util::VariantString)});
  for (const auto& [key, name] : rows)
    source->AddRow({textKeys ? util::Variant(key) : util::Variant(std::stoi(key)), util::Variant(name)});
  return source;
}
