// The list header's mouse: a click on a title sorts by that column; on lists that keep a user
// layout a column border drags to resize and a title drags to move its column.
#include <algorithm>
#include <cmath>
#include <map>

#include <wx/cursor.h>
#include <wx/utils.h>

#include "comp/data_source.h"
#include "gui/list/formula_data.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "gui/list/list_layout.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "util/c_number.h"

namespace gui {

namespace {

constexpr int kHeaderMoving = 0;
constexpr int kHeaderPressed = 1;
constexpr int kHeaderResizing = 2;
constexpr int kHeaderIdle = 3;
constexpr int kBorderReach = 4;
constexpr int kMinimumPixels = 30;

// One header gesture runs at a time (under mouse capture): its values are shared by all lists.
struct HeaderGesture {
  double start_width = 0;
  int start_edge = 0;
  int start_fixed_width = 0;
  std::map<size_t, double> other_shares;
  double signed_sum = 0;
  int pressed_column = -1;
};

HeaderGesture& Gesture() {
  static HeaderGesture gesture;
  return gesture;
}

// Made once and kept: cursors outlive the windows that show them.
const wxCursor& ArrowCursor() {
  static const wxCursor* cursor = new wxCursor(wxCURSOR_ARROW);
  return *cursor;
}

const wxCursor& ResizeCursor() {
  static const wxCursor* cursor = new wxCursor(wxCURSOR_SIZEWE);
  return *cursor;
}

bool IsShare(double width) { return width <= 1; }

}  // namespace

void SuperList::ShowResizeCursor(bool resize) {
  if (arrow_cursor_shown_ == !resize) return;
  arrow_cursor_shown_ = !resize;
  SetCursor(resize ? ResizeCursor() : ArrowCursor());
}

void SuperList::RefreshHeaderStrip(bool erase) {
  if (body_) RefreshRect(wxRect(0, 0, body_->GetAvailableWidth(), GetHeaderHeight()), erase);
}

void SuperList::StartResize(int column, int x) {
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  HeaderGesture& gesture = Gesture();
  gesture.start_width = columns[column].width;
  gesture.start_edge = x;
  gesture.start_fixed_width = body_->GetSums().fixed_width;
}

void SuperList::ResizeColumn(int x) {
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  if (header_target_ < 0 || header_target_ >= static_cast<int>(columns.size())) return;
  const size_t target = static_cast<size_t>(header_target_);
  HeaderGesture& gesture = Gesture();
  ColumnSums sums = body_->GetSums();
  if (!IsShare(gesture.start_width)) {
    const int width = std::max(kMinimumPixels, static_cast<int>(gesture.start_width - (gesture.start_edge - x)));
    columns[target].width = width;
    sums.fixed_width = gesture.start_fixed_width - static_cast<int>(gesture.start_width - width);
    body_->SetSumsForLayout(sums);
    body_->SetMinWidth(sums.fixed_width);
  } else if (std::fabs(sums.share_total - gesture.start_width) > 0.04 && gesture.signed_sum != 0) {
    // Only another proportional column can give or take the width.
    const int room = body_->GetAvailableWidth() - sums.fixed_width - body_->GetGutterWidth();
    if (room <= 0) return;
    double share = gesture.start_width - static_cast<double>(gesture.start_edge - x) / room;
    share = std::max(std::min(share, 0.9999), 0.005);
    double change = gesture.start_width - share;
    if (gesture.signed_sum <= 0) change = -change;
    std::map<size_t, double> others;
    for (const auto& [column, start] : gesture.other_shares) {
      if (gesture.signed_sum > 0 ? column <= target : column >= target) continue;
      const double next = start * (1 + change / gesture.signed_sum);
      if (next > 1 || next <= 0) return;
      others[column] = next;
    }
    columns[target].width = share;
    for (const auto& [column, next] : others) columns[column].width = next;
    sums = SumColumns(columns);
    body_->SetSumsForLayout(sums);
  }
  header_needs_measure_ = true;
  const wxSize client = GetClientSize();
  RefreshRect(wxRect(0, 0, client.x, GetHeaderHeight()), true);
  const int footer = GetFooterHeight();
  if (footer) RefreshRect(wxRect(0, client.y - footer, client.x, footer), true);
  body_->RefreshAll();
}

void SuperList::FinishMove() {
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  const int pressed = Gesture().pressed_column;
  const int target = header_target_;
  const int count = static_cast<int>(columns.size());
  if (pressed < 0 || pressed >= count || target == pressed || target == pressed + 1) {
    RefreshHeaderStrip(true);
    return;
  }
  // The pressed column takes the place before the target; the others keep their order around it.
  const int place = pressed < target ? target - 1 : target;
  int next = 0;
  for (int c = 0; c < count; ++c) {
    if (c == pressed) continue;
    if (next == place) ++next;
    columns[static_cast<size_t>(c)].sort = next++;
  }
  columns[static_cast<size_t>(pressed)].sort = place;
  // The sort image stays with its column.
  if (sort_column_ >= 0 && sort_column_ < count) sort_column_ = columns[static_cast<size_t>(sort_column_)].sort;
  std::stable_sort(columns.begin(), columns.end());
  body_->GetCellContainer()->RebuildKeys();
  // A sort by a child record's formula keeps its field: sort again with the field where it now is.
  if (sort_column_ >= 0 && sort_direction_ != 2 && !columns[static_cast<size_t>(sort_column_)].fields.empty()) {
    const SuperListField& field = columns[static_cast<size_t>(sort_column_)].fields.front();
    if (field.source && field.source != body_->GetDataSource()) Sort();
  }
  Refresh(true);
  layout_changed_ = true;
}

void SuperList::OnHeaderMouse(wxMouseEvent& event) {
  event.Skip();
  if (!body_) return;
  const wxPoint at = event.GetPosition();
  const int header = GetHeaderHeight();
  if (!HasCapture() && at.y >= header) {
    ShowResizeCursor(false);
    return;
  }
  if (event.GetEventType() == wxEVT_RIGHT_UP) {
    PopupMenu(GetHeaderMenu(), at);
    return;
  }
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  const std::vector<int> widths = body_->GetColumnWidths();
  const auto widthOf = [&](size_t c) { return (columns[c].flags & kColumnHidden) || c >= widths.size() ? 0 : widths[c]; };
  const int scrollX = body_->GetScrollX();
  const int startX = body_->GetGutterWidth() - scrollX;
  const wxEventType type = event.GetEventType();
  HeaderGesture& gesture = Gesture();

  if (header_state_ == kHeaderIdle && !layout_name_.empty()) {
    header_target_ = 0;
    bool hit = false;
    int x = startX;
    for (size_t c = 0; c < columns.size() && !hit; ++c) {
      const int width = widthOf(c);
      x += width;
      if (width != 0 && x - kBorderReach < at.x && at.x < x + kBorderReach) {
        hit = true;
        StartResize(static_cast<int>(c), x);
        header_target_ = static_cast<int>(c);
      }
    }
    ShowResizeCursor(hit);
  }

  if (type == wxEVT_LEFT_DOWN) {
    if (!HasCapture()) CaptureMouse();
    if (!arrow_cursor_shown_ && header_target_ >= 0 && header_target_ < static_cast<int>(columns.size())) {
      header_state_ = kHeaderResizing;
      layout_changed_ = true;
      const size_t target = static_cast<size_t>(header_target_);
      if (IsShare(columns[target].width)) {
        gesture.other_shares.clear();
        gesture.signed_sum = 0;
        bool firstAfter = true;
        for (size_t c = 0; c < columns.size(); ++c) {
          if (c == target || !IsShare(columns[c].width)) continue;
          const double share = columns[c].width;
          gesture.other_shares[c] = share;
          if (columns[c].flags & kColumnHidden) continue;
          if (c < target) {
            gesture.signed_sum -= share;
          } else if (firstAfter) {
            gesture.signed_sum = share;
            firstAfter = false;
          } else {
            gesture.signed_sum += share;
          }
        }
      }
    } else {
      header_target_ = -1;
      int x = startX;
      for (size_t c = 0; c < columns.size(); ++c) {
        const int width = widthOf(c);
        const int left = (columns[c].flags & kColumnFrozen) ? x + scrollX : x;
        if (width != 0 && left < at.x && at.x < left + width) {
          header_target_ = static_cast<int>(c);
          break;
        }
        x += width;
      }
      gesture.pressed_column = header_target_;
      header_state_ = kHeaderPressed;
    }
  } else if (type == wxEVT_MOTION && event.LeftIsDown() && HasCapture() && !layout_name_.empty()) {
    if (header_state_ == kHeaderResizing) {
      ResizeColumn(at.x);
    } else {
      header_state_ = kHeaderMoving;
      header_target_ = static_cast<int>(columns.size());
      int x = startX;
      for (size_t c = 0; c < columns.size(); ++c) {
        const int width = widthOf(c);
        if (width != 0 && x + width / 2 > at.x) {
          header_target_ = static_cast<int>(c);
          break;
        }
        x += width;
      }
      RefreshHeaderStrip(true);
    }
  } else if (type == wxEVT_LEFT_UP) {
    if (header_state_ == kHeaderResizing) {
      header_state_ = kHeaderIdle;
      PostSuperListEvent(this, GetId(), EVT_SUPERLIST_LAYOUT(), layout_name_);
    }
    if (!HasCapture()) return;
    ReleaseMouse();
    if (header_state_ == kHeaderPressed) {
      const int target = header_target_;
      const bool sortable = !(GetWindowStyleFlag() & kListNoSort) && target >= 0 &&
                            target < static_cast<int>(columns.size()) && !(columns[static_cast<size_t>(target)].flags & kColumnNoSort);
      if (sortable) {
        if (target == sort_column_) {
          sort_direction_ = (sort_direction_ + 1) % 3;
        } else {
          sort_column_ = target;
          sort_direction_ = 0;
        }
        Sort();
        Refresh(false);
        // Read after the sort selected the remembered key again.
        if ((body_->HasMultipleSelection() || body_->GetCurrentRow() == 0) && body_->GetItemCount() > 0) {
          body_->SetSelection(0);
        }
      }
      header_target_ = -1;
      header_state_ = kHeaderIdle;
    } else if (header_state_ == kHeaderMoving) {
      FinishMove();
      header_state_ = kHeaderIdle;
      header_target_ = -1;
      PostSuperListEvent(this, GetId(), EVT_SUPERLIST_LAYOUT(), layout_name_);
    }
  }
}

void SuperList::Sort() {
  if (!body_) return;
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  util::DataSource* main = body_->GetDataSource();
  // A sort column without fields has nothing to sort by.
  if (!main || sort_column_ < 0 || sort_column_ >= static_cast<int>(columns.size()) ||
      columns[static_cast<size_t>(sort_column_)].fields.empty()) {
    return;
  }
  wxBusyCursor busy;
  SuperListField& field = columns[static_cast<size_t>(sort_column_)].fields.front();
  const wxString key = body_->GetSelectedKey();
  body_->GetCellContainer()->SetFocusKey(wxString());
  const ListBinding* binding =
      field.source && field.source != main ? body_->GetChildBinding(field.source) : nullptr;
  main->PauseNotify();
  // Unsorting by a child record's field drops the order as a main field does, never leaving
  // rows in an order no comparer gives.
  if (!binding || sort_direction_ == 2) {
    const std::wstring name = field.sort_column >= 0 ? util::CFormat(L"%d", field.sort_column)
                                                     : field.sort_expression.GetText();
    main->SortByColumn(name, sort_direction_);
  } else {
    util::DataSourceRowComparer* comparer =
        field.sort_column != -1
            ? static_cast<util::DataSourceRowComparer*>(new CompChildRecordByField(
                  body_->GetMainSourceSlot(), *binding, field.sort_column, sort_direction_))
            : new CompChildRecordByFormulaCached1(body_->GetMainSourceSlot(), *binding, &field, sort_direction_);
    if (!main->Sort(comparer)) delete comparer;
  }
  main->ResumeNotify();
  body_->SelectByKey(key);
}

}  // namespace gui
