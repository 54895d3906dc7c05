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
  // Appends the child's window or nested sizer to the parent sizer, or a 10 x 10 placeholder
  // when the child makes no window; returns null.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  int GetFlag() const { return flag_; }
  void SetFlag(int flag) { flag_ = flag; }
  int GetBorder() const { return border_; }
  void SetBorder(int border) { border_ = border; }
  int GetProportion() const { return proportion_; }
  void SetProportion(int proportion) { proportion_ = proportion; }

 protected:
  int flag_ = 0;
  int border_ = 0;
  int proportion_ = 0;
};

class GuiSizerObjSpacer : public GuiSizerObj {
 public:
  GuiSizerObjSpacer(const wxString& name, GuiItem* parent) : GuiSizerObj(name, parent, kKindSpacer) {}

  int GetMaxChildren() const override { return 0; }
  // Appends the spacer to the parent sizer; returns null.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  wxSize GetSize() const { return wxSize(width_, height_); }
  void SetSize(const wxSize& size) { width_ = size.x, height_ = size.y; }

 private:
  int width_ = -1;
  int height_ = -1;
};

// The flags without the bits the sizer would ignore and wxWidgets asserts on: alignment along a
// box sizer's own direction, alignment beside wxEXPAND in a box sizer, and wxEXPAND in a grid
// cell aligned both ways.
int UsefulSizerFlags(const wxSizer* sizer, int flags);

// Steps shared by the sizers once their sizer object exists: it becomes the parent window's
// sizer when that has none, the children are made into it, and a sizer that ends up nobody's
// (a second sizer of one window) is deleted again. Returns the sizer, or null when deleted.
wxObject* FillSizer(GuiSizer* item, wxSizer* made, wxWindow* parent, OwningForm* form, CustomControlFactory factory);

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
