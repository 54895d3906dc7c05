/*
 * Keeps one process-wide table from function names to a handler and the id that handler uses.
 * Registration copies the names a handler declares at that moment into the table, and lookups and
 * calls then go through the table alone. The registry owns the handlers, so clearing it ends the
 * life of pointers handed out earlier.
 */
#include "comp/function_registry.h"

#include <set>
#include <utility>

#include "comp/standard_functions.h"
#include "util/variant.h"

namespace comp {

namespace {

struct Registry {
  std::set<FunctionHandler*> handlers;  // owned
  std::map<std::wstring, std::pair<int, FunctionHandler*>> names;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // may be read by other statics' destructors
  return *registry;
}

// A name already in the table moves to the new handler, while the earlier handler stays owned.
// Functions added to a handler later are not found by name.
void AddHandler(Registry& registry, FunctionHandler* handler) {
  registry.handlers.insert(handler);
  for (const auto& [id, function] : handler->GetFunctions()) registry.names[function.name] = {id, handler};
}

const std::pair<int, FunctionHandler*>* Find(const std::wstring& name) {
  const Registry& registry = TheRegistry();
  auto it = registry.names.find(name);
  if (it == registry.names.end() || !it->second.second) return nullptr;
  return &it->second;
}

}  // namespace

void FunctionHandler::AddFunction(const Function& function) { functions_[function.id] = function; }

const Function& FunctionHandler::GetFunction(int id) const {
  static const Function* none = new Function;
  auto it = functions_.find(id);
  return it == functions_.end() ? *none : it->second;
}

bool RegisterFunctionHandler(FunctionHandler* handler) {
  if (!handler) return false;
  Registry& registry = TheRegistry();
  // Goes in before the caller's handler, so that a function there with a standard name wins.
  if (registry.handlers.empty()) AddHandler(registry, new StandardFunctionHandler);
  AddHandler(registry, handler);
  return true;
}

void ClearFunctionHandlers() {
  Registry& registry = TheRegistry();
  std::set<FunctionHandler*> handlers;
  // Emptied before the deletions, so a handler's destructor that looks up a name finds none
  // instead of a deleted handler.
  handlers.swap(registry.handlers);
  registry.names.clear();
  for (FunctionHandler* handler : handlers) delete handler;
}

bool IsFunction(const std::wstring& name) { return Find(name) != nullptr; }

FunctionHandler* GetFunctionHandler(const std::wstring& name, int* id) {
  const auto* entry = Find(name);
  if (!entry) return nullptr;
  if (id) *id = entry->first;
  return entry->second;
}

const std::vector<int>& GetFunctionParameterTypes(const std::wstring& name) {
  static const std::vector<int>* none = new std::vector<int>;
  const auto* entry = Find(name);
  if (!entry) return *none;
  return entry->second->GetFunction(entry->first).parameter_types;
}

util::Variant CallFunction(const std::wstring& name, std::vector<util::Variant>& args, const Data* binding,
                           int row) {
  int id = 0;
  FunctionHandler* handler = GetFunctionHandler(name, &id);
  if (!handler) return util::Variant(L"");
  util::Variant result;
  // Set up before the binding, so that it is cleared on every way out.
  FunctionDataSetter clear(handler);
  if (binding) {
    handler->SetData(binding);
    handler->SetRow(row);
  }
  handler->Call(result, id, args);
  return result;
}

}  // namespace comp
