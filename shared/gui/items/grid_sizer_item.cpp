#include "gui/items/grid_sizer_item.h"

#include <algorithm>
#include <vector>

#include <wx/sizer.h>

#include "gui/items/sizer_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"wxGridSizer", kKindGridSizer}, {L"wxGridSizerProxy", kKindGridSizer}, {L"wxFlexGridSizer", kKindFlexGridSizer},
};

// Far above any real grid; keeps rows × columns, here and in wxWidgets, well inside an int.
constexpr int kMaxGridCount = 1000;

// A count as wxWidgets takes it: 0 for "as many as the cells need"; a negative count means that.
int CheckedCount(int count) { return std::clamp(count, 0, kMaxGridCount); }

// Each listed index once, when it names a row or column that exists.
template <typename Add, typename Has>
void AddGrowables(const std::vector<int>& indexes, int count, Add add, Has has) {
  for (int index : indexes) {
    if (index >= 0 && index < count && !has(index)) add(index);
  }
}

}  // namespace

wxObject* GuiSizerGridSizer::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                          CustomControlFactory factory) {
  int rows = CheckedCount(rows_);
  const int cols = CheckedCount(cols_);
  // With both counts fixed wxWidgets refuses the cells that do not fit; older toolkits added rows.
  const int cells = static_cast<int>(children_.size());
  if (rows > 0 && cols > 0 && static_cast<long long>(rows) * cols < cells) rows = (cells + cols - 1) / cols;
  if (kind_ != kKindFlexGridSizer) {
    return FillSizer(this, new wxGridSizer(rows, cols, vgap_, hgap_), parent, form, factory);
  }
  auto* flex = new wxFlexGridSizer(rows, cols, vgap_, hgap_);
  wxObject* made = FillSizer(this, flex, parent, form, factory);
  if (!made) return nullptr;
  // Growable rows and columns once the cells are in: a count left to the cells is known only then,
  // and wxWidgets complains at every layout about an index past it.
  AddGrowables(
      growableCols_, flex->GetEffectiveColsCount(), [flex](int col) { flex->AddGrowableCol(col, 0); },
      [flex](int col) { return flex->IsColGrowable(col); });
  AddGrowables(
      growableRows_, flex->GetEffectiveRowsCount(), [flex](int row) { flex->AddGrowableRow(row, 0); },
      [flex](int row) { return flex->IsRowGrowable(row); });
  return made;
}

void GuiSizerGridSizerHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiSizerGridSizerHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiSizerGridSizer(kind, name, parent);
  ReadIntList(FindProperty(properties, "growablerows"), item->GrowableRows());
  ReadIntList(FindProperty(properties, "growablecols"), item->GrowableCols());
  item->SetGrid(GetIntProperty(properties, "rows", 1), GetIntProperty(properties, "cols", 1),
                GetIntProperty(properties, "vgap", 0), GetIntProperty(properties, "hgap", 0));
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
