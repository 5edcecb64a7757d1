#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

namespace enfit::report {

// printf-style formatting into a string; the C library's conversions keep the
// report's numbers in the same form as the result files.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string
Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// A sentence broken into lines of at most `width` characters at spaces, the
// first line led by `first` and the others by `rest`; each line ends in a
// newline.
inline std::string Wrapped(const std::string& sentence, const std::string& first,
                           const std::string& rest, std::size_t width = 88) {
  std::string text, line = first;
  bool empty = true;  // no word on the line yet
  std::size_t start = 0;
  while (start < sentence.size()) {
    std::size_t end = sentence.find(' ', start);
    if (end == std::string::npos) end = sentence.size();
    const std::string word = sentence.substr(start, end - start);
    if (!empty && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = rest;
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
    start = end + 1;
  }
  return text + line + "\n";
}

}  // namespace enfit::report
