// The makers through which lists and text boxes build the selectors and dialogs above them: the
// loader's start installs them, and so does this program's start for tests without a loader.
#include <gtest/gtest.h>

#include <memory>

#include "comp/data_source_manual.h"
#include "gui/combo/control_makers.h"
#include "gui/combo/calendar_selector.h"
#include "gui/combo/list_selector.h"
#include "gui/list/cell_selectors.h"
#include "gui/list/list_columns.h"
#include "gui/loader/loader.h"

namespace {

class ControlMakers : public ::testing::Environment {
 public:
  void SetUp() override { gui::RegisterControlMakers(); }
};

const ::testing::Environment* const kControlMakers = ::testing::AddGlobalTestEnvironment(new ControlMakers);

TEST(ControlMakersTest, TheLoadersStartInstallsTheCellSelectorMakers) {
  gui::SetCellSelectorMakers({});
  gui::InitLoader();
  const gui::CellSelectorMakers makers = gui::GetCellSelectorMakers();
  gui::ShutdownLoader();
  gui::RegisterControlMakers();
  ASSERT_NE(makers.list, nullptr);
  ASSERT_NE(makers.calendar, nullptr);

  util::DataSourceManual fruits;
  gui::SuperListFieldComboHandler settings;
  settings.source = &fruits;
  settings.key_field = L"key";
  settings.display_field = L"label";
  std::unique_ptr<gui::ComboSelector> list(makers.list(settings));
  const auto* selector = dynamic_cast<gui::SuperListSelector*>(list.get());
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetSource(), &fruits);
  EXPECT_EQ(selector->GetKeyField(), L"key");
  EXPECT_EQ(selector->GetDisplayField(), L"label");
  std::unique_ptr<gui::ComboSelector> calendar(makers.calendar("%Y-%m-%d", 0));
  EXPECT_NE(dynamic_cast<gui::CalendarSelector*>(calendar.get()), nullptr);
}

}  // namespace
