// "sizeritem" and "spacer": the cells of a sizer. A sizer item wraps one window or nested
// sizer; a spacer reserves empty room.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiSizerObj : public GuiItem {
 public:
  GuiSizerObj(const wxString& name, GuiItem* parent, int kind = kKindSizerItem) : GuiItem(kind, name, parent) {}

  int GetMaxChildren() const override { return 1; }
  int GetCategory() const override { return kCategorySizerItem; }
  // The cell half arrives with the sizer windows.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  int GetFlag() const { return flag_; }
  void SetFlag(int flag) { flag_ = flag; }
  int GetBorder() const { return border_; }
  void SetBorder(int border) { border_ = border; }
  int GetProportion() const { return proportion_; }
  void SetProportion(int proportion) { proportion_ = proportion; }

 private:
  int flag_ = 0;
  int border_ = 0;
  int proportion_ = 0;
};

class GuiSizerObjSpacer : public GuiSizerObj {
 public:
  GuiSizerObjSpacer(const wxString& name, GuiItem* parent) : GuiSizerObj(name, parent, kKindSpacer) {}

  int GetMaxChildren() const override { return 0; }

  wxSize GetSize() const { return wxSize(width_, height_); }
  void SetSize(const wxSize& size) { width_ = size.x, height_ = size.y; }

 private:
  int width_ = -1;
  int height_ = -1;
};

class GuiSizerObjHandler : public GuiItemHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  // Only inside a sizer, and only with exactly one child object.
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

class GuiSizerObjSpacerHandler : public GuiItemHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  // Only inside a sizer, and only without child objects.
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
