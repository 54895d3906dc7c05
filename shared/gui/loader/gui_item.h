// Description items: one tree per resource object, built once by the handlers and kept in the
// loader cache; forms ask the root to create the windows and then talk to them through the
// items by property id.
#pragma once

#include <climits>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxObject;
class wxSizer;
class wxWindow;

namespace gui {

// What the items need of the form that owns their windows: the windows of custom controls.
// The form implements it; the loader hands the form and the factory on to every item.
class OwningForm {
 public:
  virtual ~OwningForm() = default;
  // The window for a custom control named in the resource, or null.
  virtual wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                        const wxSize& size, long style) = 0;
};
using CustomControlFactory = wxWindow* (OwningForm::*)(const wxString& name, wxWindow* parent, int id,
                                                       const wxPoint& position, const wxSize& size, long style);

// Categories and kind codes of the items.
enum ItemCategory { kCategoryContainer = 1, kCategorySizer = 2, kCategorySizerItem = 3, kCategoryControl = 4 };
enum ItemKind {
  kKindPanel = 1,
  kKindSubPanel = 2,
  kKindDialog = 3,
  kKindPopupWindow = 4,
  kKindWizard = 5,
  kKindWizardPage = 6,
  kKindScrolled = 7,
  kKindSashWindow = 8,
  kKindSashLayoutWindow = 9,
  kKindSizerItem = 10,
  kKindSpacer = 11,
  kKindBoxSizer = 12,
  kKindStaticBoxSizer = 13,
  kKindGridSizer = 14,
  kKindFlexGridSizer = 15,
  kKindUnknown = 16,
  kKindHtmlWindow = 17,
  kKindWebBrowse = 18,
  kKindStaticText = 19,
  kKindStaticLine = 20,
  kKindStaticBox = 21,
  kKindStaticBitmap = 22,
  kKindTextBox = 23,
  kKindRichText = 24,
  kKindRichTextToolbar = 25,
  kKindCheckBox = 26,
  kKindDirPicker = 27,
  kKindRadioButton = 28,
  kKindToggleButton = 29,
  kKindFlatToggleButton = 30,
  kKindRadioBox = 31,
  kKindChoice = 32,
  kKindComboBox = 33,
  kKindSuperList = 34,
  kKindSuperCombo = 35,
  kKindListCtrl = 36,
  kKindButton = 37,
  kKindBitmapButton = 38,
  kKindFlatButton = 39,
  kKindFlatChoice = 40,
  kKindNotebook = 41,
  kKindNotebookPage = 42,
  kKindCheckList = 43,
  kKindNotebookTab = 44,
  kKindDateRange = 45,
  kKindDateTime = 46,
  kKindTreeCtrl = 47,
  kKindSpinCtrl = 48,
  kKindColourSelector = 49,
  kKindImageSelector = 50,
  kKindCalendar = 51,
  kKindDiary = 52,
  kKindMultiLib = 54,
};

// Property ids; values travel as text ("1"/"0" for flags, decimal for numbers).
enum PropertyId {
  kPropValue = 0,
  kPropLabel = 1,
  kPropShown = 3,
  kPropEnabled = 4,
  kPropReadOnly = 5,
  kPropImageList = 6,
  kPropLoadFrom = 8,
  kPropImageName = 9,
  kPropIsCheckedAt = 10,
  kPropIsChecked = 11,
  kPropCheckAt = 12,
  kPropCheck = 13,
  kPropUncheckAt = 14,
  kPropUncheck = 15,
  kPropPointer = 17,
  kPropBackground = 18,
  kPropForeground = 19,
  kPropMaxLength = 20,
  kPropSpellCheck = 21,
  kPropShownValue = 22,
  kPropCurrencyId = 23,
  kPropLibValue = 24,
};

// Advances the process-wide window-id counter and returns the new value; the first is 6000.
int NextWindowId();

// The highlight colour of the lists, text and check controls.
bool AssignHighlightColour(wxColour& colour);

class GuiItem {
 public:
  // Takes the next window id.
  GuiItem(int kind, const wxString& name, GuiItem* parent);
  virtual ~GuiItem();
  GuiItem& operator=(const GuiItem&) = delete;

  virtual int GetMaxChildren() const = 0;
  virtual int GetCategory() const = 0;
  // Creates the window or sizer and everything below it; a wxWindow, a wxSizer or null.
  virtual wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                                 CustomControlFactory factory) = 0;
  virtual bool SetColourProperty(wxWindow* window, int id, const wxColour& colour);
  virtual bool SetPointerProperty(wxWindow* window, int id, void* pointer);
  virtual bool SetListProperty(wxWindow* window, int id, const wxArrayString& list);
  virtual bool SetProperty(wxWindow* window, int id, const wxString& text);
  virtual wxString GetProperty(wxWindow* window, int id, const wxString& defaultText);
  virtual bool AppendItem(wxWindow* window, const wxString& text, int image = -1);
  virtual bool AppendItems(wxWindow* window, const wxArrayString& texts);
  virtual wxArrayString GetItems(wxWindow* window);
  virtual bool ClearItems(wxWindow* window);
  virtual bool DeleteItems(wxWindow* window, const wxArrayString& texts);
  virtual void RestoreChild(wxWindow* window);
  virtual void ForgetChild(wxWindow* window);
  // A copy of the description that shares the children without owning them; null for the
  // classes that cannot be copied.
  virtual GuiItem* Clone() const;

  // Clone, then the copy takes the next window id.
  GuiItem* CloneWithNewId() const;
  // False for a null child. An owned child gets this item as its parent; a shared one keeps its own.
  bool AppendChild(GuiItem* child, bool owned);
  // Every current child becomes shared: this item will not delete it.
  void DisownChildren();
  GuiItem* GetRoot();
  // The resource file of the root item.
  const wxString& GetResourceFile();
  // This item and all its descendants, parent before children, in child order.
  void CollectItems(std::vector<GuiItem*>& items);

  int GetId() const { return id_; }
  const wxString& GetName() const { return name_; }
  void SetName(const wxString& name) { name_ = name; }
  int GetKind() const { return kind_; }
  GuiItem* GetParent() const { return parent_; }
  const std::vector<GuiItem*>& GetChildren() const { return children_; }
  bool OwnsChild(const GuiItem* child) const;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  const wxString& GetHelp() const { return help_; }
  const wxColour& GetBackgroundColour() const { return background_; }
  void SetBackgroundColour(const wxColour& colour) { background_ = colour; }
  const wxColour& GetForegroundColour() const { return foreground_; }
  void SetForegroundColour(const wxColour& colour) { foreground_ = colour; }
  const wxString& GetOwnResourceFile() const { return resourceFile_; }
  void SetResourceFile(const wxString& file) { resourceFile_ = file; }

 protected:
  // A copy that keeps the id and shares the children, all of them unowned.
  GuiItem(const GuiItem& other);

  int id_;
  wxString name_;
  int kind_;
  GuiItem* parent_;
  std::vector<GuiItem*> children_;
  std::set<GuiItem*> unowned_;
  bool enabled_ = true;
  bool hidden_ = false;
  wxString help_;
  wxColour background_;
  wxColour foreground_;
  wxString resourceFile_;
};

// Containers: panels, dialogs, wizards, sash windows.
class GuiContainer : public GuiItem {
 public:
  GuiContainer(int kind, const wxString& name, GuiItem* parent) : GuiItem(kind, name, parent) {}

  int GetMaxChildren() const override { return INT_MAX; }
  int GetCategory() const override { return kCategoryContainer; }
  // The window half arrives with each container's window class.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  // Creates the window of every child, in order, inside the container's window.
  void CreateChildWindows(wxWindow* window, wxSizer* sizer, OwningForm* form, CustomControlFactory factory);

  const wxString& GetTitle() const { return title_; }
  void SetTitle(const wxString& title) { title_ = title; }
  void SetPosition(const wxPoint& position) { x_ = position.x, y_ = position.y; }
  wxPoint GetPosition() const { return wxPoint(x_, y_); }
  void SetSize(const wxSize& size) { width_ = size.x, height_ = size.y; }
  wxSize GetSize() const { return wxSize(width_, height_); }
  int GetStyle() const { return style_; }
  void SetStyle(int style) { style_ = style; }
  // Kept as written.
  void SetHelp(const wxString& help) { help_ = help; }
  bool IsCentered() const { return centered_; }
  void SetCentered(bool centered) { centered_ = centered; }
  const wxColour& GetWindowColour() const { return windowColour_; }
  void SetWindowColour(const wxColour& colour) { windowColour_ = colour; }

 protected:
  GuiContainer(const GuiContainer&) = default;

 private:
  wxString title_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  int style_ = 0;
  wxColour windowColour_;
  bool centered_ = false;
};

// Controls: every item that makes one window of its own.
class GuiControl : public GuiItem {
 public:
  GuiControl(int kind, const wxString& name, GuiItem* parent) : GuiItem(kind, name, parent) {}

  int GetMaxChildren() const override { return 0; }
  int GetCategory() const override { return kCategoryControl; }
  // The window half arrives with each control's window class.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Label (id 1): every "&" shows as written.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  // Tooltip, window name, context help, enabled and hidden, after the window exists.
  void ApplyCommonSettings(wxWindow* window) const;

  void SetLabel(const wxString& label) { label_ = label; }
  const wxString& GetLabel() const { return label_; }
  void SetValue(const wxString& value) { value_ = value; }
  const wxString& GetValue() const { return value_; }
  void SetToolTip(const wxString& tooltip) { tooltip_ = tooltip; }
  const wxString& GetToolTip() const { return tooltip_; }
  void SetFont(const wxFont& font) { font_ = font; }
  const wxFont& GetFont() const { return font_; }
  void SetStyle(int style) { style_ = style; }
  int GetStyle() const { return style_; }
  void SetFormatFlags(int flags) { formatFlags_ = flags; }
  int GetFormatFlags() const { return formatFlags_; }
  void SetPosition(const wxPoint& position) { x_ = position.x, y_ = position.y; }
  wxPoint GetPosition() const { return wxPoint(x_, y_); }
  void SetSize(const wxSize& size) { width_ = size.x, height_ = size.y; }
  wxSize GetSize() const { return wxSize(width_, height_); }
  // A help text of digits only is kept as its number, without leading zeros.
  void SetHelp(const wxString& help);

 private:
  int x_ = -1, y_ = -1, width_ = -1, height_ = -1;
  wxString label_;
  wxString value_;
  int style_ = 0;
  int formatFlags_ = 0;
  wxFont font_;
  wxString tooltip_;
};

// Sizers: they hold only sizer items and spacers.
class GuiSizer : public GuiItem {
 public:
  GuiSizer(int kind, const wxString& name, GuiItem* parent) : GuiItem(kind, name, parent) {}

  int GetMaxChildren() const override { return INT_MAX; }
  int GetCategory() const override { return kCategorySizer; }
  // The sizer half arrives with the sizer windows.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

}  // namespace gui
