// The hook through which controls show their help text somewhere (a status line, say).
#pragma once

#include <string>

namespace util {

class HelpTextReceiver {
 public:
  virtual ~HelpTextReceiver() = default;
  virtual void DisplayHelpText(const std::wstring& text) = 0;
};

// Installs the receiver (not owned; null removes it) and returns the previous one. The program
// installs none, so help texts go nowhere.
HelpTextReceiver* SetHelpTextReceiver(HelpTextReceiver* receiver);

// Hands the text, from its first character that is not a digit on, to the receiver; a text that
// is empty or all digits hands on the empty text. Nothing happens without a receiver.
void ShowHelpText(const std::wstring& text);

}  // namespace util
