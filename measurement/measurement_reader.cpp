#include "measurement/measurement_reader.hpp"

#include <deque>
#include <memory>

#include "measurement/measurement_fields.hpp"

namespace enfit {

ElInList::ElInList(int index_, int count_, const double* source)
    : index(index_), count(count_), values(static_cast<std::size_t>(count_) + 1, 0.0) {
  for (int i = 1; i <= count; ++i) values[i] = source[i];
}

double ElInList::GetValue(int i) const {
  if (i >= 1 && i <= count) return values[i];
  // The reader asks only for the positions every record has; another index
  // is a fault of the caller, reported to it rather than printed here.
  throw std::out_of_range("\nNapaka: Indeks i je izven obmocja !!!\n");
}

namespace {

bool IsSpace(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The characters of the file: first the text read ahead to tell its layout,
// then the rest of the stream.
class CharSource {
 public:
  explicit CharSource(std::FILE* stream) : stream_(stream) {}

  int Get() {
    if (next_ < ahead_.size()) return static_cast<unsigned char>(ahead_[next_++]);
    return std::fgetc(stream_);
  }

  // text is read again before anything not read yet.
  void PutBack(const std::string& text) {
    ahead_ = text + ahead_.substr(next_);
    next_ = 0;
  }

  void SkipToLineEnd() {
    int ch;
    while ((ch = Get()) != EOF && ch != '\n') {
    }
  }

 private:
  std::FILE* stream_;
  std::string ahead_;
  std::size_t next_ = 0;
};

// Spreadsheets put a UTF-8 byte order mark before the first character.
void SkipByteOrderMark(CharSource& source) {
  static const std::string kMark = "\xEF\xBB\xBF";
  std::string start;
  while (start.size() < kMark.size()) {
    const int ch = source.Get();
    if (ch == EOF) break;
    start.push_back(static_cast<char>(ch));
    if (start.back() != kMark[start.size() - 1]) break;
  }
  if (start != kMark) source.PutBack(start);
}

struct Layout {
  bool csv = false;
  char separator = ',';
};

// A CSV line of two fields of at most kMaxTokenLength characters fits in this
// many; a longer first line is refused in either layout, so the look-ahead
// may stop there (a device without line ends is not read without end).
constexpr std::size_t kMaxLookAhead = 2 * kMaxTokenLength + 16;

// The file is CSV when the first line that holds data has a comma or a
// semicolon; a semicolon on that line makes it the separator, and the commas
// of such a file are decimal commas. Reads ahead to the end of that line at
// most, shortening runs of blanks and leaving out comments (neither changes
// a token), and puts what it read back for the record loop.
Layout DetectLayout(CharSource& source) {
  Layout layout;
  std::string read;
  std::size_t lineStart = 0;
  bool inComment = false;
  bool lineHasData = false;
  for (;;) {
    const int ch = source.Get();
    if (ch == EOF) break;
    if (ch == '\n') {
      read.push_back('\n');
      if (lineHasData) break;
      lineStart = read.size();
      inComment = false;
      continue;
    }
    if (inComment) continue;
    if (ch == '#') {
      read.push_back('#');
      // A comment after the data: the record loop skips the rest of it.
      if (lineHasData) break;
      inComment = true;
      continue;
    }
    if (IsSpace(ch)) {
      if (read.size() == lineStart || read.back() != ' ') read.push_back(' ');
      continue;
    }
    read.push_back(static_cast<char>(ch));
    lineHasData = true;
    if (ch == ';') {
      layout.csv = true;
      layout.separator = ';';
      break;
    }
    if (ch == ',') layout.csv = true;
    if (read.size() - lineStart > kMaxLookAhead) break;
  }
  source.PutBack(read);
  return layout;
}

// Next white-space separated token; false at the end of the stream. A '#'
// ends the token and starts a comment that runs to the end of its line.
bool NextToken(CharSource& source, std::string& token) {
  token.clear();
  int ch;
  for (;;) {
    ch = source.Get();
    if (ch == '#') {
      source.SkipToLineEnd();
      continue;
    }
    if (ch == EOF || !IsSpace(ch)) break;
  }
  if (ch == EOF) return false;
  token.push_back(static_cast<char>(ch));
  while (token.size() <= kMaxTokenLength && (ch = source.Get()) != EOF && !IsSpace(ch)) {
    if (ch == '#') {
      source.SkipToLineEnd();
      break;
    }
    token.push_back(static_cast<char>(ch));
  }
  return true;
}

// One line of a CSV file split at the separator, each field without the
// blanks around it.
struct CsvLine {
  int number = 0;        // 1-based line of the file
  int fieldCount = 0;    // separators + 1
  int numberFields = 0;  // fields that look like numbers
  std::string fields[2];

  bool IsEmpty() const { return fieldCount == 1 && fields[0].empty(); }
};

// Reads the next line into line; false at the end of the stream.
bool NextCsvLine(CharSource& source, char separator, CsvLine& line) {
  ++line.number;
  line.fieldCount = 0;
  line.numberFields = 0;
  line.fields[0].clear();
  line.fields[1].clear();
  std::string field;
  bool cut = false;  // a character that is not a blank did not fit
  const auto endField = [&] {
    if (!cut) {
      while (!field.empty() && IsSpace(static_cast<unsigned char>(field.back()))) field.pop_back();
    }
    if (LooksLikeANumber(field)) ++line.numberFields;
    if (line.fieldCount < 2) line.fields[line.fieldCount] = field;
    ++line.fieldCount;
    field.clear();
    cut = false;
  };
  int ch = source.Get();
  if (ch == EOF) return false;
  for (; ch != EOF && ch != '\n'; ch = source.Get()) {
    if (ch == '#') {
      source.SkipToLineEnd();
      break;
    }
    if (ch == separator) {
      endField();
    } else if (field.empty() && IsSpace(ch)) {
      // blanks before a field
    } else if (field.size() <= kMaxTokenLength) {
      field.push_back(static_cast<char>(ch));
    } else if (!IsSpace(ch)) {
      cut = true;
    }
  }
  endField();
  return true;
}

class RecordList {
 public:
  explicit RecordList(const std::string& fileName) : fileName_(fileName) {}

  // The field as read, or a refusal naming where (", record K" or ", line L")
  // and the token at fault.
  FieldReading Accepted(FieldReading field, const std::string& where) const {
    if (!field.problem.empty()) Refuse(where, field.problem);
    return field;
  }

  void Add(const FieldReading& strain, const FieldReading& life) {
    const double buffer[3] = {0.0, strain.value, life.value};
    records_.emplace_back(static_cast<int>(records_.size()) + 1, 2, buffer);
    records_.back().runout = life.runout;
    if (records_.size() > 1) records_[records_.size() - 2].next = &records_.back();
  }

  [[noreturn]] void Refuse(const std::string& where, const std::string& problem) const {
    throw MeasurementFileError("Measurement file " + fileName_ + where + ": " + problem);
  }

  MeasurementTable Table(int& n) const {
    if (records_.empty()) {
      throw MeasurementFileError("Measurement file " + fileName_ + " holds no measurement.");
    }
    n = records_.back().index;
    MeasurementTable table(static_cast<std::size_t>(n) + 1, MeasurementPoint{0.0, 0.0, 0.0});
    bool anyFailure = false;
    const ElInList* element = &records_.front();
    for (int k = 1; k <= n; ++k) {
      table[k][1] = element->GetValue(1);
      table[k][2] = element->GetValue(2);
      table[k].runout = element->runout;
      anyFailure = anyFailure || !element->runout;
      element = element->next;
    }
    if (!anyFailure) {
      throw MeasurementFileError("Measurement file " + fileName_ +
                                 " holds only runouts; the scatter of the lives needs at least "
                                 "one test that ended in failure.");
    }
    return table;
  }

 private:
  std::string fileName_;
  std::deque<ElInList> records_;  // stable addresses for the links
};

void ReadPairs(CharSource& source, RecordList& records) {
  std::string token;
  for (int record = 1; NextToken(source, token); ++record) {
    const std::string where = ", record " + std::to_string(record);
    const FieldReading strain =
        records.Accepted(ReadStrainAmplitude(token, DecimalMark::Point), where);
    if (!NextToken(source, token)) {
      records.Refuse(where,
                     "strain amplitude without its cycles to failure (odd count of numbers).");
    }
    records.Add(strain, records.Accepted(ReadLife(token, DecimalMark::Point), where));
  }
}

void ReadCsv(CharSource& source, char separator, RecordList& records) {
  const DecimalMark mark = separator == ';' ? DecimalMark::PointOrStrayComma : DecimalMark::Point;
  CsvLine line;
  bool first = true;
  while (NextCsvLine(source, separator, line)) {
    if (line.IsEmpty()) continue;
    // Spreadsheets export the column titles as the first line.
    const bool header = first && line.numberFields == 0;
    first = false;
    if (header) continue;
    const std::string where = ", line " + std::to_string(line.number);
    if (line.fieldCount != 2) {
      records.Refuse(
          where, std::to_string(line.fieldCount) + (line.fieldCount == 1 ? " field" : " fields") +
                     " where two are expected, eps_a and N separated by one '" + separator + "'.");
    }
    const FieldReading strain = records.Accepted(ReadStrainAmplitude(line.fields[0], mark), where);
    records.Add(strain, records.Accepted(ReadLife(line.fields[1], mark), where));
  }
}

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

MeasurementTable ReadMeasurementFile(std::FILE* stream, const std::string& fileName, int& n) {
  // Closes the stream exactly once, also when the file is refused.
  std::unique_ptr<std::FILE, StreamCloser> closer(stream);

  CharSource source(stream);
  SkipByteOrderMark(source);
  const Layout layout = DetectLayout(source);
  RecordList records(fileName);
  if (layout.csv) {
    ReadCsv(source, layout.separator, records);
  } else {
    ReadPairs(source, records);
  }
  if (std::ferror(stream)) {
    throw MeasurementFileError("Measurement file " + fileName + " cannot be read.");
  }
  closer.reset();
  return records.Table(n);
}

}  // namespace enfit
