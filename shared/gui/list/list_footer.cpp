#include "gui/list/list_footer.h"

#include "util/currency.h"

namespace gui {

void AddFooterValue(FooterCell& cell, const util::Variant& value, std::set<int>& currencyIds) {
  if (value.GetType() == util::VariantNone) return;
  if (value.GetType() == util::VariantString && value.ToString(0, 2).empty()) return;
  int id = kNoCurrency;
  util::Decimal amount;
  if (value.GetType() == util::VariantCurrency) {
    const util::Currency currency = value.ToCurrency();
    id = currency.GetCurrencyId();
    amount = currency;
    currencyIds.insert(id);
  } else {
    amount = value.ToDecimal();
  }
  FooterGroup& group = cell.groups[id];
  group.sum += amount;
  group.count += 1;
}

util::Variant FooterLineValue(const FooterCell& cell, int group, bool average, int rowCount) {
  util::Decimal amount;
  auto found = cell.groups.find(group);
  if (found != cell.groups.end()) {
    amount = found->second.sum;
    if (average) {
      amount = rowCount > 0 && found->second.count > 0 ? amount / util::Decimal(found->second.count)
                                                       : util::Decimal();
    }
  }
  util::Variant value;
  if (group == kNoCurrency) {
    value.SetDecimal(amount);
  } else {
    value.SetCurrency(util::Currency(amount, group));
  }
  return value;
}

wxString FooterStatusText(int rowCount, int currentRow, bool filtered) {
  wxString text;
  if (rowCount <= 0) {
    text = "No records";
  } else if (currentRow < 0) {
    text = wxString::Format("%d records", rowCount);
  } else {
    text = wxString::Format("%d of %d", currentRow + 1, rowCount);
  }
  if (filtered) text += " (filtered)";
  return text;
}

}  // namespace gui
