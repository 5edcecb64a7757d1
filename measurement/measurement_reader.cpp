#include "measurement/measurement_reader.hpp"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>

namespace enfit {

ElInList::ElInList(int index_, int count_, const double* source)
    : index(index_), count(count_), values(static_cast<std::size_t>(count_) + 1, 0.0) {
  for (int i = 1; i <= count; ++i) values[i] = source[i];
}

double ElInList::GetValue(int i) const {
  if (i >= 1 && i <= count) return values[i];
  std::fputs("\nNapaka: Indeks i je izven obmocja !!!\n", stdout);
  return values[0];
}

namespace {

bool IsSpace(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// No real number is written with this many characters. A longer token is cut
// one character past this length and refused as not a number, so a file
// without white space (a device, a binary file) cannot grow it without end,
// and a cut token is never taken for the number its first part spells.
constexpr std::size_t kMaxTokenLength = 4096;

// Next white-space separated token; false at the end of the stream.
bool NextToken(std::FILE* stream, std::string& token) {
  token.clear();
  int ch;
  while ((ch = std::fgetc(stream)) != EOF && IsSpace(ch)) {
  }
  if (ch == EOF) return false;
  token.push_back(static_cast<char>(ch));
  while (token.size() <= kMaxTokenLength && (ch = std::fgetc(stream)) != EOF && !IsSpace(ch)) {
    token.push_back(static_cast<char>(ch));
  }
  return true;
}

// The whole token must be a real number as "%lf" would read it.
bool ParseReal(const std::string& token, double& value) {
  if (token.empty() || token.size() > kMaxTokenLength) return false;
  const char* begin = token.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  return end == begin + token.size() && end != begin;
}

std::string Printable(const std::string& token) {
  std::string shown;
  for (char ch : token.substr(0, 40)) {
    const auto u = static_cast<unsigned char>(ch);
    shown += (u < 0x20 || u == 0x7f) ? '?' : ch;
  }
  if (token.size() > 40) shown += "...";
  return shown;
}

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

MeasurementTable ReadMeasurementFile(std::FILE* stream, const std::string& fileName, int& n) {
  // Closes the stream exactly once, also when the file is refused.
  std::unique_ptr<std::FILE, StreamCloser> closer(stream);

  std::deque<ElInList> records;  // stable addresses for the links
  ElInList* last = nullptr;
  double buffer[3] = {0.0, 0.0, 0.0};
  std::string token;
  int record = 0;
  for (;;) {
    if (!NextToken(stream, token)) break;
    ++record;
    if (!ParseReal(token, buffer[1])) {
      throw MeasurementFileError("Measurement file " + fileName + ", record " +
                                 std::to_string(record) + ": strain amplitude '" +
                                 Printable(token) + "' is not a number.");
    }
    if (!NextToken(stream, token)) {
      throw MeasurementFileError("Measurement file " + fileName + ", record " +
                                 std::to_string(record) +
                                 ": strain amplitude without its cycles to failure (odd count "
                                 "of numbers).");
    }
    if (!ParseReal(token, buffer[2])) {
      throw MeasurementFileError("Measurement file " + fileName + ", record " +
                                 std::to_string(record) + ": cycles to failure '" +
                                 Printable(token) + "' is not a number.");
    }
    records.emplace_back(record, 2, buffer);
    if (last != nullptr) last->next = &records.back();
    last = &records.back();
  }
  if (std::ferror(stream)) {
    throw MeasurementFileError("Measurement file " + fileName + " cannot be read.");
  }
  closer.reset();

  if (records.empty()) {
    throw MeasurementFileError("Measurement file " + fileName + " holds no measurement.");
  }

  n = last->index;
  MeasurementTable table(static_cast<std::size_t>(n) + 1, MeasurementPoint{0.0, 0.0, 0.0});
  const ElInList* element = &records.front();
  for (int k = 1; k <= n; ++k) {
    table[k][1] = element->GetValue(1);
    table[k][2] = element->GetValue(2);
    element = element->next;
  }
  return table;
}

}  // namespace enfit
