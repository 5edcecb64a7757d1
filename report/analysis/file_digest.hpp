#pragma once
#include <string>

namespace enfit::report {

// SHA-256 of a file's bytes as 64 lower-case hex digits; throws ReportError
// when the file cannot be read.
std::string FileSha256(const std::string& path);

// SHA-256 of bytes already read, in the same form.
std::string TextSha256(const std::string& bytes);

}  // namespace enfit::report
