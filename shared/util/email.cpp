/*
 * Splits typed addresses, builds messages and hands them to the mail program, directly or from a
 * background thread. Queue appends under the lock and releases the semaphore; Run wakes on it, or
 * on a timeout, and empties the queue through a driver. A queued message has one owner at a time,
 * the queue or the sending loop, and destroying it deletes its attachment files.
 */
#include "util/email.h"

#include <chrono>
#include <filesystem>

#include "platform/mail.h"
#include "platform/platform.h"
#include "util/string_helpers.h"

namespace util {

namespace {

bool HasAt(const std::wstring& address) { return address.find(L'@') != std::wstring::npos; }

}  // namespace

void ParseEmailAddress(const std::wstring& text, std::wstring* name, std::wstring* address) {
  name->clear();
  *address = Trim(text);
  // The whole trimmed text already stands as the address, so each early return keeps it with an
  // empty name. "Desk <a>" gives "Desk" and "a"; "Desk <>" stays whole.
  const auto open = text.find(L'<');
  if (open == std::wstring::npos || open + 1 >= text.size()) return;
  const auto close = text.find(L'>', open + 1);
  if (close == std::wstring::npos || close == open + 1) return;
  *name = Trim(text.substr(0, open));
  *address = Trim(text.substr(open + 1, close - open - 1));
}

Email::Email(const std::wstring& subject, const std::wstring& text, const EmailRecipient& recipient)
    : subject_(subject), text_(text) {
  AddRecipient(recipient);
}

Email::~Email() {
  // Files already gone are no concern here.
  for (const auto& attachment : attachments_) {
    std::error_code ec;
    std::filesystem::remove(platform::ToUtf8(attachment.path), ec);
  }
}

bool Email::AddRecipient(const EmailRecipient& recipient) {
  if (!HasAt(recipient.Address())) return false;
  recipients_.push_back(recipient);
  return true;
}

bool Email::AddAttachment(const std::wstring& path, const std::wstring& name) {
  if (path.empty()) return false;
  attachments_.push_back({path, name});
  return true;
}

bool MapiDriver::Send(Email* email) {
  if (!email) return false;
  platform::MailMessage message;
  message.subject = email->Subject();
  message.body = email->Text();
  for (const auto& recipient : email->Recipients()) {
    // The name and address go together as one text, for the mail program to resolve.
    std::wstring text = recipient.Address();
    if (!recipient.Name().empty()) text = L"'" + recipient.Name() + L"' <" + recipient.Address() + L">";
    message.recipients.push_back({recipient.Class() < 4 ? recipient.Class() : 1, text});
  }
  for (const auto& attachment : email->Attachments()) message.attachments.push_back({attachment.path, attachment.name});

  const int code = platform::SendMail(message);
  constexpr int kUserAbort = 1;
  // A compose window the user cancelled counts as sent; otherwise EmailSender would requeue the
  // message and offer it again.
  return code == platform::kMailSuccess || code == kUserAbort ||
         (code == platform::kMailFailure && !email->Recipients().empty());
}

EmailSender::EmailSender(std::unique_ptr<EmailDriver> userDriver, std::unique_ptr<EmailDriver> systemDriver)
    : userDriver_(std::move(userDriver)), systemDriver_(std::move(systemDriver)) {}

EmailSender::~EmailSender() { Stop(); }

void EmailSender::Start() {
  if (thread_.joinable()) return;
  // Cleared before the thread exists, or a restart after Stop would make Run end at once.
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void EmailSender::Stop() {
  if (!thread_.joinable()) return;
  // Set before the release, so that the woken thread sees it and ends instead of waiting again.
  stopping_ = true;
  wake_.release();
  thread_.join();
}

void EmailSender::Queue(std::unique_ptr<Email> email) {
  if (!email) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(std::move(email));
  }
  wake_.release();
}

void EmailSender::Run() {
  while (!stopping_) {
    SendQueued();
    (void)wake_.try_acquire_for(std::chrono::seconds(15));
  }
}

void EmailSender::SendQueued() {
  while (!stopping_) {
    std::unique_ptr<Email> email;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (queue_.empty()) return;
      email = std::move(queue_.front());
      queue_.pop_front();
    }
    EmailDriver* driver = email->UserMessage() || !systemDriver_ ? userDriver_.get() : systemDriver_.get();
    // The driver runs outside the lock, so Queue need not wait for a slow send. After a failure,
    // or without a driver, the message returns to the head and the pass ends, which keeps the
    // order and avoids a busy loop.
    if (driver && driver->Send(email.get())) continue;
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_front(std::move(email));
    return;
  }
}

}  // namespace util
