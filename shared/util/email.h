// E-mail handed to the user's mail program, and a background sender for queued messages.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace util {

// Splits "Name <address>" into its trimmed parts; anything else is all address.
void ParseEmailAddress(const std::wstring& text, std::wstring* name, std::wstring* address);

class EmailRecipient {
 public:
  EmailRecipient() = default;
  explicit EmailRecipient(const std::wstring& text) { ParseEmailAddress(text, &name_, &address_); }
  EmailRecipient(const std::wstring& address, const std::wstring& name, int recipientClass = 1)
      : address_(address), name_(name), class_(recipientClass) {}

  const std::wstring& Address() const { return address_; }
  const std::wstring& Name() const { return name_; }
  // 1 to, 2 copy, 3 blind copy.
  int Class() const { return class_; }

 private:
  std::wstring address_;
  std::wstring name_;
  int class_ = 1;
};

struct EmailAttachment {
  std::wstring path;
  std::wstring name;  // shown to the recipient
};

// A message for the mail program. The attachment files belong to the message: they are
// deleted when it is destroyed.
class Email {
 public:
  // The recipient is added only when its address holds an "@".
  Email(const std::wstring& subject, const std::wstring& text, const EmailRecipient& recipient);
  virtual ~Email();
  Email(const Email&) = delete;
  Email& operator=(const Email&) = delete;

  bool AddRecipient(const EmailRecipient& recipient);
  bool AddAttachment(const std::wstring& path, const std::wstring& name);

  // 1 marks a message written for the user, 0 a system message.
  int UserMessage() const { return userMessage_; }
  void SetUserMessage(int userMessage) { userMessage_ = userMessage; }
  const std::wstring& Subject() const { return subject_; }
  const std::wstring& Text() const { return text_; }
  const std::vector<EmailRecipient>& Recipients() const { return recipients_; }
  const std::vector<EmailAttachment>& Attachments() const { return attachments_; }

 private:
  int userMessage_ = 1;
  std::wstring subject_;
  std::wstring text_;
  std::vector<EmailRecipient> recipients_;
  std::vector<EmailAttachment> attachments_;
};

class EmailDriver {
 public:
  virtual ~EmailDriver() = default;
  virtual bool Send(Email* email) = 0;
};

// Opens the mail program's compose window with the message filled in. True when the
// message was handed over, and also when no mail program could take it but the message
// has a recipient (the user can still write to them).
class MapiDriver : public EmailDriver {
 public:
  bool Send(Email* email) override;
};

// Sends queued messages in order on a thread of its own: user messages through the user
// driver, the others through the system driver (the user driver when there is none).
// A message that fails goes back to the head of the queue and is tried on the next pass;
// passes come when a message is queued, or at least every 15 seconds.
class EmailSender {
 public:
  EmailSender(std::unique_ptr<EmailDriver> userDriver, std::unique_ptr<EmailDriver> systemDriver = nullptr);
  // Stops the thread; messages still queued are destroyed unsent.
  ~EmailSender();
  EmailSender(const EmailSender&) = delete;
  EmailSender& operator=(const EmailSender&) = delete;

  void Start();
  void Stop();
  // Takes the message; it is destroyed once sent.
  void Queue(std::unique_ptr<Email> email);

 private:
  void Run();
  void SendQueued();

  std::unique_ptr<EmailDriver> userDriver_;
  std::unique_ptr<EmailDriver> systemDriver_;
  std::mutex lock_;
  std::deque<std::unique_ptr<Email>> queue_;
  std::counting_semaphore<> wake_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace util
