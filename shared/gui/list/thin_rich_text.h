// The in-cell rich text: shows a value as formatted text, read-only, through windowless rich-text
// boxes laid out once per distinct value and kept in caches.
#pragma once

#include <memory>
#include <unordered_map>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/list/thin_control.h"

namespace gui {

class RichText;

// One laid-out value.
class RichTextCacheData {
 public:
  RichTextCacheData();
  virtual ~RichTextCacheData();

  int content_height = 0;
  std::unique_ptr<RichText> box;
  // Where the box was last laid out: a paint elsewhere lays it out again.
  wxRect laid_out;
};

class ThinControlRichText : public ThinControl {
 public:
  // Deletes its own entries and every entry of the cache shared by all rich-text cells.
  ~ThinControlRichText() override;

  void Draw(wxDC& dc) override;
  // The entry of an integer value, shared by all rich-text cells; made on first use, laid out
  // for the cell's rectangle.
  RichTextCacheData* GetCachedById(int id, wxDC& dc);
  // The entry of a text in this cell's own cache.
  RichTextCacheData* GetCachedByText(const wxString& text, wxDC& dc);
  // The entry of a value: an int by its number, anything else by its text.
  RichTextCacheData* GetCachedFor(const util::Variant& shown, wxDC& dc);
  // The entry of the current value.
  RichTextCacheData* GetCached(wxDC& dc);
  int GetContentHeight(wxDC& dc);

  size_t OwnCacheSize() const { return cache_.size(); }
  static size_t SharedCacheSize();

 private:
  std::unordered_map<wxString, std::unique_ptr<RichTextCacheData>> cache_{101};
};

// Fills a windowless box with a value's text: rich-text XML when it begins "<?xml", plain text
// otherwise; the empty text clears it.
void LoadRichTextValue(RichText& box, const wxString& text);
// Lays the box's whole content out on the DC for the rectangle: fixed width, variable height.
void LayOutRichText(RichText& box, wxDC& dc, const wxRect& rect);

}  // namespace gui
