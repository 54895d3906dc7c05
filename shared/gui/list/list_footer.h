// What the list's footer shows: per-currency totals and averages of the fields that ask for
// them, and the status text. Pure functions over values; the panel paints the result.
#pragma once

#include <map>
#include <set>
#include <vector>

#include <wx/string.h>

#include "util/decimal.h"
#include "util/variant.h"

namespace gui {

// The group of values without a currency.
constexpr int kNoCurrency = -2;

struct FooterGroup {
  util::Decimal sum;
  int count = 0;
};

// One field's summary: its groups by currency id.
struct FooterCell {
  int width = 0;
  int flags = 0;  // the field's flags: 0x100 total, 0x200 average, 0x20 right-aligned
  std::map<int, FooterGroup> groups;
};

// Adds one value to the cell's group of its currency (ids seen are collected). Empty values
// are not counted, so they do not pull averages down.
void AddFooterValue(FooterCell& cell, const util::Variant& value, std::set<int>& currencyIds);

// The value a line shows: the sum for totals, sum / count for averages (0 without rows).
// Currency groups answer a currency value of their id, the no-currency group a decimal.
util::Variant FooterLineValue(const FooterCell& cell, int group, bool average, int rowCount);

// "No records", "N records", "R of N", each with " (filtered)" when filtered.
wxString FooterStatusText(int rowCount, int currentRow, bool filtered);

}  // namespace gui
