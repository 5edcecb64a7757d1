#include "report/document/people_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace enfit::report {

namespace {

std::string Printed(const char* format, int precision, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

// Drops the zeros after the decimal point that carry no digit ("1.500" to
// "1.5", "2.000" to "2"); an exponent stays as it is.
std::string WithoutTrailingZeros(std::string text) {
  const std::size_t exponent = text.find_first_of("eE");
  std::string mantissa = exponent == std::string::npos ? text : text.substr(0, exponent);
  const std::string rest = exponent == std::string::npos ? "" : text.substr(exponent);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + rest;
}

}  // namespace

std::string Rounded(double value, int digits) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  if (value == 0) return "0";
  digits = std::max(1, digits);
  // The decimal exponent after rounding: 9999.7 at 4 digits is 1.000e+04.
  const std::string scientific = Printed("%.*e", digits - 1, value);
  const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
  if (exponent < -4 || exponent >= 9) return WithoutTrailingZeros(scientific);
  const int decimals = std::max(0, digits - 1 - exponent);
  return WithoutTrailingZeros(Printed("%.*f", decimals, std::stod(scientific)));
}

std::string RoundedLife(double cycles) {
  if (!std::isfinite(cycles) || std::fabs(cycles) < 10) return Rounded(cycles);
  // The digits before the decimal point, after rounding to whole cycles.
  const double cycle = std::round(cycles);
  const int whole = static_cast<int>(std::floor(std::log10(std::fabs(cycle)))) + 1;
  return Rounded(cycle, std::min(kPeopleDigits, whole));
}

std::string CostText(double cost) { return Rounded(cost, kMostPeopleDigits); }

int DigitsToTellApart(double value, double lower, double upper, int digits) {
  int d = std::max(1, digits);
  for (; d < kMostPeopleDigits; ++d) {
    const std::string v = Rounded(value, d), l = Rounded(lower, d), u = Rounded(upper, d);
    const bool lowerSame = l == u ? lower != upper : (l == v && lower != value);
    const bool upperSame = u == v && upper != value;
    if (!lowerSame && !upperSame) break;
  }
  return d;
}

std::pair<std::string, std::string> RoundedEnds(double value, double lower, double upper,
                                                int digits) {
  const int d = DigitsToTellApart(value, lower, upper, digits);
  return {Rounded(lower, d), Rounded(upper, d)};
}

namespace {

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }
bool Letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_'; }

// The length of the number that starts at `at` (digits, an optional point
// and digits, an optional exponent), 0 where none starts there.
std::size_t NumberLength(const std::string& text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && Digit(text[end])) ++end;
  if (end == at) return 0;
  if (end < text.size() && text[end] == '.' && end + 1 < text.size() && Digit(text[end + 1])) {
    ++end;
    while (end < text.size() && Digit(text[end])) ++end;
  }
  if (end + 1 < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
    if (exponent < text.size() && Digit(text[exponent])) {
      end = exponent;
      while (end < text.size() && Digit(text[end])) ++end;
    }
  }
  return end - at;
}

}  // namespace

int SignificantDigits(const std::string& number) {
  std::string mantissa = number.substr(0, number.find_first_of("eE"));
  const bool whole = mantissa.find('.') == std::string::npos;
  std::string digits;
  for (char ch : mantissa) {
    if (Digit(ch)) digits += ch;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  digits = digits.substr(first);
  if (whole) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  }
  return static_cast<int>(digits.size());
}

std::string RoundedNumbersIn(const std::string& text, int digits) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const char before = at == 0 ? ' ' : text[at - 1];
    const std::size_t length =
        Digit(before) || Letter(before) || before == '.' ? 0 : NumberLength(text, at);
    const char after = at + length < text.size() ? text[at + length] : ' ';
    if (length == 0 || Letter(after) || Digit(after) ||
        (after == '.' && at + length + 1 < text.size() && Digit(text[at + length + 1]))) {
      // Not a number standing apart: copy the character, or the whole run
      // of letters, digits and points it belongs to.
      auto inWord = [](char ch) { return Digit(ch) || Letter(ch) || ch == '.'; };
      std::size_t end = at + 1;
      if (inWord(text[at])) {
        while (end < text.size() && inWord(text[end])) ++end;
      }
      out += text.substr(at, end - at);
      at = end;
      continue;
    }
    const std::string number = text.substr(at, length);
    if (SignificantDigits(number) <= digits) {
      out += number;
    } else {
      // A sign that leads the number goes with it; the rounded number keeps
      // the printed width, so that the columns of a table stay aligned.
      const bool negative =
          !out.empty() && out.back() == '-' && (out.size() == 1 || out[out.size() - 2] == ' ');
      if (negative) out.pop_back();
      std::string rounded = Rounded(negative ? -std::stod(number) : std::stod(number), digits);
      const std::size_t width = length + (negative ? 1 : 0);
      if (rounded.size() < width) rounded = std::string(width - rounded.size(), ' ') + rounded;
      out += rounded;
    }
    at += length;
  }
  return out;
}

}  // namespace enfit::report
