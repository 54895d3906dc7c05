// Amounts of money in English words, as on a cheque.
#pragma once

#include <string>

namespace util {

// 1234.56 gives "one thousand two hundred and thirty four dollars and fifty six cents".
std::wstring DollarText(double amount);
// One digit to its word ("7" gives "seven"); anything else "".
std::wstring UnitWords(const std::wstring& digit);
// Two digits to words ("21" gives "twenty one", "00" gives ""); any other length "".
std::wstring TensWords(const std::wstring& digits);
// Three digits to words ("105" gives "one hundred and five"); any other length "".
std::wstring HundredsWords(const std::wstring& digits);

}  // namespace util
