// List columns as one line of text, so that a failure shows the whole arrangement.
#pragma once

#include <string>
#include <vector>

#include "gui/list/list_columns.h"

// Titles in order, each with its position, width (with the places given), hidden mark and display
// name when it differs from the title.
inline std::string DescribeColumns(const std::vector<gui::SuperListColumn>& columns, int places) {
  std::string text;
  for (const gui::SuperListColumn& column : columns) {
    if (!text.empty()) text += " | ";
    text += std::string(column.name.utf8_str()) + "@" + std::to_string(column.sort) + " " +
            std::string(wxString::FromCDouble(column.width, places).utf8_str());
    if (column.flags & gui::kColumnHidden) text += " hidden";
    if (column.display != column.name) text += " '" + std::string(column.display.utf8_str()) + "'";
  }
  return text;
}
