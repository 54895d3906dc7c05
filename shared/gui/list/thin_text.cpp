#include "gui/list/thin_text.h"

#include <wx/dc.h>
#include <wx/menu.h>

#include "gui/draw/owner_draw.h"
#include "gui/forms/form.h"
#include "gui/list/thin_container.h"
#include "gui/loader/gui_item.h"

namespace gui {

namespace {

constexpr int kCaretBlinkMs = 500;

struct MenuRow {
  int id;
  const wchar_t* label;
  const wchar_t* help;
  const wchar_t* image;
  const wchar_t* name;  // the command name the container routes by
};

const MenuRow kEditMenu[] = {
    {7110, L"&Undo", L"Undo changes", L"undo", L"MNU_UNDO"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {7111, L"Cu&t", L"Move this selection to the clipboard", L"cut", L"MNU_CUT"},
    {7112, L"&Copy", L"Copy this selection to the clipboard", L"copy", L"MNU_COPY"},
    {7113, L"&Paste", L"Paste the content of the clipboard here", L"paste", L"MNU_PASTE"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {7114, L"&Select &All", L"Select all text", L"", L"MNU_SELECT_ALL"},
    {7115, L"&Spell Check", L"Preform a spell check", L"spellcheck", L"MNU_SPELL_CHECK"},
};

void FillMenu(wxMenu* menu, const MenuRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!rows[i].label) {
      menu->AppendSeparator();
    } else {
      InsertMenuItem(menu, menu->GetMenuItemCount(), rows[i].id, rows[i].label, rows[i].help, rows[i].image);
    }
  }
}

}  // namespace

void ThinControlTextTimer::Notify() {
  if (!text_owner) return;
  text_owner->state.caret_visible = !text_owner->state.caret_visible;
  if (text_owner->container) text_owner->container->RefreshControl(text_owner->key, text_owner->row);
}

ThinControlText::ThinControlText() : caret_timer(this), edit_menu(new wxMenu), read_only_menu(new wxMenu) {
  FillMenu(edit_menu.get(), kEditMenu, sizeof kEditMenu / sizeof kEditMenu[0]);
  FillMenu(read_only_menu.get(), &kEditMenu[3], 1);
}

ThinControlText::~ThinControlText() { caret_timer.Stop(); }

void ThinControlText::OnChanged(int) { state.alignment = alignment; }

void ThinControlText::TextFromValue() {
  if (formatter) {
    state.text = formatter->Format(value, nullptr);
  } else {
    state.text = value.ToString(0, 2);
  }
}

void ThinControlText::Draw(wxDC& dc) {
  state.editing = focused;
  if (focused) {
    AssignHighlightColour(state.background);
    state.foreground = *wxBLACK;
  } else {
    state.background = background_colour;
    state.foreground = text_colour;
  }
  state.font = GetFont();
  state.wrap = (text_flags & kThinWrapWords) != 0;
  state.multi_line = (text_flags & kThinKeepLineBreaks) != 0;
  if (!focused) TextFromValue();
  DrawWrappedText(dc, rect, state);
  text_clipped = state.clipped;
}

void ThinControlText::OnFocus(bool again) {
  TextFromValue();
  state.caret = static_cast<int>(state.text.length());
  state.anchor = 0;
  state.first_visible = 0;
  state.overwrite = false;
  state.selecting = false;
  state.click_pending = false;
  if (read_only && !again) {
    state.editing = false;
    state.caret_visible = false;
    return;
  }
  state.editing = true;
  state.caret_visible = true;
  caret_timer.Start(kCaretBlinkMs);
}

void ThinControlText::OnFocusLost(bool quiet) {
  caret_timer.Stop();
  state.editing = false;
  state.caret_visible = false;
  if (!quiet && container) container->RefreshControl(key, row);
}

void ThinControlText::AttachContainer(ThinContainer* newContainer) {
  if (newContainer->IsMenuConnected()) return;
  for (const MenuRow& entry : kEditMenu) {
    if (entry.label) ConnectMenuCommand(entry.id, entry.name);
  }
  newContainer->SetMenuConnected(true);
}

wxRect CheckBoxRect(const wxSize& cell, int alignment) {
  constexpr int kBox = 13;
  int left = 2;
  if (alignment == wxALIGN_RIGHT) {
    left = cell.x - 15;
  } else if (alignment == wxALIGN_CENTRE) {
    left = (cell.x - kBox) / 2;
  }
  return wxRect(left, (cell.y - kBox) / 2, kBox, kBox);
}

bool ThinControlCheck::HitBox(const wxPoint& point) const {
  if (read_only || hidden) return false;
  return CheckBoxRect(rect.GetSize(), alignment).Contains(point);
}

void ThinControlCheck::Draw(wxDC& dc) {
  if (hidden) return;
  DrawCheckBox(dc, rect, value.ToBool(), focused, pressed, alignment);
}

}  // namespace gui
