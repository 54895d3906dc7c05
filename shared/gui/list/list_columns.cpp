/*
 * Works out, for each field of a list column, where its value comes from, how that value is
 * formatted and which cell control shows it. A field reads either a source column or, when its
 * column number is -1, an expression. An optional handler owned by the field can take over the
 * value, the control or both, and handlers call back into GetOwnValue and CreateOwnControl for the
 * plain behaviour. Fields are copied by value into columns, so copying clones the handler and
 * formatter rather than sharing them. The list pointer has to be passed down to the fields before
 * expressions that depend on it are evaluated.
 */
#include "gui/list/list_columns.h"

#include "comp/data_source.h"
#include "gui/list/cell_selectors.h"
#include "gui/list/formula_data.h"
#include "gui/list/thin_combo.h"
#include "gui/list/thin_control.h"
#include "util/c_number.h"
#include "util/currency.h"
#include "util/debug_output.h"

namespace gui {

namespace {

// The text after the marker character ("=" normally) that makes a name a formula.
std::wstring AfterMarker(const std::wstring& text) { return text.empty() ? std::wstring() : text.substr(1); }

// A null source gives the same -1 as an unknown name, so callers need one test to fall back to an
// expression.
int QuietColumn(util::DataSource* source, const std::wstring& name) {
  return source ? source->GetColumnNumber(name, true) : -1;
}

// The field's handler of that kind, put in place of any other on first use.
template <class Handler>
Handler& OwnHandler(std::unique_ptr<SuperListFieldHandler>& handler) {
  // The cast also yields null when no handler is set, so the first call creates one. Replacing a
  // handler of another kind destroys it along with its settings, and references to it become
  // invalid.
  auto* own = dynamic_cast<Handler*>(handler.get());
  if (!own) {
    own = new Handler;
    handler.reset(own);
  }
  return *own;
}

}  // namespace

void SuperListFieldHandler::GetValue(util::Variant& value, SuperListField&, int, int) { value.Clear(); }

// ---- Fields ----------------------------------------------------------------------------------

SuperListField::SuperListField(util::DataSource* source, const std::wstring& name, int flags,
                               const std::wstring& sortField, int editor, bool editable, double width)
    : source(source), width(width), flags(flags), editor(editor), editable(editable) {
  // A leading "=" skips the column lookup: "=a+b" leaves the column unset and the expression
  // becomes "a+b".
  if (name.empty() || name[0] != L'=') column = QuietColumn(source, name);
  if (column == -1) expression.SetText(AfterMarker(name));
  // Without a sort field of its own the field sorts by what it shows, be that a column or a
  // formula.
  SetSortField(sortField.empty() ? name : sortField);
  if (editable) colour = wxColour(240, 245, 255);
}

SuperListField::SuperListField(double width, util::DataSource* source, const std::wstring& name)
    : source(source), width(width) {
  column = QuietColumn(source, name);
  if (column == -1) expression.SetText(AfterMarker(name));
  SetSortField(name);
}

SuperListField::SuperListField(const SuperListField& other) { CopyFrom(other); }

SuperListField& SuperListField::operator=(const SuperListField& other) {
  // Self-assignment has to be stopped here, because CopyFrom destroys the handler and formatter
  // before it reads the other field's.
  if (this != &other) CopyFrom(other);
  return *this;
}

SuperListField::~SuperListField() = default;

void SuperListField::CopyFrom(const SuperListField& other) {
  handler.reset();
  formatter.reset();
  id = other.id;
  list = other.list;
  source = other.source;
  expression = other.expression;
  column = other.column;
  width = other.width;
  flags = other.flags;
  min_lines = other.min_lines;
  max_lines = other.max_lines;
  extra_height = other.extra_height;
  editor = other.editor;
  editable = other.editable;
  sort_expression = other.sort_expression;
  sort_column = other.sort_column;
  colour = other.colour;
  styles = other.styles;
  // Each field owns its handler, so the copy gets a clone; sharing the pointer would delete it
  // twice.
  if (other.handler) handler.reset(other.handler->Clone());
  if (other.formatter) formatter.reset(other.formatter->NewDefault());
}

void SuperListField::SetSortField(const std::wstring& text) {
  sort_column = QuietColumn(source, text);
  // The sort expression is written only when no column matches, so sort_column has to be tested
  // first: an earlier expression stays in place when a column is found.
  if (sort_column == -1) sort_expression.SetText(AfterMarker(text));
}

void SuperListField::GetValue(util::Variant& value, int row, int mainRow) {
  if (handler && handler->ProvidesValue()) {
    handler->GetValue(value, *this, row, mainRow);
    return;
  }
  GetOwnValue(value, row, mainRow);
}

// Reads the value without consulting the handler. Handlers that provide values must call this one,
// since GetValue would lead straight back to them.
void SuperListField::GetOwnValue(util::Variant& value, int row, int mainRow) {
  if (column == -1) {
    // Aggregates run from the first row to this one: running values down the list.
    const SuperListCompData data(source, list, mainRow);
    expression.Evaluate(value, &data, row, 0, row);
    return;
  }
  // The list's row is translated to the source's stored row before reading. No source or no stored
  // row gives an empty value, not zero.
  const int stored = source ? source->GetStoredRow(row) : -1;
  if (stored == -1) {
    value.Clear();
    return;
  }
  value = source->GetStoredValue(column, stored);
}

util::Variant SuperListField::GetValue(int row, int mainRow) {
  util::Variant value;
  GetValue(value, row, mainRow);
  return value;
}

// Returns a new formatter on each call, or null when no format flag is set. The first matching
// test wins, so the order matters: fixed together with precise gives 2 places, not 4.
util::Formatter* SuperListField::MakeFormatter() const {
  if (formatter) return formatter->NewDefault();
  const bool blankZero = flags & kFieldBlankZero;
  const bool commas = flags & kFmtCommas;
  auto number = [&](int places) { return new util::FormatterNumber(places, blankZero, false, commas); };
  // Has to come before the plain currency test, which would otherwise catch this combination and
  // drop the percent form.
  if ((flags & kFmtCurrency) && (flags & kFmtPercent)) return new util::FormatterCurrencyOrPercent(2);
  // Here the precise flag only changes the places from 2 to 4; without currency it selects a
  // 4-place number further down.
  if (flags & kFmtCurrency) return new util::FormatterCurrency(blankZero, false, (flags & kFmtPrecise) ? 4 : 2);
  if (flags & kFmtCurrencyCrDr) return new util::FormatterCurrency(blankZero, true, 2);
  if (flags & kFmtFixed) return number(2);
  if (flags & kFmtFixed3dp) return number(3);
  if (flags & kFmtPrecise) return number(4);
  if (flags & kFmtPercent) return new util::FormatterPercent(2);
  if (flags & kFmtInteger) return number(0);
  if (flags & kFmtDate) return new util::FormatterDate(L"%d/%m/%Y", false);
  if (flags & kFmtDateTime) return new util::FormatterDate(L"datetime", false);
  if (flags & kFmtTimeInt) return new util::FormatterIntTime(L"time", (flags & kFieldTimeAfternoon) != 0);
  return nullptr;
}

int SuperListField::GetAlignment() const {
  // Centre wins if both flags are set; 0 is the library's left alignment.
  if (flags & kFieldCentre) return wxALIGN_CENTRE;
  if (flags & kFieldRight) return wxALIGN_RIGHT;
  return 0;
}

// Id 7 gives "0007". The padding makes text order equal id order up to 9999, which matters for
// maps keyed by this string.
wxString SuperListField::GetKey() const { return util::CFormat(L"%04d", id); }

void SuperListField::AddConditionalStyle(const std::wstring& condition, const ListStyle& style, int) {
  styles.emplace_back(condition, style);
}

ThinControl* SuperListField::CreateControl(ThinContainer* container) {
  if (handler) return handler->CreateControl(*this, container);
  return CreateOwnControl(container);
}

// Builds the control from the field's own editor, ignoring the handler, so a handler can use it
// without recursing through CreateControl.
ThinControl* SuperListField::CreateOwnControl(ThinContainer* container) {
  ThinControl* control =
      CreateThinControl(editor, container, GetKey(), !editable, MakeFormatter(), GetAlignment(), 0);
  if (!control) return nullptr;
  // Either limit above 1 makes the text wrap, so 1 to 3 lines wraps even though the minimum is 1.
  // Line breaks are kept only on request, and a single-line field can keep them without wrapping.
  if (min_lines > 1 || max_lines > 1) {
    control->SetTextFlags((flags & kFieldLineBreaks) ? kThinWrapWords | kThinKeepLineBreaks : kThinWrapWords);
  } else if (flags & kFieldLineBreaks) {
    control->SetTextFlags(kThinKeepLineBreaks);
  }
  return control;
}

// ---- Money values --------------------------------------------------------------------------

ThinControl* SuperListFieldCurrencyHandler::CreateControl(SuperListField& field, ThinContainer* container) {
  return field.CreateOwnControl(container);
}

// Joins the field's own amount with a currency id. The id comes from the currency column if the
// source has one by that name, otherwise from fixed_id.
void SuperListFieldCurrencyHandler::GetValue(util::Variant& value, SuperListField& field, int row, int mainRow) {
  int id = fixed_id;
  const int idColumn = currency_column.empty() ? -1 : QuietColumn(field.source, currency_column);
  if (idColumn >= 0) {
    // The source can't be null here, as a null source would have given -1 for the column.
    id = field.source->GetValue(idColumn, row).ToInt();
  } else if (id <= 0 && id != -1) {
    // A fixed id of 0 or below means no currency and so no value, except -1, which is let through.
    value.Clear();
    return;
  }
  util::Variant amount;
  field.GetOwnValue(amount, row, mainRow);
  // An absent amount stays empty instead of turning into zero money.
  if (amount.GetType() == util::VariantNone) {
    value.Clear();
    return;
  }
  if (field.column == -1) {
    // A formula's result is converted to money first and then has its currency id overwritten; a
    // stored column's number is paired with the id directly.
    util::Currency money = amount.ToCurrency();
    money.SetCurrencyId(id);
    value = util::Variant(money);
  } else {
    value = util::Variant(util::Currency(amount.ToDecimal(), id));
  }
}

// ---- Buttons -------------------------------------------------------------------------------

ThinControl* SuperListFieldButtonHandler::CreateControl(SuperListField& field, ThinContainer* container) {
  ThinControl* control = CreateThinControl(kThinButton, container, field.GetKey(), !field.editable,
                                           field.MakeFormatter(), field.GetAlignment(), field.flags);
  if (!control) return nullptr;
  control->SetText(label);
  // Sent after the label is set, so the control reacts to the new text.
  control->OnChanged(kThinChangedAppearance);
  return control;
}

// ---- Combos --------------------------------------------------------------------------------

SuperListFieldHandler* SuperListFieldComboHandler::Clone() const { return new SuperListFieldComboHandler(*this); }

ThinControl* SuperListFieldComboHandler::CreateControl(SuperListField& field, ThinContainer* container) {
  ThinControl* made = CreateThinControl(second_button ? kThinComboEdit : kThinCombo, container, field.GetKey(), false,
                                        field.MakeFormatter(), field.GetAlignment(), 0);
  auto* combo = dynamic_cast<ThinControlCombo*>(made);
  // Covers both a null result and a control that isn't a combo; either is returned as it came,
  // without a selector.
  if (!combo) return made;
  // The maker is looked up when the control is created, so it has to be installed before then.
  // Without it the combo is still returned, with no selector, and the problem goes to the debug
  // output.
  if (const auto make = GetCellSelectorMakers().list) {
    combo->SetSelector(make(*this), show_raw_value);
  } else {
    util::DebugOutput(L"SuperListFieldComboHandler::CreateControl() Error: no list selector maker is installed.");
  }
  return combo;
}

SuperListFieldComboHandler& SuperListFieldCombo::Combo() { return OwnHandler<SuperListFieldComboHandler>(handler); }

// ---- Date pickers ----------------------------------------------------------------------------

SuperListFieldHandler* SuperListFieldDatePickerHandler::Clone() const {
  return new SuperListFieldDatePickerHandler(*this);
}

ThinControl* SuperListFieldDatePickerHandler::CreateControl(SuperListField& field, ThinContainer* container) {
  ThinControl* made = CreateThinControl(kThinCombo, container, field.GetKey(), !field.editable, field.MakeFormatter(),
                                        field.GetAlignment(), 0);
  if (auto* combo = dynamic_cast<ThinControlCombo*>(made)) {
    if (const auto make = GetCellSelectorMakers().calendar) {
      combo->SetSelector(make(format, selector_flags), false);
    } else {
      util::DebugOutput(L"SuperListFieldDatePickerHandler::CreateControl() Error: no calendar maker is installed.");
    }
  }
  return made;
}

SuperListFieldDatePickerHandler& SuperListFieldDatePicker::DatePicker() {
  return OwnHandler<SuperListFieldDatePickerHandler>(handler);
}

// ---- Columns ---------------------------------------------------------------------------------

SuperListColumn::SuperListColumn(const wxString& name, const SuperListField& field, int, double width)
    : name(name), display(name), width(width) {
  // Stores a copy, so later changes to the caller's field, including its handler's settings, don't
  // reach the column.
  fields.push_back(field);
}

// Widths above 1 are pixels; others are shares of what the fixed fields leave. In a 300-pixel
// column with fields of 100, 0.25 and 0.75, the remaining 200 splits into 50 and 150.
int SuperListColumn::GetFieldWidth(double fieldWidth, int columnWidth) {
  // The fixed total is summed once and kept, so changing the fields afterwards requires clearing
  // field_widths_known.
  if (!field_widths_known) {
    fixed_field_width = 0;
    for (const SuperListField& field : fields) {
      if (field.width > 1) fixed_field_width += static_cast<int>(field.width);
    }
    field_widths_known = true;
  }
  if (fieldWidth > 1) return static_cast<int>(fieldWidth);
  return static_cast<int>((columnWidth - fixed_field_width) * fieldWidth);
}

void SuperListColumn::SetList(SuperList* newList) {
  list = newList;
  // Reaches only the fields present now. Their expressions are evaluated with this pointer.
  for (SuperListField& field : fields) field.SetList(newList);
}

}  // namespace gui
