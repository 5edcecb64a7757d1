#include "measurement/header_columns.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace enfit {

namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The name as it is matched: lower case, without blanks and underscores.
std::string Key(const std::string& name) {
  std::string key;
  for (char ch : Lower(name)) {
    if (!IsBlank(ch) && ch != '_') key.push_back(ch);
  }
  return key;
}

// "sigma_a [MPa]" -> name "sigma_a", unit "MPa"; a title without a closing
// bracket at its end has no unit.
void SplitUnit(const std::string& title, std::string& name, std::string& unit) {
  const std::string t = Trimmed(title);
  name = t;
  unit.clear();
  if (t.empty()) return;
  const char close = t.back();
  const char open = close == ']' ? '[' : close == ')' ? '(' : '\0';
  if (open == '\0') return;
  const std::size_t at = t.rfind(open);
  if (at == std::string::npos || at == 0) return;
  name = Trimmed(t.substr(0, at));
  unit = Trimmed(t.substr(at + 1, t.size() - at - 2));
}

ColumnRole RoleOf(const std::string& key) {
  struct Name {
    const char* key;
    ColumnRole role;
  };
  static const Name kNames[] = {
      {"epsa", ColumnRole::StrainAmplitude},
      {"strainamplitude", ColumnRole::StrainAmplitude},
      {"ea", ColumnRole::StrainAmplitude},
      {"n", ColumnRole::Cycles},
      {"nf", ColumnRole::Cycles},
      {"cycles", ColumnRole::Cycles},
      {"2n", ColumnRole::Reversals},
      {"2nf", ColumnRole::Reversals},
      {"reversals", ColumnRole::Reversals},
      {"sigmaa", ColumnRole::StressAmplitude},
      {"stressamplitude", ColumnRole::StressAmplitude},
      {"sa", ColumnRole::StressAmplitude},
      {"e", ColumnRole::Modulus},
      {"runout", ColumnRole::RunoutFlag},
      {"status", ColumnRole::RunoutFlag},
      {"specimen", ColumnRole::Specimen},
      {"id", ColumnRole::Specimen},
  };
  for (const Name& name : kNames) {
    if (key == name.key) return name.role;
  }
  return ColumnRole::Unused;
}

// The units a column's values are read in; any other is taken as written.
void ApplyUnit(HeaderColumn& column) {
  const std::string unit = Lower(column.unit);
  column.unitUnderstood = unit.empty();
  if (unit.empty()) return;
  const auto any = [&unit](std::initializer_list<const char*> units) {
    for (const char* u : units) {
      if (unit == u) return true;
    }
    return false;
  };
  switch (column.role) {
    case ColumnRole::StrainAmplitude:
      column.unitUnderstood = any({"-", "1", "mm/mm", "m/m", "%"});
      if (unit == "%") column.decimalShift = -2;
      break;
    case ColumnRole::Cycles:
      column.unitUnderstood = any({"-", "1", "cycles"});
      break;
    case ColumnRole::Reversals:
      column.unitUnderstood = any({"-", "1", "reversals"});
      break;
    case ColumnRole::StressAmplitude:
    case ColumnRole::Modulus:
      column.unitUnderstood = any({"mpa", "n/mm2", "n/mm^2", "n/mm\xc2\xb2", "gpa"});
      if (unit == "gpa") column.decimalShift = 3;
      break;
    case ColumnRole::RunoutFlag:
    case ColumnRole::Specimen:
      column.unitUnderstood = false;
      break;
    case ColumnRole::Unused:
      column.unitUnderstood = true;  // not read, so its unit does not matter
      break;
  }
}

const char* Quantity(ColumnRole role) {
  switch (role) {
    case ColumnRole::StrainAmplitude:
      return "the strain amplitude";
    case ColumnRole::Cycles:
    case ColumnRole::Reversals:
      return "the life";
    case ColumnRole::StressAmplitude:
      return "the stress amplitude";
    case ColumnRole::Modulus:
      return "the modulus";
    case ColumnRole::RunoutFlag:
      return "the runout flag";
    case ColumnRole::Specimen:
      return "the specimen";
    case ColumnRole::Unused:
      break;
  }
  return "a column";
}

}  // namespace

bool HeaderColumns::OnlyStrainAndLife() const {
  if (columns.size() != 2 || strain != 0 || life != 1 || lifeInReversals) return false;
  for (const HeaderColumn& column : columns) {
    if (column.decimalShift != 0 || !column.unitUnderstood) return false;
  }
  return true;
}

std::string ParseHeader(const std::vector<std::string>& fields, HeaderColumns& header) {
  header = HeaderColumns{};
  std::vector<std::string> keys;
  int cycles = -1, reversals = -1;
  for (const std::string& field : fields) {
    HeaderColumn column;
    column.title = Trimmed(field);
    std::string name;
    SplitUnit(column.title, name, column.unit);
    const std::string key = Key(name);
    column.role = RoleOf(key);
    ApplyUnit(column);
    const int index = static_cast<int>(header.columns.size());
    if (!key.empty()) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k] == key) {
          return "names the column '" + header.columns[k].title + "' twice ('" +
                 header.columns[k].title + "' and '" + column.title + "')";
        }
      }
    }
    keys.push_back(key);
    int* slot = nullptr;
    switch (column.role) {
      case ColumnRole::StrainAmplitude:
        slot = &header.strain;
        break;
      case ColumnRole::Cycles:
        slot = &cycles;
        break;
      case ColumnRole::Reversals:
        slot = &reversals;
        break;
      case ColumnRole::StressAmplitude:
        slot = &header.stress;
        break;
      case ColumnRole::Modulus:
        slot = &header.modulus;
        break;
      case ColumnRole::RunoutFlag:
        slot = &header.runout;
        break;
      case ColumnRole::Specimen:
        slot = &header.specimen;
        break;
      case ColumnRole::Unused:
        break;
    }
    if (slot != nullptr) {
      if (*slot >= 0) {
        return std::string("names ") + Quantity(column.role) + " twice ('" +
               header.columns[static_cast<std::size_t>(*slot)].title + "' and '" + column.title +
               "')";
      }
      *slot = index;
    }
    header.columns.push_back(column);
  }
  if (cycles >= 0 && reversals >= 0) {
    return "names the life both in cycles ('" +
           header.columns[static_cast<std::size_t>(cycles)].title + "') and in reversals ('" +
           header.columns[static_cast<std::size_t>(reversals)].title + "'); keep one of them";
  }
  if (cycles < 0 && reversals < 0) {
    return "names no life column (N, Nf or cycles in cycles; 2N, 2Nf or reversals in reversals)";
  }
  if (header.strain < 0) {
    return "names no strain amplitude column (eps_a, strain amplitude or ea)";
  }
  header.life = cycles >= 0 ? cycles : reversals;
  header.lifeInReversals = reversals >= 0;
  return "";
}

bool ShiftDecimalPoint(const std::string& token, int places, std::string& shifted) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < token.size(); ++i) {
    const char ch = token[i];
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      ++digits;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  const std::string mantissa = token.substr(0, i);
  long long exponent = 0;
  if (i < token.size()) {
    if (token[i] != 'e' && token[i] != 'E') return false;
    ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) return false;
    for (; i < token.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
      // Far beyond any double's range the value is zero or infinite either
      // way; the exponent is held there instead of overflowing.
      if (exponent < 1000000) exponent = exponent * 10 + (token[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  shifted = mantissa + "e" + std::to_string(exponent + places);
  return true;
}

bool ReadRunoutFlag(const std::string& text, bool& runout) {
  const std::string value = Lower(Trimmed(text));
  if (value == "yes" || value == "1" || value == "true" || value == "runout") {
    runout = true;
    return true;
  }
  if (value == "no" || value == "0" || value == "false" || value == "failed") {
    runout = false;
    return true;
  }
  return false;
}

}  // namespace enfit
