// A window that shows the rows of a data source (the list). Forms map a row index of its events
// to the source's stored row through this, without knowing the list itself.
#pragma once

namespace util {
class DataSource;
}

namespace gui {

class DataBound {
 public:
  virtual ~DataBound() = default;
  // The bound source, null when none.
  virtual util::DataSource* GetDataSource() const = 0;
};

}  // namespace gui
