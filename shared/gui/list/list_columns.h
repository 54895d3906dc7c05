// What a list column shows and how its cells and rows are painted: columns, their fields (value
// sources), row and cell styles, and the binding of a data source to the list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "comp/expression.h"
#include "util/formatter.h"
#include "util/variant.h"

namespace util {
class DataSource;
class DataSourceRowView;
}

namespace gui {

class SuperList;
class SuperListField;
class ThinContainer;
class ThinControl;

// Format and display bits of a field's flags.
enum ListFieldFlag {
  kFieldBlankRepeats = 0x1,  // on a child source: a value equal to the line above shows blank
  kFieldLink = 0x2,
  kFieldLinkWhenTrue = 0x4,
  kFieldLineBreaks = 0x8,
  kFieldCentre = 0x10,
  kFieldRight = 0x20,
  kFieldHeaderCentre = 0x40,
  kFieldBlankZero = 0x80,
  kFieldTotal = 0x100,
  kFieldAverage = 0x200,
  kFieldTimeAfternoon = 0x400,
  kFmtCurrency = 0x10000,
  kFmtFixed = 0x20000,
  kFmtDate = 0x40000,
  kFmtCurrencyCrDr = 0x80000,
  kFmtDateTime = 0x100000,
  kFmtPercent = 0x200000,
  kFmtPrecise = 0x400000,
  kFmtInteger = 0x800000,
  kFmtTimeInt = 0x2000000,
  kFmtCommas = 0x8000000,
  kFmtFixed3dp = 0x20000000,
};

// Column flag bits.
enum ListColumnFlag {
  kColumnFrozen = 0x1,
  kColumnHidden = 0x2,
  kColumnNoSort = 0x4,
  kColumnTitleCentre = 0x10,
  kColumnTitleRight = 0x20,
  kColumnTitleCentre2 = 0x40,
};

// Colours, font and flag bits of a row or a cell. An invalid colour, the null brush and the null
// font change nothing.
struct ListStyle {
  ListStyle() = default;
  ListStyle(const wxBrush& brush, int flags) : brush(brush), flags(flags) {}

  wxColour colour;
  wxBrush brush;
  wxFont font;
  int flags = 0;
};

// A style that applies where a formula is true; a null source means the list's main source.
struct ConditionalListStyle {
  ConditionalListStyle() = default;
  ConditionalListStyle(const std::wstring& condition, const ListStyle& style, util::DataSource* source = nullptr)
      : source(source), condition(condition), style(style) {}

  util::DataSource* source = nullptr;
  comp::Expression condition;
  ListStyle style;
};

// A data source bound to a list: the main rows, or child records hanging off them.
struct ListBinding {
  util::DataSource* source = nullptr;
  int key_column = -1;   // -1 when the key field names no column
  bool owned = false;    // the list deletes the source
  int link_column = -1;  // child: the main column whose value is looked up in key_column
};

// A field's own provider of values and cell controls.
class SuperListFieldHandler {
 public:
  virtual ~SuperListFieldHandler() = default;
  virtual SuperListFieldHandler* Clone() const = 0;
  virtual ThinControl* CreateControl(SuperListField& field, ThinContainer* container) = 0;
  virtual bool ProvidesValue() const { return false; }
  virtual void GetValue(util::Variant& value, SuperListField& field, int row, int mainRow);
};

// One value source inside a column: a column of a data source, or a formula over its rows.
class SuperListField {
 public:
  // A name beginning with "=", or one that is no column of the source, is a formula (the text
  // after its first character). An empty sort field sorts by the name.
  SuperListField(util::DataSource* source, const std::wstring& name, int flags = 0,
                 const std::wstring& sortField = L"", int editor = 0, bool editable = false, double width = 0);
  // The list selectors' form: the name is looked up as a column even when it begins with "=".
  SuperListField(double width, util::DataSource* source, const std::wstring& name);
  // A copy owns its own clone of the handler and a plain formatter in place of a custom one.
  SuperListField(const SuperListField& other);
  SuperListField& operator=(const SuperListField& other);
  virtual ~SuperListField();

  // A column of the source, else the formula after the text's first character.
  void SetSortField(const std::wstring& text);
  // The cell value for a public row of the source; mainRow is the main-source row of the cell.
  void GetValue(util::Variant& value, int row, int mainRow);
  util::Variant GetValue(int row, int mainRow);
  // The value the field itself reads, without its handler.
  void GetOwnValue(util::Variant& value, int row, int mainRow);
  // A new formatter chosen by the flags, or null; the caller owns it.
  util::Formatter* MakeFormatter() const;
  // wxALIGN_CENTRE, wxALIGN_RIGHT or 0.
  int GetAlignment() const;
  // The id written "%04d".
  wxString GetKey() const;
  void SetId(int id) { this->id = id; }
  void SetList(SuperList* list) { this->list = list; }
  void AddConditionalStyle(const std::wstring& condition, const ListStyle& style, int ignored = 0);
  // The cell control of the field's editor kind, or null when the kind gives none.
  ThinControl* CreateControl(ThinContainer* container);
  // The same without the handler.
  ThinControl* CreateOwnControl(ThinContainer* container);

  int id = 0;
  SuperList* list = nullptr;
  util::DataSource* source = nullptr;
  comp::Expression expression;
  int column = -1;  // -1: the value is the expression
  double width = 0;
  int flags = 0;
  int min_lines = 1;
  int max_lines = 1;
  int extra_height = 0;
  int editor = 0;
  bool editable = false;
  comp::Expression sort_expression;
  int sort_column = -1;  // -1: sorted by sort_expression
  wxColour colour;
  std::vector<ConditionalListStyle> styles;
  std::unique_ptr<SuperListFieldHandler> handler;
  std::unique_ptr<util::Formatter> formatter;

 private:
  void CopyFrom(const SuperListField& other);
};

// Money values: the field's amount with the currency id of a column of the row, or a fixed id
// (-1 the reporting currency; 0 and other negative ids give no value).
class SuperListFieldCurrencyHandler : public SuperListFieldHandler {
 public:
  explicit SuperListFieldCurrencyHandler(const std::wstring& currencyColumn, int fixedId = -1)
      : currency_column(currencyColumn), fixed_id(fixedId) {}
  SuperListFieldHandler* Clone() const override { return new SuperListFieldCurrencyHandler(*this); }
  ThinControl* CreateControl(SuperListField& field, ThinContainer* container) override;
  bool ProvidesValue() const override { return true; }
  void GetValue(util::Variant& value, SuperListField& field, int row, int mainRow) override;

  std::wstring currency_column;  // empty: the fixed id
  int fixed_id;
};

// A flat button with a label (or an image of that name) in the cells whose value is true.
class SuperListFieldButtonHandler : public SuperListFieldHandler {
 public:
  explicit SuperListFieldButtonHandler(const wxString& label) : label(label) {}
  SuperListFieldHandler* Clone() const override { return new SuperListFieldButtonHandler(*this); }
  ThinControl* CreateControl(SuperListField& field, ThinContainer* container) override;

  wxString label;
};

// A field whose cells are edited by a button.
class SuperListFieldButton : public SuperListField {
 public:
  using SuperListField::SuperListField;
  // The button's label, or the name of its image.
  void SetLabel(const wxString& label) { handler = std::make_unique<SuperListFieldButtonHandler>(label); }
};


// One column of a list: its caption and the fields drawn in it.
class SuperListColumn {
 public:
  // The flags argument is not used.
  SuperListColumn(const wxString& name, const SuperListField& field, int ignoredFlags = 0, double width = 0);

  // A field's width inside a column of columnWidth pixels: above 1 pixels, else a share of what
  // the fixed-width fields leave.
  int GetFieldWidth(double fieldWidth, int columnWidth);
  void SetList(SuperList* list);
  bool operator<(const SuperListColumn& other) const { return sort < other.sort; }

  SuperList* list = nullptr;
  wxString name;
  wxString display;
  std::vector<SuperListField> fields;
  double width = 0;
  int sort = -1;
  wxRect rect;
  bool field_widths_known = false;
  int fixed_field_width = 0;
  int flags = 0;
};

// What a combo cell chooses from: rows of a data source in a list popup.
class SuperListFieldComboHandler : public SuperListFieldHandler {
 public:
  using FilterFunction = std::function<bool(util::DataSourceRowView&, const std::wstring&)>;

  SuperListFieldHandler* Clone() const override;
  // A combo (with a second button when asked) whose popup is a list selector over the source.
  ThinControl* CreateControl(SuperListField& field, ThinContainer* container) override;

  util::DataSource* source = nullptr;
  std::wstring key_field;      // empty: "0"
  std::wstring display_field;  // empty: the column of the first column's first field ("1" for a formula)
  std::vector<SuperListColumn> columns;
  std::vector<ConditionalListStyle> row_styles;
  std::vector<std::wstring> filters;
  FilterFunction filter_function;
  bool second_button = false;
  bool show_raw_value = false;
};

class SuperListFieldCombo : public SuperListField {
 public:
  using SuperListField::SuperListField;
  // The field's selector settings, made on first use.
  SuperListFieldComboHandler& Combo();
};

// What a date-picker cell chooses from: a calendar popup.
class SuperListFieldDatePickerHandler : public SuperListFieldHandler {
 public:
  SuperListFieldHandler* Clone() const override;
  // A combo (read-only unless the field is editable) whose popup is a calendar selector.
  ThinControl* CreateControl(SuperListField& field, ThinContainer* container) override;

  wxString format;  // empty: the calendar selector's own
  int selector_flags = 0;
};

class SuperListFieldDatePicker : public SuperListField {
 public:
  using SuperListField::SuperListField;
  // The field's calendar settings, made on first use.
  SuperListFieldDatePickerHandler& DatePicker();
};

}  // namespace gui
