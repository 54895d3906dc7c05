// The resource loader's life and its entry points: the registry of item handlers, windows made
// from resource objects, and the windows queued for deletion at the next idle pass.
#pragma once

#include <wx/string.h>

#include "gui/loader/gui_item.h"

class wxWindow;
class wxXmlNode;

namespace gui {

class GuiItemHandler;

// Maps each class name of the handler that nothing claims yet; the registry then owns the
// handler. False for null and for a handler that gets no name, which stays the caller's.
bool RegisterItemHandler(GuiItemHandler* handler);
// Creates and registers the 41 handlers in their fixed order, after installing the control makers
// (`RegisterControlMakers`).
void RegisterItemHandlers();
GuiItemHandler* FindItemHandler(const wxString& className);

// Handlers, then style names, then the resource cache. Once, before any form.
void InitLoader();
// Empties the style tables, deletes every handler once and the cache with its items.
void ShutdownLoader();
bool IsLoaderRunning();
// Counts the loader's starts: items of an earlier run are gone with it.
unsigned GetLoaderRun();

// The item of a child object through the handler of its class (its subclass when it has one);
// null for anything but an `object` element, or without a handler. The caller appends it.
GuiItem* CreateItemFromNode(wxXmlNode* node, GuiItem* parent);

// The window of a resource object, double-buffered with the system background; null when the
// loader is not running, the object cannot be had, or it needs a parent and none is given.
wxWindow* CreateControlFromResource(wxWindow* parent, const wxString& fileName, const wxString& objectName,
                                    OwningForm* form);

// Windows deleted at the start of the next idle pass.
void QueueWindowDeletion(wxWindow* window);
void UnqueueWindowDeletion(wxWindow* window);
void DeletePendingWindows();

}  // namespace gui
