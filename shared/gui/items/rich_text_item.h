// "wxRichTextCtrl" and "RichTextCtrlToolbar": the rich-text box and the tool strip that edits it.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlRichText : public GuiControl {
 public:
  GuiControlRichText(const wxString& name, GuiItem* parent) : GuiControl(kKindRichText, name, parent) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  // Value 0 by the caller's text: "text" the plain text, "db" the store's number ("0" without a
  // store), anything else the rich-text XML.
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlRichTextToolbar : public GuiControl {
 public:
  GuiControlRichTextToolbar(const wxString& name, GuiItem* parent)
      : GuiControl(kKindRichTextToolbar, name, parent) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Read-only (5) disables the strip.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  const wxString& GetToolFlags() const { return toolFlags_; }
  void SetToolFlags(const wxString& flags) { toolFlags_ = flags; }

 private:
  wxString toolFlags_;
};

class GuiControlRichTextHandler : public GuiControlHandler {
 public:
  GuiControlRichTextHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

class GuiControlRichTextToolbarHandler : public GuiControlHandler {
 public:
  GuiControlRichTextToolbarHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
