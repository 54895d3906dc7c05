// The functions formulas can call: handlers declare them, one process-wide registry maps their
// names to (handler, id). The parser asks it which words are functions and what they take; the
// evaluator calls through it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace util {
class Variant;
}

namespace comp {

class Data;

// Type codes of results and parameters. Only the parser reads them: a list holding none of
// 6 to 14 fixes the argument count, and 6 makes an argument a per-row sub-expression.
enum FunctionType {
  TypeNumber = 1,
  TypeText = 2,
  TypeDate = 3,
  TypeBool = 4,
  TypeAny = 5,
  TypeRowExpression = 6,
  TypeNumberList = 7,
  TypeTextList = 8,
  TypeDateList = 9,
  TypeOptionalNumber = 11,
  TypeOptionalText = 12,
  TypeOptionalDate = 13,
  TypeOptionalBool = 14,
};

class Function {
 public:
  Function() = default;
  Function(int id, std::wstring name, int resultType, std::vector<int> parameterTypes)
      : id(id), name(std::move(name)), result_type(resultType), parameter_types(std::move(parameterTypes)) {}
  virtual ~Function() = default;

  int id = 0;
  std::wstring name;
  int result_type = 0;
  std::vector<int> parameter_types;
};

class FunctionHandler {
 public:
  FunctionHandler() = default;
  virtual ~FunctionHandler() = default;
  FunctionHandler(const FunctionHandler&) = delete;
  FunctionHandler& operator=(const FunctionHandler&) = delete;

  // Computes function `id` from the arguments (first argument first) into `result`, which is
  // empty on entry. The current binding and row are valid during the call.
  virtual void Call(util::Variant& result, int id, std::vector<util::Variant>& args) = 0;

  // Stores a copy under its id, replacing an earlier function with that id.
  void AddFunction(const Function& function);
  // The function with that id, or a shared empty one.
  const Function& GetFunction(int id) const;
  const std::map<int, Function>& GetFunctions() const { return functions_; }

  const Data* GetData() const { return data_; }
  void SetData(const Data* data) { data_ = data; }
  int GetRow() const { return row_; }
  void SetRow(int row) { row_ = row; }

 private:
  const Data* data_ = nullptr;
  int row_ = -1;
  std::map<int, Function> functions_;
};

// Clears the handler's current binding when it goes out of scope, also when the call throws;
// the row stays as it was.
class FunctionDataSetter {
 public:
  explicit FunctionDataSetter(FunctionHandler* handler) : handler_(handler) {}
  virtual ~FunctionDataSetter() {
    if (handler_) handler_->SetData(nullptr);
  }
  FunctionDataSetter(const FunctionDataSetter&) = delete;
  FunctionDataSetter& operator=(const FunctionDataSetter&) = delete;

 private:
  FunctionHandler* handler_;
};

// Takes ownership of the handler and maps each of its names to it, replacing earlier entries;
// false for none. Whenever no handler is registered yet, a standard handler of the registry's
// own goes in first, so the standard functions are always there.
bool RegisterFunctionHandler(FunctionHandler* handler);
// Deletes every registered handler once and forgets every name.
void ClearFunctionHandlers();
// Names match exactly, case included.
bool IsFunction(const std::wstring& name);
// The handler of the name and its id there; null when the name is not registered.
FunctionHandler* GetFunctionHandler(const std::wstring& name, int* id);
// The declared parameter types; a shared empty list for an unregistered name.
const std::vector<int>& GetFunctionParameterTypes(const std::wstring& name);
// Calls as the evaluator does: the binding and row are set on the handler only when a binding is
// given, and the binding is cleared afterwards. An unregistered name gives the empty text.
util::Variant CallFunction(const std::wstring& name, std::vector<util::Variant>& args, const Data* binding,
                           int row);

}  // namespace comp
