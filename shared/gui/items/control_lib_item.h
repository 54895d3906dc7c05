// "ControlLib": a control made by a control library registered with the loader. The library
// creates the window and supplies the item that serves its properties.
#pragma once

#include <map>
#include <memory>

#include "gui/loader/item_handler.h"

namespace gui {

class Form;

// A window a library makes may take the object's data-source text after creation.
class IControlLib {
 public:
  virtual ~IControlLib() = default;
  virtual void SetDataSource(const wxString& dataSource, int flag) = 0;
};

// The keyed values of a multi-value library's window, which hosts a form of its own.
class IMultiLib {
 public:
  virtual ~IMultiLib() = default;
  virtual wxString GetValue(const wxString& key) = 0;
  virtual bool SetValue(const wxString& value, const wxString& key) = 0;
  virtual Form* GetForm() = 0;
};

// What a library's CreateControl is asked for.
struct ControlLibRequest {
  wxString control;
  wxWindow* parent = nullptr;
  int id = -1;
  wxSize size;
  int style = 0;
  bool reserved = false;
  wxString dataSource;
  OwningForm* form = nullptr;
  CustomControlFactory factory = nullptr;
};

class ControlHandler {
 public:
  ControlHandler() = default;
  virtual ~ControlHandler() = default;
  ControlHandler(const ControlHandler&) = delete;
  ControlHandler& operator=(const ControlHandler&) = delete;

  // The window, or null.
  virtual wxWindow* CreateControl(const ControlLibRequest& request) = 0;
  // The kind code of the library's controls; 54 for a multi-value library.
  virtual int GetKind() = 0;
  // A new item describing the library's controls, or null.
  virtual GuiControl* CreateItem() = 0;

  // The item of the first CreateItem call, kept for the library's life.
  GuiControl* GetItem();

 private:
  std::unique_ptr<GuiControl> item_;
  bool itemMade_ = false;
};

class GuiControlControlLib : public GuiControl {
 public:
  GuiControlControlLib(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The library's window, with the data source handed on and the common settings applied.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Forwarded to the library's item; false and empty without one.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  const wxString& GetControl() const { return control_; }
  void SetControl(const wxString& control) { control_ = control; }
  const wxString& GetDataSource() const { return dataSource_; }
  void SetDataSource(const wxString& dataSource) { dataSource_ = dataSource; }
  ControlHandler* GetLibrary() const { return library_; }
  void SetLibrary(ControlHandler* library) { library_ = library; }

 private:
  wxString control_;
  wxString dataSource_;
  ControlHandler* library_ = nullptr;
};

class GuiControlMultiLib : public GuiControlControlLib {
 public:
  GuiControlMultiLib(const wxString& name, GuiItem* parent) : GuiControlControlLib(kKindMultiLib, name, parent) {}
  // Values by key (0, 24), read-only through the hosted form (5); enabling (4) is refused.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlControlLibHandler : public GuiControlHandler {
 public:
  GuiControlControlLibHandler() = default;
  ~GuiControlControlLibHandler() override;

  // Enters the library under the name; the handler owns it. One library may stand under several
  // names. False for null or a name already taken.
  bool RegisterLibrary(const wxString& name, ControlHandler* library);

  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;

 private:
  std::map<wxString, ControlHandler*> libraries_;
};

}  // namespace gui
