// Stands in for the updater's new program after a self-update: writes one line to the FIFO that
// VOSTREL_RESTART_RECORD names (the file it runs from, then its arguments, tab-separated) and ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("VOSTREL_RESTART_RECORD");
  if (!record || !*record) return 2;
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  std::string line(exe, n > 0 ? static_cast<size_t>(n) : 0);
  for (int i = 0; i < argc; ++i) line += std::string("\t") + argv[i];
  line += "\n";
  const int fd = ::open(record, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return 3;
  const bool whole = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return whole ? 0 : 4;
}
