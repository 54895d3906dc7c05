// The lower layers make the controls and dialogs of the upper ones through makers that this layer
// installs: the list cells' selectors and the text boxes' spell-check dialog.
#pragma once

namespace gui {

// Installs every maker; the loader's start (`RegisterItemHandlers`) runs it. Running it again
// changes nothing.
void RegisterControlMakers();

}  // namespace gui
