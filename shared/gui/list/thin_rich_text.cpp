/*
 * Shows cell values as formatted text through windowless rich-text boxes that are kept in caches.
 * Draw looks up the entry of the current value, which is built and laid out on first use, lays it
 * out again if the cell's corner has moved, and paints its buffer clipped to the cell. Integers
 * live in one map shared by all these controls, other values in a map of the control's own.
 * Destroying one control empties the shared map, so an entry pointer should not be kept beyond the
 * call that needs it.
 */
#include "gui/list/thin_rich_text.h"

#include <wx/dc.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/settings.h>

#include "gui/controls/rich_text.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

using SharedCache = std::unordered_map<int, std::unique_ptr<RichTextCacheData>>;

// Made once and never destroyed: its boxes must not outlive the toolkit at exit.
SharedCache& Shared() {
  // 101 is a starting number of buckets, not a limit on entries.
  static SharedCache* const cache = new SharedCache(101);
  return *cache;
}

std::unique_ptr<RichTextCacheData> MakeEntry(const wxString& text, wxDC& dc, const wxRect& rect) {
  auto entry = std::make_unique<RichTextCacheData>();
  entry->box = std::make_unique<RichText>();
  LoadRichTextValue(*entry->box, text);
  LayOutRichText(*entry->box, dc, rect);
  entry->laid_out = rect;
  // The height is known only after the layout above.
  entry->content_height = entry->box->GetContentHeight();
  return entry;
}

}  // namespace

RichTextCacheData::RichTextCacheData() = default;
RichTextCacheData::~RichTextCacheData() = default;

void LoadRichTextValue(RichText& box, const wxString& text) {
  if (text.StartsWith("<?xml")) {
    box.SetValue(util::Variant(text.ToStdWstring()));
    return;
  }
  wxRichTextBuffer& buffer = box.GetBuffer();
  buffer.ResetAndClearCommands();
  if (!text.empty()) {
    // The reset leaves one blank paragraph; Clear removes it so that it does not stand before the
    // text.
    buffer.Clear();
    buffer.AddParagraphs(text);
  }
  buffer.Invalidate(wxRICHTEXT_ALL);
}

void LayOutRichText(RichText& box, wxDC& dc, const wxRect& rect) {
  wxRichTextBuffer& buffer = box.GetBuffer();
  wxRichTextDrawingContext context(&buffer);
  // Marks everything stale, since Layout may otherwise keep lines from an earlier rectangle.
  buffer.Invalidate(wxRICHTEXT_ALL);
  buffer.Layout(dc, context, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
}

size_t ThinControlRichText::SharedCacheSize() { return Shared().size(); }

ThinControlRichText::~ThinControlRichText() {
  cache_.clear();
  Shared().clear();
}

RichTextCacheData* ThinControlRichText::GetCachedById(int id, wxDC& dc) {
  // Indexing adds a null pointer for a new id, which the next line fills with the number's text.
  std::unique_ptr<RichTextCacheData>& entry = Shared()[id];
  if (!entry) entry = MakeEntry(util::IntToString(id), dc, rect);
  return entry.get();
}

RichTextCacheData* ThinControlRichText::GetCachedByText(const wxString& text, wxDC& dc) {
  std::unique_ptr<RichTextCacheData>& entry = cache_[text];
  if (!entry) entry = MakeEntry(text, dc, rect);
  return entry.get();
}

RichTextCacheData* ThinControlRichText::GetCachedFor(const util::Variant& shown, wxDC& dc) {
  // The integer 5 and the text "5" therefore get separate entries, in different maps.
  if (shown.GetType() == util::VariantInt) return GetCachedById(shown.ToInt(), dc);
  return GetCachedByText(shown.ToString(0, 2), dc);
}

RichTextCacheData* ThinControlRichText::GetCached(wxDC& dc) { return GetCachedFor(value, dc); }

int ThinControlRichText::GetContentHeight(wxDC& dc) { return GetCached(dc)->content_height; }

void ThinControlRichText::Draw(wxDC& dc) {
  const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  dc.SetFont(normal);
  RichTextCacheData* entry = GetCached(dc);
  const wxRect inner(rect.x, rect.y + 1, rect.width, rect.height - 2);
  if (entry->laid_out.GetTopLeft() != rect.GetTopLeft()) {
    LayOutRichText(*entry->box, dc, inner);
    // Stores rect, not inner: the test above compares with rect's corner, and inner lies one pixel
    // lower, which would force a layout at every paint.
    entry->laid_out = rect;
  }
  wxRichTextBuffer& buffer = entry->box->GetBuffer();
  wxRichTextDrawingContext context(&buffer);
  dc.SetClippingRegion(inner);
  buffer.Draw(dc, context, wxRICHTEXT_ALL, wxRichTextSelection(), inner, 0, 0);
  dc.DestroyClippingRegion();
  // The buffer may leave its own font and background mode on the DC, so both are set for what is
  // painted next.
  dc.SetFont(normal);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

}  // namespace gui
