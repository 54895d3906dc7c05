// Formulas over the fields of a row: «iifs([qty] > 0, 'yes', 'no')», «sum([amount])».
// A formula is parsed once, when its text is set, into tokens in postfix order; evaluation then
// runs over the tokens as often as needed, against a binding that gives the names their values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "util/variant.h"

namespace util {
struct DataSourceRowView;
}

namespace comp {

class Expression;

// What a name means in a given row. Row -1 (any negative row) means the binding's current row.
class Data {
 public:
  virtual ~Data() = default;
  // The rows the binding offers (aggregates run over them).
  virtual int GetRowCount() const = 0;
  // Looks the name up for the row. `column` is -1 on entry when not yet resolved; an
  // implementation may store the resolved column there. False when the name is unknown.
  virtual bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const = 0;
  virtual int GetCurrentRow() const = 0;
  // The name's value where the binding keeps it, read in place; null when the binding keeps no
  // such value or the name is unknown (GetValue is then asked). Changes nothing and logs nothing.
  virtual const util::Variant* PeekValue(const std::wstring& /*name*/, int /*row*/) const { return nullptr; }
};

// Named values that the owner fills; names match exactly. One row, which is the current one.
class ParameterData : public Data {
 public:
  int GetRowCount() const override { return 1; }
  bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const override;
  int GetCurrentRow() const override { return 0; }
  const util::Variant* PeekValue(const std::wstring& name, int row) const override;

  ParameterData() = default;
  ParameterData(const ParameterData& other);
  ParameterData& operator=(const ParameterData& other);

  void SetValue(const std::wstring& name, const util::Variant& value);
  std::map<std::wstring, util::Variant>& GetValues() {
    // Changes may now bypass SetValue: from here on lookups go to the map itself.
    listed_ = false;
    return values_;
  }

 private:
  // A name of the map and its value in an open hash table: the map's ordered compares are library
  // calls whose branches follow the names. The first two characters are kept in the entry, so a
  // short name is matched without reading its text.
  struct Entry {
    uint64_t head = 0;
    size_t length = 0;
    const wchar_t* name = nullptr;
    const util::Variant* value = nullptr;  // null: the slot is free
  };
  void ListEntries();
  void AddEntry(const std::wstring& name, const util::Variant& value);
  void PlaceEntry(const Entry& entry);
  const util::Variant* Find(const std::wstring& name) const;
  // Find once changes may have bypassed SetValue.
  const util::Variant* FindInMap(const std::wstring& name) const;

  std::map<std::wstring, util::Variant> values_;
  std::vector<Entry> slots_;  // while listed_, every entry of the map; a power of two long
  size_t listed_count_ = 0;
  bool listed_ = true;
};

enum TokenKind {
  TokenNone = 0,           // unclassified or removed; dropped by the postfix pass
  TokenOpen = 1,           // "("
  TokenClose = 2,          // ")"
  TokenUnary = 3,          // "!" and "@" (unary minus)
  TokenBinary = 4,
  TokenName = 5,           // [name], [^name] or a bare word that is no function
  TokenBracedName = 6,     // {name}: recorded, evaluates to nothing
  TokenLiteral = 7,        // 'text', "text", #date#, numbers
  TokenFunction = 8,
  TokenSubExpression = 9,  // a per-row argument compiled into its own expression
  TokenSeparator = 10,     // ";"
};

// What evaluation does with a token, decided once when it is classified.
enum TokenOperation {
  OpNothing = 0,
  OpNot,               // "!"
  OpNegate,            // "@"
  OpIn,
  OpNotIn,
  OpContains,
  OpBeginsWith,
  OpEndsWith,
  OpAnyWordBeginsWith,
  OpNotEqual,          // binary words beginning with "!"
  OpAnd,               // "&"
  OpOr,                // "|"
  OpMultiply,
  OpAdd,
  OpSubtract,
  OpDivide,
  OpLess,              // "<" exactly
  OpLessEqual,         // other words beginning with "<"
  OpGreater,
  OpGreaterEqual,
  OpEqual,             // "=", "=="
  OpRow,               // the name "dsrow"
};

class Token {
 public:
  Token();
  explicit Token(const std::wstring& text);
  explicit Token(const wchar_t* text);
  Token(const Token& other);
  Token(Token&& other) noexcept;
  Token& operator=(const Token& other);
  Token& operator=(Token&& other) noexcept;
  virtual ~Token();

  // Sets text, kind, precedence and literal value from the text.
  void Classify(const std::wstring& text);

  const std::wstring& GetText() const { return text_; }
  int GetKind() const { return kind_; }
  // Kind 9 compiles the token's text into a new sub-expression.
  void SetKind(int kind);
  int GetPrecedence() const { return precedence_; }
  int GetArgCount() const { return arg_count_; }
  void SetArgCount(int count) { arg_count_ = count; }
  const util::Variant& GetValue() const { return value_; }
  Expression* GetSubExpression() const { return sub_.get(); }
  // Hands the evaluation context to the sub-expression and returns it; null without one.
  Expression* SetContext(const Data* binding, int row, int first, int last) const;

  TokenOperation GetOperation() const { return operation_; }

 private:
  friend class Expression;  // the parser turns the word "contains" into the function
  void MakeFunction();

  std::wstring text_;
  util::Variant value_;
  std::unique_ptr<Expression> sub_;
  int kind_ = TokenNone;
  int precedence_ = 0;
  int arg_count_ = 0;
  TokenOperation operation_ = OpNothing;
};

class Expression {
 public:
  // Name table codes.
  enum { NameField = 0, NameBraced = 1, NameBracedCaret = 2 };
  using NativeEvaluator = std::function<util::Variant(const util::DataSourceRowView&)>;

  Expression();
  explicit Expression(const std::wstring& text);
  Expression(const Expression& other);
  Expression& operator=(const Expression& other);
  virtual ~Expression();

  // Drops one leading "=", stores the text and parses it; an empty text leaves the expression
  // unparsed. Clears any native evaluator.
  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return text_; }
  bool IsParsed() const { return parsed_; }
  const std::vector<Token>& GetTokens() const { return tokens_; }
  const std::map<std::wstring, int>& GetNames() const { return names_; }
  bool HasNativeEvaluator() const { return static_cast<bool>(native_); }
  // Replaces token evaluation by a callable given the row view (set after the text, which
  // clears it).
  void SetNativeEvaluator(NativeEvaluator evaluator) { native_ = std::move(evaluator); }

  // Tokenises the text and prepares the token list, then converts it to postfix.
  void Parse();
  // Replaces the token list (and name table) by the given infix list in postfix order.
  void ToPostfix(std::vector<Token> tokens);

  // The value for the binding (may be null) and row; first and last bound the rows that
  // aggregates cover (-1: not given). Exceptions of the value types pass through.
  util::Variant Evaluate(const Data* binding, int row = -1, int first = -1, int last = -1) const;
  void Evaluate(util::Variant& value, const Data* binding, int row = -1, int first = -1, int last = -1) const;

  // The context a per-row argument is evaluated in, stored by the evaluator before the
  // sub-expression goes to its function.
  void SetContext(const Data* binding, int row, int first, int last);
  const Data* GetBinding() const { return binding_; }
  int GetRow() const { return row_; }
  int GetFirstRow() const { return first_; }
  int GetLastRow() const { return last_; }

 private:
  // A token as the evaluation's pass over Int and Bool values takes it (expression_evaluate.cpp):
  // what to do, and a literal's value or an operator's accepted outcomes, read without the token.
  struct ScalarStep {
    int code;
    int type;     // a literal's type and value
    int raw;
    int accepts;  // the outcomes a comparison or logical operator accepts
    size_t token;  // the index of the first token taken
    size_t name;   // the index of the name's token
  };
  // Makes the steps from the tokens; called whenever the token list is set.
  void PrepareSteps();

  std::wstring text_;
  std::vector<Token> tokens_;
  std::vector<ScalarStep> steps_;  // the tokens that do something, in order
  std::map<std::wstring, int> names_;
  bool parsed_ = false;
  NativeEvaluator native_;
  const Data* binding_ = nullptr;
  int row_ = -1;
  int first_ = -1;
  int last_ = -1;
};

}  // namespace comp
