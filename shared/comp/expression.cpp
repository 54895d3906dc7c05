// Formula text into postfix tokens: a tokeniser run, the rewriting of commas, parentheses and
// unary minus, the argument counts with per-row arguments compiled, then a right-to-left
// conversion to postfix (so operators of equal precedence group from the right).
#include "comp/expression.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "comp/function_registry.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/tokeniser.h"

namespace comp {

namespace {

// The tokeniser's delimiters for formulas, plus "@": a text beginning with one ends the token
// before it.
const wchar_t* const kDelimiters[] = {L"==", L"!=", L"<=", L">=", L"&&", L"||", L"=", L"!", L"<", L">", L"(", L")",
                                      L"*",  L"/",  L"+",  L"-",  L",",  L"@",  L" ", L"\t", L"\n"};

bool StartsWithDelimiter(const std::wstring& text) {
  return std::any_of(std::begin(kDelimiters), std::end(kDelimiters),
                     [&](const wchar_t* d) { return text.rfind(d, 0) == 0; });
}

bool IsDelimiter(const std::wstring& text) {
  return std::any_of(std::begin(kDelimiters), std::end(kDelimiters), [&](const wchar_t* d) { return text == d; });
}

// The closing character of a quoted run, or 0 when the text is no complete quoted run.
wchar_t ClosingQuote(const std::wstring& text) {
  if (text.size() < 2) return 0;
  wchar_t close = 0;
  switch (text[0]) {
    case L'\'':
    case L'"':
    case L'#':
      close = text[0];
      break;
    case L'[':
      close = L']';
      break;
    default:
      return 0;
  }
  return text.back() == close ? close : 0;
}

// Whether the tokeniser would run the two pieces together into one token when written side by side.
bool WouldFuse(const std::wstring& before, const std::wstring& after) {
  if (after.empty()) return false;
  if (const wchar_t close = ClosingQuote(before)) return after[0] == close;  // a doubled quote
  if (IsDelimiter(before)) {
    // "<" and "=" side by side would read as "<=".
    const std::wstring both = before + after;
    return std::any_of(std::begin(kDelimiters), std::end(kDelimiters), [&](const wchar_t* d) {
      return std::wcslen(d) > before.size() && both.rfind(d, 0) == 0;
    });
  }
  return !StartsWithDelimiter(after);
}

// The text of a per-row argument, its tokens from its opening to its closing parenthesis. The
// doubled parentheses and the commas of the rewriting pass are undone on the parentheses alone,
// never inside literals or names, and a space keeps apart pieces that would run together.
std::wstring JoinArgument(const std::vector<Token>& tokens, size_t begin, size_t end) {
  constexpr wchar_t kPiece = 0xFFFF;  // stands for one piece while the parentheses are rewritten
  std::vector<std::wstring> pieces;
  std::wstring skeleton;
  for (size_t i = begin; i <= end; ++i) {
    const Token& token = tokens[i];
    switch (token.GetKind()) {
      case TokenNone:
        break;
      case TokenOpen:
        skeleton += L'(';
        break;
      case TokenClose:
        skeleton += L')';
        break;
      case TokenName:
        pieces.push_back(L"[" + token.GetText() + L"]");
        skeleton += kPiece;
        break;
      default:
        pieces.push_back(token.GetText());
        skeleton += kPiece;
        break;
    }
  }
  util::ReplaceAll(skeleton, L")(", L",");
  util::ReplaceAll(skeleton, L"((", L"(");
  util::ReplaceAll(skeleton, L"))", L")");

  std::wstring joined;
  size_t next = 0;
  bool afterPiece = false;
  for (wchar_t c : skeleton) {
    if (c != kPiece) {
      joined += c;
      afterPiece = false;
      continue;
    }
    const std::wstring& piece = pieces[next++];
    if (afterPiece && WouldFuse(pieces[next - 2], piece)) joined += L' ';
    joined += piece;
    afterPiece = true;
  }
  return joined;
}

// Where no left operand can stand, the word "contains" is the function of that name.
bool TakesNoLeftOperand(const Token* previous) {
  if (!previous) return true;
  switch (previous->GetKind()) {
    case TokenOpen:
    case TokenUnary:
    case TokenBinary:
    case TokenSeparator:
      return true;
    default:
      return false;
  }
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool HasVariableParameters(const std::vector<int>& types) {
  return std::any_of(types.begin(), types.end(), [](int t) { return t >= TypeRowExpression && t <= TypeOptionalBool; });
}

// Replaces an argument's tokens by one token whose sub-expression is the argument's text.
void CompileArgument(std::vector<Token>& tokens, size_t begin, size_t end) {
  const std::wstring text = JoinArgument(tokens, begin, end);
  for (size_t i = begin; i <= end; ++i) tokens[i].SetKind(TokenNone);
  tokens[begin] = Token(text);
  tokens[begin].SetKind(TokenSubExpression);
}

// Counts the arguments written after the function (or list operator) at `at`, compiling those
// whose parameter type is a per-row expression. Without a parenthesised list there are none.
int CountArguments(std::vector<Token>& tokens, size_t at, const std::vector<int>& types) {
  if (at + 1 >= tokens.size() || tokens[at + 1].GetKind() != TokenOpen) return 0;
  int depth = 0;
  int count = 0;
  bool content = false;
  size_t start = 0;
  for (size_t i = at + 2; i < tokens.size(); ++i) {
    switch (tokens[i].GetKind()) {
      case TokenNone:  // already folded into a per-row argument
        break;
      case TokenOpen:
        if (depth++ == 0) {
          start = i;
          content = false;
        }
        break;
      case TokenClose:
        if (--depth < 0) return count;
        if (depth == 0 && content) {
          ++count;
          if (static_cast<size_t>(count) <= types.size() && types[count - 1] == TypeRowExpression)
            CompileArgument(tokens, start, i);
        }
        break;
      default:
        content = true;
        break;
    }
  }
  return count;
}

}  // namespace

ParameterData::ParameterData(const ParameterData& other) : Data(other), values_(other.values_) { ListEntries(); }

ParameterData& ParameterData::operator=(const ParameterData& other) {
  if (this != &other) {
    values_ = other.values_;
    ListEntries();
  }
  return *this;
}

namespace {

uint64_t NameHead(const wchar_t* name, size_t length) {
  const uint64_t first = length > 0 ? static_cast<uint32_t>(name[0]) : 0;
  const uint64_t second = length > 1 ? static_cast<uint32_t>(name[1]) : 0;
  return first | second << 32;
}

size_t NameHash(uint64_t head, const wchar_t* name, size_t length) {
  const uint64_t last = length > 2 ? static_cast<uint32_t>(name[length - 1]) : 0;
  uint64_t hash = (head ^ (last << 16) ^ length) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(hash ^ (hash >> 29));
}

}  // namespace

void ParameterData::ListEntries() {
  slots_.clear();
  listed_count_ = 0;
  listed_ = true;
  for (const auto& [name, value] : values_) AddEntry(name, value);
}

void ParameterData::PlaceEntry(const Entry& entry) {
  const size_t mask = slots_.size() - 1;
  size_t at = NameHash(entry.head, entry.name, entry.length) & mask;
  while (slots_[at].value) at = (at + 1) & mask;
  slots_[at] = entry;
}

void ParameterData::AddEntry(const std::wstring& name, const util::Variant& value) {
  // At most half full, so a probe soon meets a free slot.
  if (2 * (listed_count_ + 1) > slots_.size()) {
    size_t size = 8;
    while (size < 4 * (listed_count_ + 1)) size *= 2;
    std::vector<Entry> old(size);
    old.swap(slots_);
    for (const Entry& entry : old)
      if (entry.value) PlaceEntry(entry);
  }
  PlaceEntry({NameHead(name.c_str(), name.size()), name.size(), name.c_str(), &value});
  ++listed_count_;
}

void ParameterData::SetValue(const std::wstring& name, const util::Variant& value) {
  const auto [it, added] = values_.insert_or_assign(name, value);
  if (added && listed_) AddEntry(it->first, it->second);
}

const util::Variant* ParameterData::FindInMap(const std::wstring& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

inline const util::Variant* ParameterData::Find(const std::wstring& name) const {
  if (!listed_) return FindInMap(name);
  if (slots_.empty()) return nullptr;
  const size_t length = name.size();
  const wchar_t* text = name.data();
  const uint64_t head = NameHead(text, length);
  const size_t mask = slots_.size() - 1;
  for (size_t at = NameHash(head, text, length) & mask; slots_[at].value; at = (at + 1) & mask) {
    const Entry& entry = slots_[at];
    if (entry.head != head || entry.length != length) continue;
    size_t i = 2;
    while (i < length && entry.name[i] == text[i]) ++i;
    if (i >= length) return entry.value;
  }
  return nullptr;
}

const util::Variant* ParameterData::PeekValue(const std::wstring& name, int /*row*/) const { return Find(name); }

bool ParameterData::GetValue(const std::wstring& name, int& /*column*/, int /*row*/, util::Variant& value) const {
  const util::Variant* found = Find(name);
  if (!found) return false;
  value = *found;
  return true;
}

Expression::Expression() = default;

Expression::Expression(const std::wstring& text) { SetText(text); }

Expression::Expression(const Expression& other) = default;

Expression& Expression::operator=(const Expression& other) = default;

Expression::~Expression() = default;

void Expression::SetText(const std::wstring& text) {
  native_ = nullptr;
  text_ = !text.empty() && text[0] == L'=' ? text.substr(1) : text;
  tokens_.clear();
  steps_.clear();
  names_.clear();
  parsed_ = !text_.empty();
  if (parsed_) Parse();
}

void Expression::SetContext(const Data* binding, int row, int first, int last) {
  binding_ = binding;
  row_ = row;
  first_ = first;
  last_ = last;
}

void Expression::Parse() {
  util::StringTokeniser tokeniser(text_, 1, 2, true);
  tokeniser.AddDelimiter(L"@", true);
  tokeniser.AddQuoteChar(L'#', L'#');
  tokeniser.AddQuoteChar(L'[', L']');

  std::vector<Token> tokens;
  while (tokeniser.HasMoreTokens()) {
    const std::wstring text = tokeniser.NextToken();
    if (text.empty() || IsBlank(text[0])) continue;
    if (text == L",") {
      // Each argument stands in its own parentheses: the comma binds weaker than any operator.
      tokens.emplace_back(L")");
      tokens.emplace_back(L"(");
      continue;
    }
    tokens.emplace_back(text);
    const Token* previous = tokens.size() > 1 ? &tokens[tokens.size() - 2] : nullptr;
    Token& token = tokens.back();
    if (text == L"-" && (!previous || previous->GetKind() == TokenBinary || previous->GetKind() == TokenOpen)) {
      token.Classify(L"@");
    } else if (token.GetOperation() == OpContains && TakesNoLeftOperand(previous) && IsFunction(text)) {
      token.MakeFunction();
    } else if (token.GetKind() == TokenOpen) {
      tokens.emplace_back(L"(");
    } else if (token.GetKind() == TokenClose) {
      tokens.emplace_back(L")");
    }
  }

  for (size_t i = 0; i < tokens.size(); ++i) {
    const bool list = tokens[i].GetOperation() == OpIn || tokens[i].GetOperation() == OpNotIn;
    if (tokens[i].GetKind() != TokenFunction && !list) continue;
    static const std::vector<int> kNoTypes;
    const std::vector<int>& types = list ? kNoTypes : GetFunctionParameterTypes(tokens[i].GetText());
    if (!list && !HasVariableParameters(types))
      tokens[i].SetArgCount(static_cast<int>(types.size()));
    else
      tokens[i].SetArgCount(CountArguments(tokens, i, types));
  }
  ToPostfix(std::move(tokens));
}

void Expression::ToPostfix(std::vector<Token> tokens) {
  std::vector<Token> output;
  output.reserve(tokens.size());
  std::vector<Token> stack;
  std::map<std::wstring, int> names;
  auto missingBrace = [this] { util::DebugOutput(L"Error: \"" + text_ + L"\" - missing closing brace"); };

  for (size_t n = tokens.size(); n-- > 0;) {
    Token& token = tokens[n];
    switch (token.GetKind()) {
      case TokenClose:
        stack.emplace_back(L"(");  // marker
        break;
      case TokenOpen: {
        if (stack.empty()) {
          missingBrace();
          break;
        }
        bool marker = false;
        while (!stack.empty() && !marker) {
          marker = stack.back().GetKind() == TokenOpen;
          if (!marker) output.push_back(std::move(stack.back()));
          stack.pop_back();
        }
        if (!marker) {
          missingBrace();
          output.clear();
        }
        break;
      }
      case TokenName:
        names[token.GetText()] = NameField;
        output.push_back(std::move(token));
        break;
      case TokenBracedName: {
        const std::wstring& text = token.GetText();
        const bool caret = text.size() > 1 && text[1] == L'^';
        const size_t start = caret ? 2 : 1;
        const size_t end = text.size() > start && text.back() == L'}' ? text.size() - 1 : text.size();
        names[text.substr(start, end - start)] = caret ? NameBracedCaret : NameBraced;
        output.push_back(std::move(token));
        break;
      }
      case TokenLiteral:
      case TokenSubExpression:
        output.push_back(std::move(token));
        break;
      case TokenUnary:
      case TokenBinary:
      case TokenFunction: {
        const int precedence = token.GetPrecedence();
        while (!stack.empty() && stack.back().GetKind() != TokenOpen) {
          const int top = stack.back().GetPrecedence();
          if (top < precedence || (top == precedence && precedence == 6)) break;
          output.push_back(std::move(stack.back()));
          stack.pop_back();
        }
        stack.push_back(std::move(token));
        break;
      }
      default:  // removed tokens and ";"
        break;
    }
  }
  while (!stack.empty()) {
    output.push_back(std::move(stack.back()));
    stack.pop_back();
  }
  tokens_ = std::move(output);
  names_ = std::move(names);
  PrepareSteps();
}

}  // namespace comp
