/*
 * Spells out an amount of money in English words. DollarText prints the amount with two decimals,
 * pads the whole part to 15 digits and reads it as five groups of three, from trillions down.
 * HundredsWords words each group through TensWords and UnitWords, and the cents go straight to
 * TensWords. 1234.05 gives "one thousand two hundred and thirty four dollars and five cents".
 */
#include "util/dollar_text.h"

#include <cstdlib>

#include "util/string_helpers.h"

namespace util {

namespace {

const wchar_t* const kUnits[] = {L"zero", L"one", L"two", L"three", L"four", L"five", L"six", L"seven", L"eight", L"nine"};
const wchar_t* const kTeens[] = {L"ten",     L"eleven",  L"twelve",    L"thirteen", L"fourteen",
                                 L"fifteen", L"sixteen", L"seventeen", L"eighteen", L"nineteen"};
// Indexed by the tens digit; the two empty entries keep "twenty" at index 2.
const wchar_t* const kTens[] = {L"", L"", L"twenty", L"thirty", L"forty", L"fifty", L"sixty", L"seventy", L"eighty", L"ninety"};
// Ordered like the groups in DollarText, highest first, each name bringing its own leading space.
const wchar_t* const kGroupNames[] = {L" trillion", L" billion", L" million", L" thousand", L""};

bool IsDigitChar(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring UnitWords(const std::wstring& digit) {
  if (digit.size() != 1 || !IsDigitChar(digit[0])) return L"";
  return kUnits[digit[0] - L'0'];
}

std::wstring TensWords(const std::wstring& digits) {
  if (digits.size() != 2) return L"";
  const wchar_t first = digits[0];
  const wchar_t second = digits[1];
  // 10 to 19 have words of their own, chosen by the second digit: "15" takes kTeens[5].
  if (first == L'1') return IsDigitChar(second) ? kTeens[second - L'0'] : L"";
  std::wstring words;
  if (first >= L'2' && first <= L'9') words = kTens[first - L'0'];
  // A zero is skipped, as UnitWords would say "zero": "20" is "twenty" and "05" is "five".
  if (second != L'0') {
    if (!words.empty()) words += L' ';
    words += UnitWords(std::wstring(1, second));
  }
  return words;
}

std::wstring HundredsWords(const std::wstring& digits) {
  if (digits.size() != 3) return L"";
  std::wstring words;
  if (digits[0] != L'0') words = UnitWords(digits.substr(0, 1)) + L" hundred";
  const std::wstring tens = digits.substr(1);
  if (tens != L"00") {
    if (!words.empty()) words += L" and ";
    words += TensWords(tens);
  }
  return words;
}

std::wstring DollarText(double amount) {
  const std::wstring text = DoubleToString(amount, 2);
  // The text always ends in a point and two digits, except for infinities and NaN.
  const std::wstring whole = text.size() >= 3 ? text.substr(0, text.size() - 3) : L"";
  const std::wstring cents = text.size() >= 2 ? text.substr(text.size() - 2) : text;
  // In 64 bits: the whole part saturates at the int range, and INT_MIN has no int absolute value.
  const long long dollars = std::llabs(static_cast<long long>(StringToInt(whole)));
  const int centCount = StringToInt(cents);

  std::wstring digits = whole;
  if (digits.size() < 15) digits.insert(0, 15 - digits.size(), L'0');
  std::wstring words;
  for (int group = 0; group < 5; ++group) {
    const std::wstring three = digits.substr(group * 3, 3);
    // Skipped whole, or the group name would appear without a number.
    if (three == L"000") continue;
    if (!words.empty()) words += L' ';
    words += HundredsWords(three) + kGroupNames[group];
  }
  // Below one dollar no unit is written, so 0.50 reads "fifty cents".
  if (dollars == 1) words += L" dollar";
  else if (dollars > 1) words += L" dollars";

  if (centCount < 1) {
    words += L" exactly";
  } else {
    if (!words.empty()) words += L" and ";
    words += TensWords(cents) + (centCount == 1 ? L" cent" : L" cents");
  }
  return words;
}

}  // namespace util
