#include "gui/list/list_drag.h"

#include <cstring>

#include "gui/list/super_list_box.h"

namespace gui {

wxDataFormat ListDragFormat(const wxString& name) {
  wxDataFormat format;
  format.SetId(name);
  return format;
}

SuperListDataObject::SuperListDataObject(const wxString& format, uint32_t processId, SuperListBox* body, int row)
    : process_id(processId), source_body(body), row(row), format(format) {}

wxDataFormat SuperListDataObject::GetPreferredFormat(Direction direction) const {
  // Nothing fills the accepted names; with none, the drag format answers.
  if (direction == Set && !accepted_formats.empty()) return ListDragFormat(accepted_formats.front());
  return ListDragFormat(format);
}

size_t SuperListDataObject::GetFormatCount(Direction direction) const {
  return direction == Set ? accepted_formats.size() : 1;
}

void SuperListDataObject::GetAllFormats(wxDataFormat* formats, Direction direction) const {
  if (direction != Set) {
    formats[0] = ListDragFormat(format);
    return;
  }
  for (size_t i = 0; i < accepted_formats.size(); ++i) formats[i] = ListDragFormat(accepted_formats[i]);
}

size_t SuperListDataObject::GetDataSize(const wxDataFormat&) const { return kRecordSize; }

bool SuperListDataObject::GetDataHere(const wxDataFormat&, void* buffer) const {
  auto* bytes = static_cast<unsigned char*>(buffer);
  const int32_t dragged = row;
  std::memcpy(bytes, &process_id, sizeof process_id);
  std::memcpy(bytes + sizeof process_id, &source_body, sizeof source_body);
  std::memcpy(bytes + sizeof process_id + sizeof source_body, &dragged, sizeof dragged);
  return true;
}

bool SuperListDataObject::SetData(const wxDataFormat&, size_t length, const void* buffer) {
  if (length != kRecordSize || !buffer) return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  int32_t dragged = 0;
  std::memcpy(&process_id, bytes, sizeof process_id);
  std::memcpy(&source_body, bytes + sizeof process_id, sizeof source_body);
  std::memcpy(&dragged, bytes + sizeof process_id + sizeof source_body, sizeof dragged);
  row = dragged;
  return true;
}

SuperListDropTarget::SuperListDropTarget(SuperListBox* body, const wxString& format)
    : wxDropTarget(new SuperListDataObject(format, 0, nullptr, -1)), body_(body) {
  // The receiving object accepts the drag format when the dropped data is set into it.
  static_cast<SuperListDataObject*>(GetDataObject())->accepted_formats.push_back(format);
}

wxDragResult SuperListDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) {
  if (!GetData()) return wxDragNone;
  auto* data = static_cast<SuperListDataObject*>(GetDataObject());
  return body_->Drop(*data, wxPoint(x, y)) ? defaultResult : wxDragNone;
}

}  // namespace gui
