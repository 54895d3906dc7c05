// What travels with a row dragged out of a list body: a reference to the row (the process that
// started the drag, the source body and the row), never the row's values. The receiver follows
// the reference only inside the process that made it.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/string.h>

namespace gui {

class SuperListBox;

class SuperListDataObject : public wxDataObject {
 public:
  SuperListDataObject(const wxString& format, uint32_t processId, SuperListBox* body, int row);

  // The record: process id (4 bytes), body reference (pointer width), row (4 bytes), native order.
  static constexpr size_t kRecordSize = sizeof(uint32_t) + sizeof(SuperListBox*) + sizeof(int32_t);

  wxDataFormat GetPreferredFormat(Direction direction = Get) const override;
  size_t GetFormatCount(Direction direction = Get) const override;
  void GetAllFormats(wxDataFormat* formats, Direction direction = Get) const override;
  size_t GetDataSize(const wxDataFormat& format) const override;
  bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
  // Takes exactly one record; any other length is refused and changes nothing.
  bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;

  uint32_t process_id;
  SuperListBox* source_body;  // not owned
  int row;
  std::vector<wxString> accepted_formats;
  wxString format;
};

// A custom data format registered under the name.
wxDataFormat ListDragFormat(const wxString& name);

// Hands rows dropped on a list body to the body; made when the body is given a drop handler.
class SuperListDropTarget : public wxDropTarget {
 public:
  SuperListDropTarget(SuperListBox* body, const wxString& format);
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) override;

 private:
  SuperListBox* body_;
};

}  // namespace gui
