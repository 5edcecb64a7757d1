#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

namespace enfit {

// A file that could not be read or written; what() is one line that names
// the path and why.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `content` as the whole file `path`, through a ReplacementFile: the
// file takes the name only once every byte is on the disk, so a failure (a
// full disk, a file size limit, a signal) leaves an earlier file of that name
// byte for byte. A target that is a device or a pipe (/dev/stdout, a FIFO
// with a reader) is written as it stands. Throws FileError.
void WriteWholeFile(const std::string& path, const std::string& content);

// What a bounded read allows besides a regular file.
enum class NonRegularFiles { Refused, DevicesAllowed };

// Reads the whole file `path` (following links), at most `limit` bytes: a
// regular file larger than that is refused by its size, and anything that
// grows past it while being read is refused after `limit` + 1 bytes. A
// folder, a FIFO or a socket is refused before any byte is read, and so is a
// device unless `special` allows devices. Throws FileError.
std::string ReadBoundedFile(const std::string& path, std::size_t limit,
                            NonRegularFiles special = NonRegularFiles::Refused);

}  // namespace enfit
