#include "fileio/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "fileio/replacement_file.hpp"

namespace enfit {

namespace {

FileError Failure(int error, const std::string& path) {
  return FileError(path + ": " + std::strerror(error));
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a pipe (FIFO), not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

}  // namespace

namespace {

// Writes to a device or a pipe as it stands (/dev/stdout, a FIFO): such a
// target has no earlier content to keep, and a file renamed over its name
// would replace the device's entry itself.
void WriteInPlace(const std::string& path, const std::string& content) {
  Descriptor fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) throw Failure(errno, path);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd.get(), content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure(n < 0 ? errno : EIO, path);
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::string& content) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    WriteInPlace(path, content);
    return;
  }
  std::unique_ptr<ReplacementFile> file;
  try {
    file = std::make_unique<ReplacementFile>(path);
  } catch (const std::system_error& e) {
    throw FileError(path + ": " + e.code().message());
  }
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file->stream()) != content.size()) {
    // Said now: errno tells why only until the next call.
    throw FileError(path + ": " + std::strerror(errno != 0 ? errno : EIO));
  }
  std::string reason;
  if (!file->Commit(reason)) {
    throw FileError(path + ": " + (reason.empty() ? std::string("the write failed") : reason));
  }
}

std::string ReadBoundedFile(const std::string& path, std::size_t limit, NonRegularFiles special) {
  // The kind is asked before opening: opening a FIFO with no writer would
  // wait for one.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw Failure(errno, path);
  const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
  if (!S_ISREG(info.st_mode) && !(device && special == NonRegularFiles::DevicesAllowed)) {
    throw FileError(path + " is " + KindOf(info.st_mode));
  }
  if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > limit) {
    throw FileError(path + " has " + std::to_string(info.st_size) + " bytes, more than the " +
                    std::to_string(limit) + " such a file can have");
  }
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throw Failure(errno, path);
  // The file opened may not be the one asked about (replaced in between).
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) throw Failure(errno, path);
  if (opened.st_mode != info.st_mode || opened.st_ino != info.st_ino) {
    throw FileError(path + " changed while it was opened");
  }
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure(errno, path);
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > limit) {
      throw FileError(path + " holds more than the " + std::to_string(limit) +
                      " bytes such a file can have");
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace enfit
