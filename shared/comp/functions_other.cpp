// Templates ("evaluates", "evaluaten"), meta lists ("meta.lookup") and images ("getimage").
#include <string>

#include "comp/expression.h"
#include "comp/standard_function_families.h"
#include "comp/standard_functions.h"
#include "util/meta_list.h"
#include "util/string_helpers.h"
#include "util/toolkit_hooks.h"

namespace comp {

std::wstring TemplateFormula(const std::wstring& text) {
  static const wchar_t* const kSteps[][2] = {
      {L"'", L"''"},           {L"[[", L"<OPEN_BRACE>"}, {L"]]", L"<CLOSE_BRACE>"}, {L"[", L"'+["},
      {L"]", L"]+'"},          {L"<OPEN_BRACE>", L"["},  {L"<CLOSE_BRACE>", L"]"},  {L"\\n", L"\n"},
      {L"<OPEN_EXP>", L"'+"}, {L"<CLOSE_EXP>", L"+'"},
  };
  std::wstring formula = text;
  for (const auto& step : kSteps) util::ReplaceAll(formula, step[0], step[1]);
  return L"'" + formula + L"'";
}

// "evaluates" and "evaluaten" behave the same; the second argument asks for a formula as it is.
util::Variant FunctionEvaluate(const FunctionCall& call) {
  const Data* binding = call.handler.GetData();
  const int row = call.handler.GetRow();
  if (!binding) return util::Variant();
  const std::wstring text = call.Text(0);
  if (text.empty()) return util::Variant(L"");
  const Expression expression(call.Flag(1) ? text : TemplateFormula(text));
  if (!expression.IsParsed()) return util::Variant();
  return expression.Evaluate(binding, row);
}

util::Variant FunctionMetaLookup(const FunctionCall& call) {
  const util::MetaList list(call.Text(0));
  const std::wstring name = call.Text(1);
  const int index = call.Arg(2).ToInt();
  for (int i = 0; i < list.GetEntryCount(); ++i) {
    const util::MetaEntry& entry = list.GetEntry(i);
    if (entry.GetName() != name) continue;
    bool matches = true;
    for (size_t m = 3; m < call.Count() && matches; ++m)
      matches = !(entry.GetValue(static_cast<int>(m - 3)) != call.Arg(m));
    if (matches) return entry.GetValue(index);
  }
  return util::Variant();
}

// The image database is windowing code; a program with windows installs the hook that reaches it.
util::Variant FunctionGetImage(const FunctionCall& call) {
  std::string png;
  if (!util::GetImagePng(call.Text(0), png) || png.empty()) return util::Variant(L"");
  util::Variant blob;
  blob.SetBlob(reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()));
  return blob;
}

}  // namespace comp
