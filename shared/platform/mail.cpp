#include "platform/mail.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

// The name the copy gets: the display name without any folder part, so a name such as
// "../x" cannot place the copy outside its folder.
fs::path CopyName(const MailAttachment& attachment) {
  std::string name = ToUtf8(attachment.name);
  const auto slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty() || name == "." || name == "..") name = fs::path(ToUtf8(attachment.path)).filename().string();
  if (name.empty() || name == "." || name == "..") name = "attachment";
  return name;
}

// The mail program may read the files after it has returned, and the sender deletes its
// own files with the message, so the program gets copies in a folder of their own that is
// never removed once handed over. Each file sits in a numbered subfolder so that two
// attachments may carry the same name.
int CopyAttachments(const MailMessage& message, fs::path* folder, std::vector<std::string>* copies) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostrel-mail-XXXXXX";
  if (!::mkdtemp(pattern.data())) return kMailFailure;
  *folder = pattern;
  for (size_t i = 0; i < message.attachments.size(); ++i) {
    const auto& attachment = message.attachments[i];
    const fs::path dir = *folder / std::to_string(i + 1);
    const fs::path copy = dir / CopyName(attachment);
    std::error_code ec;
    fs::create_directory(dir, ec);
    if (ec || !fs::is_regular_file(ToUtf8(attachment.path), ec) ||
        !fs::copy_file(ToUtf8(attachment.path), copy, ec))
      return kMailAttachmentNotFound;
    copies->push_back(copy.string());
  }
  return kMailSuccess;
}

// Runs the program with the arguments (no shell) and waits; true when it exits with 0.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int SendMail(const MailMessage& message) {
  const char* program = std::getenv("VOSTREL_MAIL");
  std::vector<std::string> args{program && *program ? program : "xdg-email", "--utf8"};
  // xdg-email refuses an empty value after an option, so empty texts are left out.
  if (!message.subject.empty()) args.insert(args.end(), {"--subject", ToUtf8(message.subject)});
  if (!message.body.empty()) args.insert(args.end(), {"--body", ToUtf8(message.body)});

  fs::path folder;
  std::vector<std::string> copies;
  if (!message.attachments.empty()) {
    const int copied = CopyAttachments(message, &folder, &copies);
    if (copied != kMailSuccess) {
      std::error_code ec;
      if (!folder.empty()) fs::remove_all(folder, ec);
      return copied;
    }
  }
  for (const auto& copy : copies) args.insert(args.end(), {"--attach", copy});
  // Every recipient goes after an option, so an address that begins with "-" stays an address.
  for (const auto& recipient : message.recipients) {
    const char* option = recipient.recipientClass == 2 ? "--cc" : recipient.recipientClass == 3 ? "--bcc" : "--to";
    args.insert(args.end(), {option, ToUtf8(recipient.text)});
  }

  if (Run(args)) return kMailSuccess;
  std::error_code ec;
  if (!folder.empty()) fs::remove_all(folder, ec);
  return kMailFailure;
}

}  // namespace platform
