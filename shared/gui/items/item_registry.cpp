// The loader's handlers, in their fixed order: the first handler to claim a class name keeps it.
#include <iterator>
#include <memory>

#include "gui/combo/control_makers.h"
#include "gui/items/bitmap_button_item.h"
#include "gui/items/box_sizer_item.h"
#include "gui/items/button_item.h"
#include "gui/items/check_box_item.h"
#include "gui/items/check_list_item.h"
#include "gui/items/choice_item.h"
#include "gui/items/combo_box_item.h"
#include "gui/items/control_lib_item.h"
#include "gui/items/date_range_item.h"
#include "gui/items/date_time_item.h"
#include "gui/items/diary_item.h"
#include "gui/items/dialog_item.h"
#include "gui/items/grid_sizer_item.h"
#include "gui/items/html_window_item.h"
#include "gui/items/list_ctrl_item.h"
#include "gui/items/notebook_item.h"
#include "gui/items/panel_item.h"
#include "gui/items/picker_item.h"
#include "gui/items/radio_button_item.h"
#include "gui/items/rich_text_item.h"
#include "gui/items/sash_item.h"
#include "gui/items/scrolled_item.h"
#include "gui/items/selector_item.h"
#include "gui/items/sizer_item.h"
#include "gui/items/static_bitmap_item.h"
#include "gui/items/static_box_item.h"
#include "gui/items/static_line_item.h"
#include "gui/items/static_text_item.h"
#include "gui/items/sub_panel_item.h"
#include "gui/items/super_combo_item.h"
#include "gui/items/super_list_item.h"
#include "gui/items/text_box_item.h"
#include "gui/items/toggle_button_item.h"
#include "gui/items/tree_ctrl_item.h"
#include "gui/items/unknown_item.h"
#include "gui/items/web_browse_item.h"
#include "gui/items/wizard_item.h"
#include "gui/loader/loader.h"

namespace gui {

namespace {

// Gives the handler classes one plain function signature, so a single table of function pointers
// can hold them; a class needs a default constructor and GuiItemHandler as a base.
template <class Handler>
GuiItemHandler* Make() {
  // The caller owns the result until the registry accepts it.
  return new Handler;
}

// Each handler is made right before it is registered: constructors add their style names.
GuiItemHandler* (*const kHandlers[])() = {
    Make<GuiContainerPanelHandler>,          Make<GuiContainerSubPanelHandler>,
    Make<GuiContainerScrolledHandler>,       Make<GuiContainerDialogHandler>,
    Make<GuiContainerSashHandler>,           Make<GuiContainerWizardHandler>,
    Make<GuiContainerWizardPageHandler>,     Make<GuiControlUnknownHandler>,
    Make<GuiControlHTMLWindowHandler>,       Make<GuiControlWebBrowseHandler>,
    Make<GuiControlButtonHandler>,           Make<GuiControlBitmapButtonHandler>,
    Make<GuiControlTextBoxHandler>,          Make<GuiControlCheckBoxHandler>,
    Make<GuiControlPickerHandler>,           Make<GuiControlStaticTextHandler>,
    Make<GuiControlStaticLineHandler>,       Make<GuiControlStaticBoxHandler>,
    Make<GuiControlStaticBitmapHandler>,     Make<GuiControlRadioButtonHandler>,
    Make<GuiControlToggleButtonHandler>,     Make<GuiControlChoiceHandler>,
    Make<GuiControlComboBoxHandler>,         Make<GuiControlSuperComboHandler>,
    Make<GuiControlSuperListHandler>,        Make<GuiControlListCtrlHandler>,
    Make<GuiControlCheckListHandler>,        Make<GuiControlNotebookHandler>,
    Make<GuiControlNotebookPageHandler>,     Make<GuiControlDateRangeHandler>,
    Make<GuiControlDateTimeHandler>,         Make<GuiControlTreeCtrlHandler>,
    Make<GuiControlSelectorHandler>,         Make<GuiControlRichTextHandler>,
    Make<GuiControlRichTextToolbarHandler>,  Make<GuiControlDiaryHandler>,
    Make<GuiSizerObjHandler>,                Make<GuiSizerObjSpacerHandler>,
    Make<GuiSizerBoxSizerHandler>,           Make<GuiSizerGridSizerHandler>,
    Make<GuiControlControlLibHandler>,
};
// A handler added to or dropped from the table stops the build until this count is changed too: 20
// rows of two and a last single one make 41.
static_assert(std::size(kHandlers) == 41);

}  // namespace

// Fills the loader's registry in three steps: control makers, then handlers, then one extra style
// name. Each handler is offered to the registry before the next is constructed, so moving a row in
// the table also moves the point at which its constructor adds style names.
void RegisterItemHandlers() {
  // Lists and text boxes that the handlers build make their selectors and dialogs through these.
  RegisterControlMakers();
  for (auto make : kHandlers) {
    // Holds the new handler until the registry has answered. If it is taken, release() leaves it
    // alive for the registry; if it is refused, it is deleted at the end of this pass. Without the
    // release, the registry would be left with a dangling pointer.
    std::unique_ptr<GuiItemHandler> handler(make());
    if (RegisterItemHandler(handler.get())) handler.release();
  }
  // One StyleName object and not an array, hence the address and the count of 1. It comes after
  // the loop, so this name follows those added by the constructors.
  AddStyleNames(&kDateTimeAutoPm, 1);
}

}  // namespace gui
