// Lets a test that runs as root act as "nobody" for a scope, where what it checks is an ordinary
// user's own run: a run as root refuses a folder every user may write.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

class AsOrdinaryUser {
 public:
  static constexpr uid_t kUser = 65534;  // "nobody"

  // The folders are made writable by everyone first, as the user's run needs them.
  AsOrdinaryUser(std::initializer_list<std::filesystem::path> writable) : root_(::geteuid() == 0) {
    if (!root_) return;
    for (const auto& folder : writable) std::filesystem::permissions(folder, std::filesystem::perms(0777));
    if (::setegid(kUser) != 0 || ::seteuid(kUser) != 0) ADD_FAILURE() << "cannot act as nobody";
  }
  ~AsOrdinaryUser() {
    if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  // The requester an elevated copy started from this scope reports to: this process's user.
  static std::string Requester() { return std::to_string(::geteuid() == 0 ? kUser : ::geteuid()); }

 private:
  bool root_;
};
