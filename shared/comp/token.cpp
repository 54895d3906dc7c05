// Classification of formula tokens.
#include <climits>
#include <string>

#include <gmpxx.h>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/string_helpers.h"

namespace comp {

namespace {

struct WordOperator {
  const wchar_t* text;
  TokenOperation operation;
};

// Word operators, matched exactly (case-sensitive); all bind with precedence 3.
const WordOperator kWordOperators[] = {
    {L"in", OpIn},
    {L"not_in", OpNotIn},
    {L"contains", OpContains},
    {L"begins_with", OpBeginsWith},
    {L"ends_with", OpEndsWith},
    {L"anyword_begins_with", OpAnyWordBeginsWith},
};

// Accepts only ASCII digits, unlike iswdigit in some locales. The digits are later narrowed to
// char, which would garble any others.
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Relies on HexDigitValue giving 16 or more for a character that is no hexadecimal digit.
bool IsHexDigit(wchar_t c) { return util::HexDigitValue(c) < 16; }

// The integer a literal without "." stands for. Its exact value decides the type: an Int
// cannot hold values past its range, nor INT_MAX, its null marker, so those become decimals.
util::Variant IntegerLiteral(const std::wstring& text) {
  std::string digits;
  int base = 10;
  size_t i = 0;
  if (text.find(L"0x") != std::wstring::npos) {
    // Read as scanf's "%x" reads it: an optional "0x", then hexadecimal digits.
    base = 16;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) i = 2;
    // Stops at the first other character. "0x1F" starts at position 2, collects "1F" and gives 31.
    for (; i < text.size() && IsHexDigit(text[i]); ++i) digits += static_cast<char>(text[i]);
  } else {
    for (; i < text.size() && IsDigit(text[i]); ++i) digits += static_cast<char>(text[i]);
  }
  // Happens for a bare "0x". The mpz_class constructor throws on an empty string, so this has to
  // come first.
  if (digits.empty()) return util::Variant(0);
  const mpz_class value(digits, base);
  // No sign is ever collected, so the value can't be negative and get_si fits an int. 2147483646
  // stays an Int; 2147483647 goes on to become a decimal.
  if (value < INT_MAX) return util::Variant(static_cast<int>(value.get_si()));
  return util::Variant(util::Decimal(value, 0));
}

// The text between the quote characters with every doubled quote made single. The inside is
// taken first, so «''''» is one apostrophe.
std::wstring QuotedText(const std::wstring& text) {
  // A lone quote character has no inside, and the unsigned size minus 2 would wrap round to a huge
  // length.
  if (text.size() < 2) return L"";
  const std::wstring quote(1, text[0]);
  // Only the kind of quote that opens the text is halved: 'it''s' gives it's, but two apostrophes
  // inside double quotes both stay.
  return util::ReplaceAllCopy(text.substr(1, text.size() - 2), quote + quote, quote);
}

}  // namespace

Token::Token() = default;

Token::Token(const std::wstring& text) { Classify(text); }

// A null pointer counts as empty text and gives a TokenNone.
Token::Token(const wchar_t* text) { Classify(text ? std::wstring(text) : std::wstring()); }

// The subexpression is copied in depth, because SetContext changes it: two tokens must not share
// one context.
Token::Token(const Token& other)
    : text_(other.text_),
      value_(other.value_),
      sub_(other.sub_ ? std::make_unique<Expression>(*other.sub_) : nullptr),
      kind_(other.kind_),
      precedence_(other.precedence_),
      arg_count_(other.arg_count_),
      operation_(other.operation_) {}

Token::Token(Token&& other) noexcept = default;

Token& Token::operator=(const Token& other) {
  if (this != &other) {
    // The copy is made before anything here changes, so a copy that throws leaves this token as it
    // was.
    Token copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Token& Token::operator=(Token&& other) noexcept = default;

Token::~Token() = default;

// Decides by the first character, then tries numbers, word operators, functions and finally names.
// The defaults are set first because most branches set only some of the fields.
void Token::Classify(const std::wstring& text) {
  text_ = text;
  value_.Clear();
  kind_ = TokenNone;
  precedence_ = 0;
  arg_count_ = -1;
  operation_ = OpNothing;
  if (text.empty()) return;

  // Precedences run from 2 for & and | over 3 for comparisons, 4 for + and -, 5 for * and /, and 6
  // for unary operators to 7 for parentheses and functions. In a + b * c the * therefore outranks
  // the +.
  auto binary = [this](int precedence, TokenOperation operation) {
    kind_ = TokenBinary;
    precedence_ = precedence;
    operation_ = operation;
  };
  const wchar_t first = text[0];
  switch (first) {
    case L'!':
      if (text.size() == 1) {
        kind_ = TokenUnary;
        precedence_ = 6;
        operation_ = OpNot;
      } else {
        binary(3, OpNotEqual);
      }
      return;
    case L'"':
    case L'\'':
      kind_ = TokenLiteral;
      value_ = util::Variant(QuotedText(text));
      return;
    case L'#': {
      kind_ = TokenLiteral;
      // The closing # may be missing. The size test keeps a lone # from being taken as its own
      // closing mark.
      const std::wstring inside = text.size() >= 2 && text.back() == L'#' ? text.substr(1, text.size() - 2)
                                                                         : text.substr(1);
      value_ = util::Variant(util::ParseDate(inside, false, false, false));
      return;
    }
    case L'&':
      binary(2, OpAnd);
      return;
    case L'|':
      binary(2, OpOr);
      return;
    case L'*':
      binary(5, OpMultiply);
      return;
    case L'/':
      binary(5, OpDivide);
      return;
    case L'+':
      binary(4, OpAdd);
      return;
    case L'-':
      // Always the binary minus; negation has its own character, '@', below.
      binary(4, OpSubtract);
      return;
    case L'<':
      binary(3, text == L"<" ? OpLess : OpLessEqual);
      return;
    case L'>':
      binary(3, text == L">" ? OpGreater : OpGreaterEqual);
      return;
    case L'=':
      binary(3, OpEqual);
      return;
    case L'(':
      kind_ = TokenOpen;
      precedence_ = 7;
      return;
    case L')':
      kind_ = TokenClose;
      precedence_ = 7;
      return;
    case L'@':
      kind_ = TokenUnary;
      precedence_ = 6;
      operation_ = OpNegate;
      return;
    case L';':
      kind_ = TokenSeparator;
      return;
    case L'{':
      kind_ = TokenBracedName;
      return;
    case L'[': {
      kind_ = TokenName;
      size_t start = 1;
      if (text.size() > 1 && text[1] == L'^') start = 2;
      size_t end = text.size();
      if (end > start && text.back() == L']') --end;
      // The token keeps the bare name, without brackets or a leading ^. For "[^price]" start is 2
      // and end drops from 8 to 7, which leaves the five letters of price.
      text_ = text.substr(start, end - start);
      operation_ = text_ == L"dsrow" ? OpRow : OpNothing;
      return;
    }
    default:
      break;
  }
  if (IsDigit(first)) {
    kind_ = TokenLiteral;
    value_ = text.find(L'.') == std::wstring::npos ? IntegerLiteral(text) : util::Variant(util::Decimal(text));
    return;
  }
  // Comes before the function test because "contains" is also a standard function. Here it becomes
  // the operator; MakeFunction can turn such a token into a function.
  for (const WordOperator& word : kWordOperators) {
    if (text == word.text) {
      binary(3, word.operation);
      return;
    }
  }
  if (IsFunction(text)) {
    kind_ = TokenFunction;
    precedence_ = 7;
    return;
  }
  kind_ = TokenName;
  operation_ = text == L"dsrow" ? OpRow : OpNothing;
}

// Only TokenSubExpression does more than set the kind: it builds an Expression from the current
// text. Precedence and operation stay as Classify left them.
void Token::SetKind(int kind) {
  kind_ = kind;
  if (kind == TokenSubExpression) sub_ = std::make_unique<Expression>(text_);
}

// Clears the operation too, since the token may have been classified as a word operator. The text
// stays, as it is the function's name.
void Token::MakeFunction() {
  kind_ = TokenFunction;
  precedence_ = 7;
  operation_ = OpNothing;
}

// Gives null for a token without a subexpression. The token keeps ownership of the result, and the
// context set here stays in it after the call, although the method is const.
Expression* Token::SetContext(const Data* binding, int row, int first, int last) const {
  if (!sub_) return nullptr;
  sub_->SetContext(binding, row, first, last);
  return sub_.get();
}

}  // namespace comp
