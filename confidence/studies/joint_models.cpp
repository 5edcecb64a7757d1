#include "confidence/studies/joint_models.hpp"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <nlopt.hpp>

#include "confidence/engine/region_search.hpp"

namespace enfit::confidence {

Layout PooledLayout(std::size_t count) { return Layout(count, {0, 1, 2, 3, 4}); }

Layout SameCurveLayout(std::size_t count) {
  Layout layout;
  for (std::size_t g = 0; g < count; ++g) layout.push_back({0, 1, 2, 3, 4 + static_cast<int>(g)});
  return layout;
}

Layout SameScatterLayout(std::size_t count) {
  Layout layout;
  const int shape = 4 * static_cast<int>(count);
  for (std::size_t g = 0; g < count; ++g) {
    const int first = 4 * static_cast<int>(g);
    layout.push_back({first, first + 1, first + 2, first + 3, shape});
  }
  return layout;
}

int Dimension(const Layout& layout) {
  int top = -1;
  for (const auto& row : layout) {
    for (int j : row) top = std::max(top, j);
  }
  return top + 1;
}

Working JointCost::Of(const std::vector<double>& x, std::size_t r) const {
  Working w;
  for (int i = 0; i < kParameterCount; ++i) w[i] = x[static_cast<std::size_t>(layout[r][i])];
  return w;
}

std::vector<double> JointCost::From(const std::vector<Working>& w) const {
  std::vector<double> x(static_cast<std::size_t>(dimension), 0.0);
  std::vector<char> set(x.size(), 0);
  for (std::size_t r = 0; r < layout.size(); ++r) {
    for (int i = 0; i < kParameterCount; ++i) {
      const auto j = static_cast<std::size_t>(layout[r][i]);
      if (!set[j]) x[j] = w[r][i];
      set[j] = 1;
    }
  }
  return x;
}

std::vector<double> JointCost::Bound(bool upper) const {
  const Working b = upper ? WorkingUpper(bounds) : WorkingLower(bounds);
  std::vector<double> x(static_cast<std::size_t>(dimension), 0.0);
  for (const auto& row : layout) {
    for (int i = 0; i < kParameterCount; ++i) x[static_cast<std::size_t>(row[i])] = b[i];
  }
  return x;
}

double JointCost::Value(const std::vector<double>& x, std::vector<double>& grad) const {
  std::fill(grad.begin(), grad.end(), 0.0);
  double sum = 0;
  for (std::size_t r = 0; r < layout.size(); ++r) {
    Working gradient{};
    sum += (*costs)[members[r]].Value(Of(x, r), grad.empty() ? nullptr : gradient.data());
    if (grad.empty()) continue;
    for (int i = 0; i < kParameterCount; ++i) {
      grad[static_cast<std::size_t>(layout[r][i])] += gradient[i];
    }
  }
  return sum;
}

namespace {

double JointObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  return static_cast<const JointCost*>(data)->Value(x, grad);
}

}  // namespace

SearchOutcome MinimiseJoint(const JointCost& joint, std::vector<double>& x) {
  const std::vector<double> lower = joint.Bound(false), upper = joint.Bound(true);
  for (std::size_t j = 0; j < x.size(); ++j) x[j] = std::min(upper[j], std::max(lower[j], x[j]));
  nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(joint.dimension));
  optimiser.set_lower_bounds(lower);
  optimiser.set_upper_bounds(upper);
  optimiser.set_min_objective(JointObjective, const_cast<JointCost*>(&joint));
  return RunLocalSearch(optimiser, kMinimumTolerances, x);
}

void RatioProfile::Centre(const Working& first1, const Working& otherG) {
  c1 = first1;
  cg = otherG;
  s1 = first->LogLife(eps_a, 0.5, c1, nullptr);
  sg = other->LogLife(eps_a, 0.5, cg, nullptr);
}

double RatioProfile::Value(double t) {
  const Target target = Target::LogLife(eps_a, 0.5);
  Working best1 = c1, bestg = cg;
  double best = HUGE_VAL;
  auto sum = [&](double s) {
    const LocalMinimum m1 = Profile(*first, target, s, c1, bounds);
    const LocalMinimum mg = Profile(*other, target, s + t, cg, bounds);
    const double value = m1.cost + mg.cost;
    if (value < best) {
      best = value;
      best1 = m1.w;
      bestg = mg.w;
    }
    return std::isfinite(value) ? value : 1e300;
  };
  const double low = std::min(s1, sg - t) - 0.05, high = std::max(s1, sg - t) + 0.05;
  boost::uintmax_t iterations = 60;
  boost::math::tools::brent_find_minima(sum, low, high, 24, iterations);
  at1 = best1;
  atg = bestg;
  return best;
}

}  // namespace enfit::confidence
