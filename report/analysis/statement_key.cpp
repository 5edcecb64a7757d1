#include "report/analysis/statement_key.hpp"

#include <algorithm>
#include <type_traits>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

using confidence::Analysis;
using confidence::End;

namespace {

// The name of c' = b + c as the notes give its interval.
constexpr const char* kExponentSumName = "c' = b + c";
constexpr const char* kCompatibilityName = "compatibility";

// Index of eps_a among amplitudes, or amplitudes.size() when it is not there.
std::size_t IndexOf(const std::vector<double>& amplitudes, double eps_a) {
  return static_cast<std::size_t>(std::find(amplitudes.begin(), amplitudes.end(), eps_a) -
                                  amplitudes.begin());
}

bool Lower(const StatementKey& key) { return key.side == Side::Lower; }

}  // namespace

const char* SideName(Side side) {
  switch (side) {
    case Side::Lower:
      return "lower";
    case Side::Upper:
      return "upper";
    case Side::None:
      break;
  }
  return "";
}

bool operator==(const StatementKey& a, const StatementKey& b) {
  const StatementSubject& s = a.subject;
  const StatementSubject& t = b.subject;
  return a.kind == b.kind && a.side == b.side && s.parameter == t.parameter && s.name == t.name &&
         s.eps_a == t.eps_a && s.probability == t.probability && s.R == t.R && s.C == t.C;
}

bool operator!=(const StatementKey& a, const StatementKey& b) { return !(a == b); }

StatementKey IntervalKey(confidence::Scatter scatter, int parameter, Side side) {
  StatementKey key;
  key.kind = StatementKind::Interval;
  key.subject.parameter = parameter;
  key.subject.name = ParameterName(scatter, parameter);
  key.side = side;
  return key;
}

StatementKey ExponentSumKey(Side side) {
  StatementKey key;
  key.kind = StatementKind::Interval;
  key.subject.parameter = 0;
  key.subject.name = kExponentSumName;
  key.side = side;
  return key;
}

bool IsExponentSum(const StatementKey& key) {
  return key.kind == StatementKind::Interval && key.subject.parameter == 0;
}

StatementKey CompatibilityKey() {
  StatementKey key;
  key.kind = StatementKind::Test;
  key.subject.name = kCompatibilityName;
  return key;
}

std::vector<StatementKey> StatementKeys(const Analysis& a,
                                        const std::vector<double>& lifeAmplitudes,
                                        const std::vector<double>& probabilities,
                                        confidence::Scatter scatter) {
  std::vector<StatementKey> keys;
  for (int i = 1; i <= confidence::kParameterCount; ++i) {
    for (Side side : {Side::Lower, Side::Upper}) keys.push_back(IntervalKey(scatter, i, side));
  }
  for (std::size_t k = 0; k < a.lives.size(); ++k) {
    for (std::size_t j = 0; j < a.lives[k].size(); ++j) {
      for (Side side : {Side::Lower, Side::Upper}) {
        StatementKey key;
        key.kind = StatementKind::LifeBound;
        key.subject.eps_a = k < lifeAmplitudes.size() ? lifeAmplitudes[k] : 0;
        key.subject.probability = j < probabilities.size() ? probabilities[j] : 0;
        key.subject.row = k;
        key.subject.column = j;
        key.side = side;
        keys.push_back(key);
      }
    }
  }
  for (std::size_t d = 0; d < a.designs.size(); ++d) {
    const confidence::DesignCurve& design = a.designs[d];
    for (std::size_t k = 0; k < design.amplitudes.size() && k < design.lower.size(); ++k) {
      StatementKey key;
      key.kind = StatementKind::DesignLife;
      key.subject.name = DesignName(design.R, design.C);
      key.subject.R = design.R;
      key.subject.C = design.C;
      key.subject.eps_a = design.amplitudes[k];
      key.subject.design = d;
      key.subject.row = k;
      key.side = Side::Lower;
      keys.push_back(key);
    }
  }
  for (std::size_t k = 0; k < a.band.size(); ++k) {
    StatementKey key;
    key.kind = StatementKind::BandPoint;
    key.subject.eps_a = a.band[k].eps_a;
    key.subject.row = k;
    keys.push_back(key);
  }
  return keys;
}

std::vector<StatementKey> StatementKeys(const ConfidenceReport& report) {
  return StatementKeys(report.analysis, report.amplitudes, report.probabilities, report.scatter);
}

std::vector<StatementKey> StatementKeys(const MaterialAnalysis& m) {
  std::vector<StatementKey> keys;
  if (m.exponentSum) {
    for (Side side : {Side::Lower, Side::Upper}) keys.push_back(ExponentSumKey(side));
  }
  if (m.compatibility) keys.push_back(CompatibilityKey());
  return keys;
}

std::vector<StatementKey> StatementKeys(const ReportAnalysis& a) {
  std::vector<StatementKey> keys;
  if (a.confidence) keys = StatementKeys(*a.confidence);
  if (a.material) {
    for (StatementKey& key : StatementKeys(*a.material)) keys.push_back(std::move(key));
  }
  return keys;
}

namespace {

// The end by its place, for a const or a mutable analysis.
template <class A>
auto* EndByPlace(A& a, const StatementKey& key) {
  using EndType = std::remove_reference_t<decltype((a.intervals[0].lower))>;
  const StatementSubject& s = key.subject;
  switch (key.kind) {
    case StatementKind::Interval: {
      if (s.parameter < 1 || s.parameter > confidence::kParameterCount) {
        return static_cast<EndType*>(nullptr);
      }
      auto& interval = a.intervals[static_cast<std::size_t>(s.parameter - 1)];
      return Lower(key) ? &interval.lower : &interval.upper;
    }
    case StatementKind::LifeBound: {
      if (s.row >= a.lives.size() || s.column >= a.lives[s.row].size()) {
        return static_cast<EndType*>(nullptr);
      }
      auto& bound = a.lives[s.row][s.column];
      return Lower(key) ? &bound.lower : &bound.upper;
    }
    case StatementKind::DesignLife:
      if (s.design >= a.designs.size() || s.row >= a.designs[s.design].lower.size()) {
        return static_cast<EndType*>(nullptr);
      }
      return &a.designs[s.design].lower[s.row];
    default:
      return static_cast<EndType*>(nullptr);
  }
}

template <class A>
auto* BandPointByPlace(A& a, const StatementKey& key) {
  return key.kind != StatementKind::BandPoint || key.subject.row >= a.band.size()
             ? nullptr
             : &a.band[key.subject.row];
}

}  // namespace

End* EndAt(Analysis& a, const StatementKey& key) { return EndByPlace(a, key); }
const End* EndAt(const Analysis& a, const StatementKey& key) { return EndByPlace(a, key); }

confidence::BandPoint* BandPointAt(Analysis& a, const StatementKey& key) {
  return BandPointByPlace(a, key);
}
const confidence::BandPoint* BandPointAt(const Analysis& a, const StatementKey& key) {
  return BandPointByPlace(a, key);
}

const End* FindEnd(const Analysis& a, const std::vector<double>& lifeAmplitudes,
                   const StatementKey& key) {
  const StatementSubject& s = key.subject;
  switch (key.kind) {
    case StatementKind::Interval:
      return EndByPlace(a, key);
    case StatementKind::LifeBound: {
      const std::size_t m = IndexOf(lifeAmplitudes, s.eps_a);
      if (m >= a.lives.size() || s.column >= a.lives[m].size()) return nullptr;
      return Lower(key) ? &a.lives[m][s.column].lower : &a.lives[m][s.column].upper;
    }
    case StatementKind::DesignLife:
      for (const confidence::DesignCurve& design : a.designs) {
        if (design.R != s.R || design.C != s.C) continue;
        const std::size_t k = IndexOf(design.amplitudes, s.eps_a);
        return k < design.lower.size() ? &design.lower[k] : nullptr;
      }
      return nullptr;
    default:
      return nullptr;
  }
}

const confidence::BandPoint* FindBandPoint(const Analysis& a, const StatementKey& key) {
  if (key.kind != StatementKind::BandPoint) return nullptr;
  auto same = std::find_if(a.band.begin(), a.band.end(), [&](const confidence::BandPoint& b) {
    return b.eps_a == key.subject.eps_a;
  });
  return same == a.band.end() ? nullptr : &*same;
}

End* EndAt(MaterialAnalysis& m, const StatementKey& key) {
  if (!IsExponentSum(key) || !m.exponentSum) return nullptr;
  return Lower(key) ? &m.exponentSum->lower : &m.exponentSum->upper;
}

const End* FindEnd(const MaterialAnalysis& m, const StatementKey& key) {
  if (!IsExponentSum(key) || !m.exponentSum) return nullptr;
  return Lower(key) ? &m.exponentSum->lower : &m.exponentSum->upper;
}

std::optional<std::string> WhyNotMade(const MaterialAnalysis& m, const StatementKey& key) {
  if (const End* end = FindEnd(m, key)) {
    if (!end->statement.Made()) return end->statement.Why();
  } else if (key == CompatibilityKey() && m.compatibility) {
    if (!m.compatibility->statement.Made()) return m.compatibility->statement.Why();
  }
  return std::nullopt;
}

}  // namespace enfit::report
