#pragma once
// What a plain terminal shows after it has been sent some bytes: printable
// characters overwrite the cell under the cursor, carriage return and
// backspace move the cursor back, line feed moves it down. Escape sequences
// and other controls are not expected from this project's programs and are
// recorded as unexpected.
#include <string>
#include <vector>

namespace enfit::testing {

class TerminalScreen {
 public:
  void Feed(const std::string& bytes) {
    for (char ch : bytes) {
      if (ch == '\r') {
        column_ = 0;
      } else if (ch == '\n') {
        ++row_;
      } else if (ch == '\b') {
        if (column_ > 0) --column_;
      } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
        unexpected_.push_back(ch);
      } else {
        if (lines_.size() <= row_) lines_.resize(row_ + 1);
        std::string& line = lines_[row_];
        if (line.size() <= column_) line.resize(column_ + 1, ' ');
        line[column_++] = ch;
      }
    }
    if (lines_.size() <= row_) lines_.resize(row_ + 1);
  }

  // The screen as text, one line per row, blanks at the end of a row left out
  // (a terminal shows no difference between a blank cell and an empty one).
  std::string Text() const {
    std::string text;
    for (std::size_t r = 0; r < lines_.size(); ++r) {
      std::string line = lines_[r];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line;
      if (r + 1 < lines_.size()) text += '\n';
    }
    return text;
  }

  const std::string& unexpected() const { return unexpected_; }

 private:
  std::vector<std::string> lines_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::string unexpected_;
};

inline std::string ScreenText(const std::string& bytes) {
  TerminalScreen screen;
  screen.Feed(bytes);
  return screen.Text();
}

}  // namespace enfit::testing
