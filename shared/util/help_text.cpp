#include "util/help_text.h"

#include <mutex>

namespace util {

namespace {

struct HelpText {
  std::recursive_mutex lock;  // a receiver may show another text while it shows one
  HelpTextReceiver* receiver = nullptr;
};

HelpText& TheHelpText() {
  static HelpText* help = new HelpText;  // controls may still call in at exit
  return *help;
}

}  // namespace

HelpTextReceiver* SetHelpTextReceiver(HelpTextReceiver* receiver) {
  HelpText& help = TheHelpText();
  std::lock_guard<std::recursive_mutex> guard(help.lock);
  HelpTextReceiver* previous = help.receiver;
  help.receiver = receiver;
  return previous;
}

void ShowHelpText(const std::wstring& text) {
  HelpText& help = TheHelpText();
  std::lock_guard<std::recursive_mutex> guard(help.lock);
  if (!help.receiver) return;
  const size_t start = text.find_first_not_of(L"0123456789");
  help.receiver->DisplayHelpText(start == std::wstring::npos ? std::wstring() : text.substr(start));
}

}  // namespace util
