/*
 * Keeps one program-wide set of selector makers, whose pointers are null until
 * SetCellSelectorMakers replaces the whole set.
 */
#include "gui/list/cell_selectors.h"

namespace gui {

namespace {

CellSelectorMakers& Makers() {
  static CellSelectorMakers makers;
  return makers;
}

}  // namespace

void SetCellSelectorMakers(const CellSelectorMakers& makers) { Makers() = makers; }

const CellSelectorMakers& GetCellSelectorMakers() { return Makers(); }

}  // namespace gui
