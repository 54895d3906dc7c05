// Hands a message to the user's mail program, which opens its compose window.
// docs/platform.md ("Mail program") is the contract.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Result codes, as the system's callers know them from Simple MAPI.
constexpr int kMailSuccess = 0;
constexpr int kMailFailure = 2;              // no mail program, or it failed
constexpr int kMailAttachmentNotFound = 11;  // an attachment could not be read

struct MailRecipient {
  int recipientClass = 1;  // 1 to, 2 copy, 3 blind copy
  std::wstring text;       // "'Name' <address>" or the address alone
};

struct MailAttachment {
  std::wstring path;
  std::wstring name;  // the file name the recipient sees
};

struct MailMessage {
  std::wstring subject;
  std::wstring body;
  std::vector<MailRecipient> recipients;
  std::vector<MailAttachment> attachments;
};

// Starts the program in $VOSTREL_MAIL (default xdg-email) and waits for it to hand the
// message over. Attachments are handed over as copies in a folder that is kept.
int SendMail(const MailMessage& message);

}  // namespace platform
