#include "gui/loader/loader.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include "gui/loader/item_handler.h"
#include "gui/loader/loader_cache.h"
#include "gui/loader/style_names.h"

namespace gui {

namespace {

std::map<wxString, GuiItemHandler*>& Registry() {
  static std::map<wxString, GuiItemHandler*> registry;
  return registry;
}

std::unique_ptr<LoaderCache>& Cache() {
  static std::unique_ptr<LoaderCache> cache;
  return cache;
}

struct PendingDeleteSet {
  // Weak references: a queued window destroyed some other way is seen as gone.
  std::map<wxWindow*, wxWeakRef<wxWindow>> windows;
  // Recursive: a window's destructor may queue or unqueue windows while a pass deletes it.
  std::recursive_mutex lock;
  bool deleting = false;
};

unsigned& LoaderRun() {
  static unsigned run = 0;
  return run;
}

// Never destroyed: windows may unqueue themselves from static destructors.
PendingDeleteSet& Pending() {
  static auto* pending = new PendingDeleteSet;
  return *pending;
}

// The roots that are top-level windows of their own; every other root needs a parent.
bool MakesTopLevelWindow(const GuiItem* item) {
  const int kind = item->GetKind();
  return kind == kKindDialog || kind == kKindPopupWindow || kind == kKindWizard;
}

}  // namespace

bool RegisterItemHandler(GuiItemHandler* handler) {
  if (!handler) return false;
  wxArrayString names;
  handler->GetClassNames(names);
  bool mapped = false;
  for (const wxString& name : names) {
    GuiItemHandler*& slot = Registry()[name];
    if (slot) continue;
    slot = handler;
    mapped = true;
  }
  return mapped;
}

GuiItemHandler* FindItemHandler(const wxString& className) {
  const auto found = Registry().find(className);
  return found == Registry().end() ? nullptr : found->second;
}

void InitLoader() {
  RegisterItemHandlers();
  RegisterStyleNames();
  Cache() = std::make_unique<LoaderCache>();
  ++LoaderRun();
}

void ShutdownLoader() {
  ClearStyleNames();
  std::set<GuiItemHandler*> handlers;
  for (const auto& entry : Registry()) {
    if (entry.second) handlers.insert(entry.second);
  }
  Registry().clear();
  for (GuiItemHandler* handler : handlers) delete handler;
  Cache().reset();
}

bool IsLoaderRunning() { return Cache() != nullptr; }

unsigned GetLoaderRun() { return LoaderRun(); }

LoaderCache* GetLoaderCache() { return Cache().get(); }

GuiItem* CreateItemFromNode(wxXmlNode* node, GuiItem* parent) {
  if (!node || node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "object") return nullptr;
  wxString className = node->GetAttribute("subclass");
  if (className.empty()) className = node->GetAttribute("class");
  GuiItemHandler* handler = FindItemHandler(className);
  return handler ? handler->ReadNode(node, parent, wxString()) : nullptr;
}

wxWindow* CreateControlFromResource(wxWindow* parent, const wxString& fileName, const wxString& objectName,
                                    OwningForm* form) {
  LoaderCache* cache = GetLoaderCache();
  if (!cache) return nullptr;
  if (!cache->IsLoaded(fileName)) cache->Load(fileName);
  GuiContainer* item = cache->GetFile(fileName)->GetItem(objectName);
  if (!item || (!parent && !MakesTopLevelWindow(item))) return nullptr;
  if (parent) parent->Freeze();
  CustomControlFactory factory = form ? &OwningForm::CreateCustomControl : nullptr;
  auto* window = dynamic_cast<wxWindow*>(item->CreateWindow(parent, nullptr, nullptr, form, factory));
  if (window) {
    window->SetDoubleBuffered(true);
    window->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  }
  if (parent) parent->Thaw();
  return window;
}

void QueueWindowDeletion(wxWindow* window) {
  if (!window) return;
  PendingDeleteSet& pending = Pending();
  std::lock_guard<std::recursive_mutex> guard(pending.lock);
  pending.windows[window] = window;
}

void UnqueueWindowDeletion(wxWindow* window) {
  PendingDeleteSet& pending = Pending();
  std::lock_guard<std::recursive_mutex> guard(pending.lock);
  // A running pass has taken its windows out of the set already; what the set holds now was
  // queued during the pass and may still be withdrawn.
  pending.windows.erase(window);
}

void DeletePendingWindows() {
  PendingDeleteSet& pending = Pending();
  std::lock_guard<std::recursive_mutex> guard(pending.lock);
  // A destructor that runs an idle pass of its own must not start a second one under this one.
  if (pending.deleting) return;
  pending.deleting = true;
  // The pass deletes the windows queued before it began; a destructor that unqueues one of them
  // does not save it, and a window queued meanwhile waits for the next pass.
  std::vector<wxWeakRef<wxWindow>> batch;
  batch.reserve(pending.windows.size());
  for (auto& entry : pending.windows) batch.push_back(entry.second);
  pending.windows.clear();
  for (wxWeakRef<wxWindow>& window : batch) {
    // Gone already: destroyed with a parent deleted earlier in the pass, or by a destructor.
    if (window) delete window.get();
  }
  pending.deleting = false;
}

}  // namespace gui
