#include "report/analysis/held_range.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/statement_key.hpp"
#include "report/format.hpp"

namespace enfit::report {

using confidence::Analysis;
using confidence::Constant;
using confidence::End;

namespace {

// Why an end over the range is missing when some point could not find it.
constexpr const char* kNotAtEveryValue = "not found at every held value of the range";

// Parameter position 1..5 of a held constant's interval; 0 for c', whose
// interval is not one of the five.
int IntervalPosition(Constant constant) {
  return constant == Constant::DuctilityExponent ? 0 : static_cast<int>(constant) + 1;
}

// The least (or, with least false, the greatest) of one end over the points:
// end(i) is the end at point i, or null when that point has no such end.
// Copies the extreme end into `into` and returns its point; the earliest
// point wins a tie. An end missing at any point leaves `into` not made.
template <class EndAt>
std::size_t Extreme(std::size_t points, bool least, EndAt end, End& into) {
  std::size_t from = 0;
  const End* extreme = nullptr;
  for (std::size_t i = 0; i < points; ++i) {
    const End* e = end(i);
    if (e == nullptr || !e->statement.Made()) {
      into = e != nullptr ? *e : End{};
      if (e == nullptr || e->statement.Made()) {
        into.statement =
            confidence::Statement::NotMade(confidence::Unmade::NotAtEveryValue, kNotAtEveryValue);
      }
      return i;
    }
    if (extreme == nullptr || (least ? e->value < extreme->value : e->value > extreme->value)) {
      extreme = e;
      from = i;
    }
  }
  if (extreme != nullptr) into = *extreme;
  return from;
}

// The band's bounds of the median life at one amplitude over the points: the
// least lower and the greatest upper bound. A gap at any point (a bound not
// found, or no such amplitude) is a gap over the range, with the first reason.
void FoldBandPoint(const std::vector<const Analysis*>& at, confidence::BandPoint& band,
                   const StatementKey& key) {
  for (const Analysis* a : at) {
    const confidence::BandPoint* same = FindBandPoint(*a, key);
    if (same == nullptr) {
      band.medianLower = band.medianUpper = confidence::Stated<double>::NotMade(
          confidence::Unmade::NotAtEveryValue, kNotAtEveryValue);
      break;
    }
    auto gapped = [](const confidence::BandPoint& p) {
      return !p.medianLower.Made() || !p.medianUpper.Made();
    };
    if (gapped(band) || gapped(*same)) {
      const confidence::BandPoint& in = gapped(band) ? band : *same;
      const confidence::Stated<double> gap =
          !in.medianLower.Made() ? in.medianLower : in.medianUpper;
      band.medianLower = band.medianUpper = gap;
      break;
    }
    band.medianLower = std::fmin(*band.medianLower, *same->medianLower);
    band.medianUpper = std::fmax(*band.medianUpper, *same->medianUpper);
  }
}

bool Lower(const StatementKey& key) { return key.side == Side::Lower; }

// The grid's indices of a grid point, one per range (the first slowest).
std::vector<int> GridIndices(std::size_t point, std::size_t ranges) {
  std::vector<int> indices(ranges);
  for (std::size_t r = ranges; r-- > 0;) {
    indices[r] = static_cast<int>(point % kHeldRangePoints);
    point /= kHeldRangePoints;
  }
  return indices;
}

}  // namespace

bool LogScaled(Constant constant) {
  return constant == Constant::StrengthCoefficient || constant == Constant::DuctilityCoefficient ||
         constant == Constant::Shape;
}

std::vector<double> RangeValues(const HeldRange& range) {
  std::vector<double> values;
  const bool log = LogScaled(range.constant);
  const double low = log ? std::log(range.low) : range.low;
  const double high = log ? std::log(range.high) : range.high;
  values.push_back(range.low);
  for (int i = 1; i + 1 < kHeldRangePoints; ++i) {
    const double t = low + (high - low) * double(i) / (kHeldRangePoints - 1);
    values.push_back(log ? std::exp(t) : t);
  }
  values.push_back(range.high);
  return values;
}

double RangeMidpoint(const HeldRange& range, double a, double b) {
  return LogScaled(range.constant) ? std::exp((std::log(a) + std::log(b)) / 2) : (a + b) / 2;
}

std::vector<std::vector<double>> HeldGrid(const HeldRanges& ranges) {
  std::vector<std::vector<double>> grid{{}};
  for (const HeldRange& range : ranges) {
    std::vector<std::vector<double>> next;
    for (const std::vector<double>& point : grid) {
      for (double value : RangeValues(range)) {
        next.push_back(point);
        next.back().push_back(value);
      }
    }
    grid = std::move(next);
  }
  return grid;
}

std::vector<std::vector<double>> CornersFirst(const HeldRanges& ranges) {
  std::vector<std::vector<double>> corners, inside;
  for (const std::vector<double>& point : HeldGrid(ranges)) {
    bool corner = true;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      corner = corner && (point[r] == ranges[r].low || point[r] == ranges[r].high);
    }
    (corner ? corners : inside).push_back(point);
  }
  corners.insert(corners.end(), inside.begin(), inside.end());
  return corners;
}

confidence::FixedConstants HeldAt(const confidence::FixedConstants& fixed, const HeldRanges& ranges,
                                  const std::vector<double>& values) {
  confidence::FixedConstants at = fixed;
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    for (confidence::FixedConstant& f : at) {
      if (f.constant == ranges[r].constant) f.value = values[r];
    }
  }
  return at;
}

void FoldAcrossRange(const std::vector<const Analysis*>& at,
                     const std::vector<std::vector<double>>& lifeAmplitudes,
                     HeldRangeAnalysis& range, Analysis& into) {
  const std::size_t points = at.size();
  const std::vector<double>& amplitudes = lifeAmplitudes[range.best];
  range.livesLowerFrom.assign(into.lives.size(), {});
  range.livesUpperFrom.assign(into.lives.size(), {});
  for (std::size_t k = 0; k < into.lives.size(); ++k) {
    range.livesLowerFrom[k].assign(into.lives[k].size(), 0);
    range.livesUpperFrom[k].assign(into.lives[k].size(), 0);
  }
  range.designFrom.assign(into.designs.size(), {});
  for (std::size_t d = 0; d < into.designs.size(); ++d) {
    range.designFrom[d].assign(into.designs[d].lower.size(), 0);
  }
  // Names are not needed: the keys find their ends by place and by value.
  for (const StatementKey& key :
       StatementKeys(into, amplitudes, {}, confidence::Scatter::Weibull)) {
    const StatementSubject& s = key.subject;
    if (key.kind == StatementKind::BandPoint) {
      FoldBandPoint(at, *BandPointAt(into, key), key);
      continue;
    }
    End* end = EndAt(into, key);
    if (end == nullptr) continue;
    if (key.kind == StatementKind::Interval &&
        into.intervals[static_cast<std::size_t>(s.parameter - 1)].fixed) {
      // A ranged constant's values over the range are the range.
      for (const HeldRange& r : range.ranges) {
        if (IntervalPosition(r.constant) == s.parameter) end->value = Lower(key) ? r.low : r.high;
      }
      continue;
    }
    const std::size_t from = Extreme(
        points, Lower(key), [&](std::size_t p) { return FindEnd(*at[p], lifeAmplitudes[p], key); },
        *end);
    switch (key.kind) {
      case StatementKind::Interval:
        (Lower(key) ? range.intervalLowerFrom
                    : range.intervalUpperFrom)[static_cast<std::size_t>(s.parameter - 1)] = from;
        break;
      case StatementKind::LifeBound:
        (Lower(key) ? range.livesLowerFrom : range.livesUpperFrom)[s.row][s.column] = from;
        break;
      case StatementKind::DesignLife:
        range.designFrom[s.design][s.row] = from;
        break;
      default:
        break;
    }
  }
}

std::vector<std::vector<double>> PointsAroundInnerExtremes(const HeldRangeAnalysis& range) {
  std::vector<std::size_t> extremes;
  for (const auto& from : {range.designFrom, range.livesLowerFrom, range.livesUpperFrom}) {
    for (const std::vector<std::size_t>& row : from) {
      extremes.insert(extremes.end(), row.begin(), row.end());
    }
  }
  extremes.insert(extremes.end(), range.intervalLowerFrom.begin(), range.intervalLowerFrom.end());
  extremes.insert(extremes.end(), range.intervalUpperFrom.begin(), range.intervalUpperFrom.end());
  std::sort(extremes.begin(), extremes.end());
  extremes.erase(std::unique(extremes.begin(), extremes.end()), extremes.end());
  std::vector<std::vector<double>> added;
  auto add = [&](const std::vector<double>& point) {
    if (std::find(range.points.begin(), range.points.end(), point) != range.points.end()) return;
    if (std::find(added.begin(), added.end(), point) != added.end()) return;
    added.push_back(point);
  };
  for (std::size_t extreme : extremes) {
    if (extreme >= range.points.size()) continue;
    const std::vector<double>& at = range.points[extreme];
    for (std::size_t r = 0; r < range.ranges.size(); ++r) {
      const HeldRange& held = range.ranges[r];
      if (at[r] == held.low || at[r] == held.high) continue;
      // The nearest values analysed on either side along this range, the
      // other held values as at the extreme.
      double below = held.low, above = held.high;
      for (const std::vector<double>& other : range.points) {
        bool line = true;
        for (std::size_t s = 0; s < other.size(); ++s) line = line && (s == r || other[s] == at[s]);
        if (!line) continue;
        if (other[r] < at[r]) below = std::max(below, other[r]);
        if (other[r] > at[r]) above = std::min(above, other[r]);
      }
      for (double neighbour : {below, above}) {
        std::vector<double> between = at;
        between[r] = RangeMidpoint(held, neighbour, at[r]);
        add(between);
      }
    }
  }
  return added;
}

void CheckMonotone(const std::vector<const Analysis*>& at, HeldRangeAnalysis& range) {
  range.designLives = 0;
  range.notMonotone = 0;
  const Analysis& best = *at[range.best];
  const std::size_t ranges = range.ranges.size();
  for (const StatementKey& key : StatementKeys(best, {}, {}, confidence::Scatter::Weibull)) {
    if (key.kind != StatementKind::DesignLife) continue;
    ++range.designLives;
    bool monotone = true;
    for (std::size_t start = 0; start < range.gridPoints && monotone; ++start) {
      const std::vector<int> indices = GridIndices(start, ranges);
      for (std::size_t r = 0; r < ranges && monotone; ++r) {
        if (indices[r] != 0) continue;  // each line once, from its first point
        std::size_t stride = 1;
        for (std::size_t s = r + 1; s < ranges; ++s) stride *= kHeldRangePoints;
        std::vector<double> lives;
        for (int i = 0; i < kHeldRangePoints; ++i) {
          const End* end = FindEnd(*at[start + stride * static_cast<std::size_t>(i)], {}, key);
          if (end == nullptr || !end->statement.Made()) break;
          lives.push_back(end->value);
        }
        if (lives.size() != static_cast<std::size_t>(kHeldRangePoints)) continue;
        // Steps within a relative 1e-9 of the largest life count as flat.
        const double tolerance =
            1e-9 * std::fabs(*std::max_element(lives.begin(), lives.end(), [](double x, double y) {
              return std::fabs(x) < std::fabs(y);
            }));
        bool rises = false, falls = false;
        for (std::size_t i = 1; i < lives.size(); ++i) {
          rises = rises || lives[i] - lives[i - 1] > tolerance;
          falls = falls || lives[i - 1] - lives[i] > tolerance;
        }
        monotone = !(rises && falls);
      }
    }
    if (!monotone) ++range.notMonotone;
  }
}

std::string HeldPointText(const HeldRangeAnalysis& range, std::size_t point,
                          confidence::Scatter scatter) {
  std::string text;
  for (std::size_t r = 0; r < range.ranges.size(); ++r) {
    text +=
        Format("%s%s = %g", text.empty() ? "" : ", ",
               confidence::ConstantName(range.ranges[r].constant, scatter), range.points[point][r]);
  }
  return text;
}

std::string HeldPointValuesText(const HeldRangeAnalysis& range, std::size_t point) {
  std::string text;
  for (double value : range.points[point]) text += Format("%s%g", text.empty() ? "" : ", ", value);
  return text;
}

std::string RangedNamesText(const HeldRangeAnalysis& range, confidence::Scatter scatter) {
  std::string text;
  for (const HeldRange& r : range.ranges) {
    text += (text.empty() ? "" : ", ") + std::string(confidence::ConstantName(r.constant, scatter));
  }
  return text;
}

std::string RangeGridText(const HeldRangeAnalysis& range, confidence::Scatter scatter) {
  std::string text;
  for (const HeldRange& r : range.ranges) {
    text += (text.empty() ? "" : "; ") + std::string(confidence::ConstantName(r.constant, scatter));
    const std::vector<double> values = RangeValues(r);
    for (std::size_t i = 0; i < values.size(); ++i) {
      text += Format("%s %.4g", i == 0 ? "" : ",", values[i]);
    }
    text += LogScaled(r.constant) ? " (log scale)" : " (linear scale)";
  }
  return text;
}

}  // namespace enfit::report
