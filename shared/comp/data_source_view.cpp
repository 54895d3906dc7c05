// Views over another data source.
#include "comp/data_source_view.h"

#include <stdexcept>

namespace util {

DataSourceView::DataSourceView(DataSource* source, bool own, const std::wstring& keyColumn) {
  SetSource(source, own, keyColumn);
}

DataSourceView::~DataSourceView() {
  SetClosing();
  if (source_) {
    // Unsubscribing first keeps the deletion of an owned source from notifying a view that is
    // being destroyed.
    Unobserve(source_);
    if (own_) delete source_;
  }
}

void DataSourceView::SetSource(DataSource* source, bool own, const std::wstring& keyColumn) {
  // Setting the same source again keeps its subscription and pauses; the key column, ownership,
  // column map and rows are still brought up to date.
  const bool same = source != nullptr && source == source_;
  if (source_ && !same) {
    Unobserve(source_);
    // own_ still belongs to the old source here. A source about to be deleted needs no pauses
    // lifted.
    if (own_) {
      delete source_;
    } else {
      // The pauses this view carried there end with it.
      for (int i = GetPauseCount(); i > 0; --i) source_->ResumeNotify(false);
    }
    source_ = nullptr;
  }
  const int key = source ? source->GetColumnNumber(keyColumn, true) : -1;
  if (key >= 0) {
    // The numbers in string_keys_ are the keys used in free_, so the two are emptied together.
    free_.clear();
    string_keys_.clear();
    const int type = source->GetColumnType(key);
    // Only integer and text columns can serve as keys. With -1, KeyOf uses the row number instead.
    key_column_ = type == VariantInt || type == VariantString ? key : -1;
  } else {
    key_column_ = -1;
  }
  source_ = source;
  own_ = own;
  if (source_ && !same) {
    Observe(source_);
    // The first pauses carried over defer a refresh, as many as the view defers.
    const int pauses = GetPauseCount(), deferred = GetDeferredCount();
    // With 3 pauses of which 2 are deferred, the source gets true, true, false.
    for (int i = 0; i < pauses; ++i) source_->PauseNotify(i < deferred);
  }
  BuildColumnMap();
  ApplyFilterSort();
}

void DataSourceView::AddField(const DataSourceFieldReference& field) {
  if (!source_) return;
  // The first added field turns the source's columns into fields of the view, each pointing at its
  // source column. Without this, the view would show the new field alone, because own fields
  // replace the source's list.
  if (!own_fields_) {
    const int count = source_->GetColumnCount();
    for (int column = 0; column < count; ++column) {
      const DataSourceField from = source_->GetField(column);
      fields_.emplace_back(from.name, from.type, column);
    }
    own_fields_ = true;
  }
  // A field without a source column holds an expression or free values and is appended at the end.
  if (field.source_column < 0) {
    fields_.push_back(field);
    BuildColumnMap();
    return;
  }
  // This is a position in the view's own list, which is why it is checked against fields_ and not
  // against the source's column count.
  const int at = field.source_column;
  if (static_cast<size_t>(at) >= fields_.size()) throw std::out_of_range("invalid vector subscript");
  // A field of the same name is changed in place, so the number and order of the columns stay as
  // they are.
  for (DataSourceFieldReference& own : fields_) {
    if (own.name != field.name) continue;
    own.type = field.type;
    own.places = field.places;
    own.pointer = field.pointer;
    own.source_column = at;
    own.expression = field.expression;
    return;
  }
  DataSourceFieldReference copy = field;
  // The position is translated to the source: if view column 4 shows source column 1, the new
  // field points at 1.
  copy.source_column = fields_[static_cast<size_t>(at)].source_column;
  fields_.push_back(copy);
  BuildColumnMap();
}

void DataSourceView::OnNotify(ObserverEvent& event) {
  if (event.id == EventSenderDestroyed) {
    // The pointer is dropped before the filter and sort run, because they would otherwise read a
    // source that is going away.
    if (event.sender == source_) source_ = nullptr;
    ApplyFilterSort();
    return;
  }
  if (event.id >= 0 && event.id <= 10) return;
  // The map is rebuilt before the event is passed on, so observers that look up names find the new
  // columns.
  if (event.id == EventColumnsChanged) {
    BuildColumnMap();
  } else {
    ApplyFilterSort();
    // These four end here once the filter and sort are applied again; the others go on to the
    // view's observers with their id and payload.
    if (event.id == EventRefresh || event.id == EventRowAdded || event.id == EventCellChanged ||
        event.id == EventRowDeleted)
      return;
  }
  Notify(event.id, L"", event.payload);
}

bool DataSourceView::PauseNotify(bool refresh) {
  // The pause also reaches a source the view does not own, which is why SetSource carries open
  // pauses from one source to the next.
  if (source_) source_->PauseNotify(refresh);
  return DataSource::PauseNotify(refresh);
}

bool DataSourceView::ResumeNotify(bool notify) {
  if (source_) source_->ResumeNotify(notify);
  return DataSource::ResumeNotify(notify);
}

// ---- Columns -------------------------------------------------------------------------------

const DataSourceFieldReference* DataSourceView::OwnField(int column) const {
  // Null means either that the view has no own fields or that the column is out of range; callers
  // check own_fields_ to tell the two apart.
  if (!own_fields_ || column < 0 || static_cast<size_t>(column) >= fields_.size()) return nullptr;
  return &fields_[static_cast<size_t>(column)];
}

int DataSourceView::GetColumnCount() const {
  if (own_fields_) return static_cast<int>(fields_.size());
  return source_ ? source_->GetColumnCount() : 0;
}

DataSourceField DataSourceView::GetField(int column) const {
  if (own_fields_) {
    const DataSourceFieldReference* field = OwnField(column);
    return field ? DataSourceField(*field) : DataSourceField(L"", VariantInt);
  }
  return source_ ? source_->GetField(column) : DataSourceField(L"", VariantInt);
}

int DataSourceView::GetColumnType(int column) const {
  if (own_fields_) {
    const DataSourceFieldReference* field = OwnField(column);
    return field ? field->type : VariantInt;
  }
  return source_ ? source_->GetColumnType(column) : VariantInt;
}

// ---- Rows ----------------------------------------------------------------------------------

bool DataSourceView::InsertStoredRow(const std::vector<Variant>& values) {
  // The values are passed on unchanged, so they follow the source's column order and not that of
  // the view's own fields.
  return source_ && source_->AddRow(values);
}

// A stored row of the view is a visible row of the source, so the number needs no translation.
bool DataSourceView::RemoveStoredRow(int row) { return source_ && row >= 0 && source_->DeleteRow(row); }

// Gives the key under which a row's free values are kept. Without a key column it is the row
// number, so the values stay with the position and not with the record. Rows with the same key
// share their free values.
bool DataSourceView::KeyOf(int row, bool number, int& key) const {
  if (!source_ || key_column_ < 0) {
    key = row;
    return true;
  }
  if (source_->GetColumnType(key_column_) != VariantString) {
    key = source_->GetInt(key_column_, row);
    return true;
  }
  const std::wstring text = source_->GetString(key_column_, row);
  auto it = string_keys_.find(text);
  if (it == string_keys_.end()) {
    // A read must not number new texts; an unknown one simply has no values yet. Writes do number
    // them, from 1 up: after two known texts the next gets 3.
    if (!number) return false;
    it = string_keys_.emplace(text, static_cast<int>(string_keys_.size()) + 1).first;
  }
  key = it->second;
  return true;
}

// An own field is read from its source column if it has one, otherwise from its expression,
// otherwise from the free values. A free value not yet written reads as the empty value of the
// field's type.
Variant DataSourceView::GetStoredValue(int column, int row) const {
  if (!own_fields_) return source_ ? source_->GetValue(column, row) : Variant();
  const DataSourceFieldReference* field = OwnField(column);
  if (!field) return Variant();
  if (field->source_column >= 0) return source_ ? source_->GetValue(field->source_column, row) : Variant();
  if (field->expression.IsParsed()) {
    // The expression is evaluated against the source, so it sees the source's columns and not the
    // view's other fields.
    comp::DataSourceData data(source_);
    return field->expression.Evaluate(&data, row, -1, -1);
  }
  auto values = free_.find(column);
  int key = 0;
  if (values == free_.end() || !KeyOf(row, false, key)) return MakeEmptyValue(field->type);
  auto value = values->second.find(key);
  return value == values->second.end() ? MakeEmptyValue(field->type) : value->second;
}

bool DataSourceView::SetStoredValue(int column, int row, const Variant& value) {
  if (!source_) return false;
  const DataSourceFieldReference* field = OwnField(column);
  // A view without own fields passes the write on; with own fields a missing field means the
  // column is out of range.
  if (!field) return own_fields_ ? false : source_->SetValue(column, row, value);
  if (field->source_column >= 0) return source_->SetValue(field->source_column, row, value);
  if (field->expression.IsParsed()) return source_->SetValue(column, row, value);
  int key = 0;
  // With numbering allowed KeyOf cannot fail, so its result is not checked.
  KeyOf(row, true, key);
  // A first write creates an empty entry here and is compared with that. The value is then kept as
  // given, without conversion to the field's type.
  Variant& entry = free_[column][key];
  if (SameValue(entry, value)) return false;
  entry = value;
  ApplyFilterSort();
  return true;
}

std::wstring DataSourceView::GetStoredString(int column, int row) const {
  if (!own_fields_) return source_ ? source_->GetString(column, row) : std::wstring();
  return GetStoredValue(column, row).ToString(0, 2);
}

// Without own fields the typed reads go to the source's stored row; with them, the value the
// view shows is converted as the base does it.
int DataSourceView::SourceRow(int row) const { return source_ && row >= 0 ? source_->GetStoredRow(row) : -1; }

int DataSourceView::GetStoredInt(int column, int row) const {
  if (own_fields_) return DataSource::GetStoredInt(column, row);
  // Two steps of mapping meet here: the view's stored row is the source's visible row, and
  // SourceRow turns that into the source's stored row.
  const int stored = SourceRow(row);
  return stored < 0 ? 0 : source_->GetStoredInt(column, stored);
}

bool DataSourceView::GetStoredBool(int column, int row) const {
  if (own_fields_) return DataSource::GetStoredBool(column, row);
  const int stored = SourceRow(row);
  return stored >= 0 && source_->GetStoredBool(column, stored);
}

double DataSourceView::GetStoredDouble(int column, int row) const {
  if (own_fields_) return DataSource::GetStoredDouble(column, row);
  const int stored = SourceRow(row);
  return stored < 0 ? 0.0 : source_->GetStoredDouble(column, stored);
}

Decimal DataSourceView::GetStoredDecimal(int column, int row) const {
  if (own_fields_) return DataSource::GetStoredDecimal(column, row);
  // GetDecimal takes the source's visible row, so SourceRow is not used here.
  return source_ ? source_->GetDecimal(column, row) : Decimal();
}

}  // namespace util
