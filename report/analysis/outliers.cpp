#include "report/analysis/outliers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include <Eigen/Dense>
#include <boost/math/distributions/students_t.hpp>

#include "confidence/engine/data_seed.hpp"
#include "evaluation/worker_pool.hpp"
#include "numeric/end_finder.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

namespace {

// The fitted curve near the fit without a test, as a regression of ln N on
// the free curve constants: each test's ln ETA at the fit (`offset`) and its
// gradient by the free constants (`slope`), the failures and the runouts of
// the rest.
struct LinearCurve {
  std::vector<double> offset;
  std::vector<Eigen::VectorXd> slope;
  std::vector<bool> runout;
  double runoutLimit = 0;  // the largest runout count: longer lives are stopped there
  bool censored = false;
};

// The gradient of ln ETA at eps_a by the free constants (positions 1..4)
// by central differences; false when it is not finite.
bool EtaGradient(double E, const Vector& p, const std::vector<int>& free, double eps_a,
                 Eigen::VectorXd& g) {
  const int q = static_cast<int>(free.size());
  g.resize(q);
  for (int j = 0; j < q; ++j) {
    const int i = free[static_cast<std::size_t>(j)];
    const double h = 1e-5 * std::max(std::fabs(p[i]), 1e-3);
    Vector up = p, down = p;
    up[i] += h;
    down[i] -= h;
    g[j] = (std::log(SolveEta(eps_a, E, up[1], up[2], up[3], up[4])) -
            std::log(SolveEta(eps_a, E, down[1], down[2], down[3], down[4]))) /
           (2 * h);
  }
  return q == 0 || std::isfinite(g.sum());
}

// One simulated fit of the linearised curve and the Weibull shape: the
// maximum-likelihood change of the free constants and the shape, by Newton's
// method from the truth with step halving; false when it does not converge.
bool FitLinearWeibull(const LinearCurve& curve, const std::vector<double>& lnN,
                      const std::vector<bool>& stopped, double BETA0, bool shapeHeld,
                      Eigen::VectorXd& delta, double& BETA) {
  const int q = curve.slope.empty() ? 0 : static_cast<int>(curve.slope[0].size());
  const int dim = q + (shapeHeld ? 0 : 1);
  const std::size_t m = lnN.size();
  int failures = 0;
  for (std::size_t i = 0; i < m; ++i) failures += stopped[i] ? 0 : 1;
  if (failures == 0) return false;
  delta = Eigen::VectorXd::Zero(q);
  BETA = BETA0;
  // Each test's residual z and exp(BETA z) at the point last tried and at the
  // current one: an accepted step's are the next iteration's, to the bit.
  std::vector<double> zTried(m), eTried(m), zAt(m), eAt(m);
  const auto logLikelihood = [&](const Eigen::VectorXd& d, double beta) {
    double l = failures * std::log(beta);
    for (std::size_t i = 0; i < m; ++i) {
      const double z = lnN[i] - curve.offset[i] - curve.slope[i].dot(d);
      const double u = beta * z;
      const double e = std::exp(u);
      zTried[i] = z;
      eTried[i] = e;
      l += (stopped[i] ? 0 : u) - e;
    }
    return l;
  };
  double current = logLikelihood(delta, BETA);
  zAt.swap(zTried);
  eAt.swap(eTried);
  // The gradient and the Hessian are summed over the tests element by
  // element, each sum in the same order and with the same products as the
  // vector expressions g += BETA (e - d) x, H -= BETA^2 e x x' and
  // H(., q) += (e - d) x + BETA e z x would form them, but without the
  // temporaries those allocate for every test of every simulated series.
  Eigen::VectorXd g(dim);
  Eigen::MatrixXd H(dim, dim);
  for (int iteration = 0; iteration < 100; ++iteration) {
    g.setZero();
    H.setZero();
    if (!shapeHeld) g[q] = failures / BETA, H(q, q) = -failures / (BETA * BETA);
    for (std::size_t i = 0; i < m; ++i) {
      const Eigen::VectorXd& x = curve.slope[i];
      const double z = zAt[i];
      const double e = eAt[i], d = stopped[i] ? 0 : 1;
      const double slopeWeight = BETA * (e - d);
      const double curvatureWeight = BETA * BETA * e;
      for (int j = 0; j < q; ++j) g[j] = g[j] + slopeWeight * x[j];
      for (int c = 0; c < q; ++c) {
        for (int r = 0; r < q; ++r) H(r, c) = H(r, c) - x[c] * (curvatureWeight * x[r]);
      }
      if (shapeHeld) continue;
      g[q] += d * z - e * z;
      const double shapeWeight = BETA * e * z;
      for (int j = 0; j < q; ++j) {
        const double cross = (e - d) * x[j] + shapeWeight * x[j];
        H(j, q) = H(j, q) + cross;
        H(q, j) = H(q, j) + cross;
      }
      H(q, q) -= e * z * z;
    }
    const Eigen::LDLT<Eigen::MatrixXd> solved(-H);
    if (solved.info() != Eigen::Success || !solved.isPositive()) return false;
    Eigen::VectorXd step = solved.solve(g);
    if (!std::isfinite(step.sum())) return false;
    for (int halving = 0;; ++halving) {
      if (halving == 40) return false;
      const Eigen::VectorXd d = delta + step.head(q);
      const double beta = shapeHeld ? BETA : BETA + step[q];
      const double l = beta > 0 ? logLikelihood(d, beta) : -std::numeric_limits<double>::infinity();
      if (l >= current - 1e-12 * std::fabs(current)) {
        delta = d;
        BETA = beta;
        zAt.swap(zTried);
        eAt.swap(eTried);
        const bool done = std::fabs(l - current) < 1e-10 && step.norm() < 1e-8 * (1 + BETA);
        current = l;
        if (done) return true;
        break;
      }
      step *= 0.5;
    }
    if (step.norm() < 1e-10 * (1 + BETA)) return true;
  }
  return false;
}

// A uniform number in (0, 1) from the 53 high bits of one draw: the same on
// every platform, unlike the standard library's distributions.
double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

// F(N) and 1 - F(N) of a new life x = ln(N / ETA) at the test's amplitude
// (gradient `at`), read against what the fit without it says, under the
// Weibull scatter. The fitted shape of a short series is biased high and
// scatters, and the Weibull's upper tail is so light that a shape a little
// too high makes an ordinary long life look impossible; so the law of the
// standardised life BETA^ (ln N - ln ETA^) is found by simulating the rest
// from its fit (a parametric bootstrap of the linearised curve, runouts
// stopped as in the data) and refitting each series. Given one refit (shape
// b, curve moved by d), the new life's own Weibull draw is independent of it,
// so its chance to fall below the observed value is exact; the tail
// probability is the mean of these chances over the refits, which keeps the
// full precision of the far tails without drawing the new life at all.
// The refits' law of the standardised life: for each simulated refit (shape
// b, curve moved by d at the test), T = b (W / BETA - d) with W of the
// standard smallest-extreme law, whose chances are exact given the refit.
class RefitLaw {
 public:
  RefitLaw(double BETA, std::vector<double> shape, std::vector<double> moved)
      : BETA_(BETA), shape_(std::move(shape)), moved_(std::move(moved)) {}
  bool Empty() const { return shape_.empty(); }
  double Below(double t) const {
    return Mean([&](double w) { return -std::expm1(-std::exp(w)); }, t);
  }
  double Above(double t) const {
    return Mean([&](double w) { return std::exp(-std::exp(w)); }, t);
  }
  double Density(double t) const {
    double sum = 0;
    for (std::size_t s = 0; s < shape_.size(); ++s) {
      const double w = BETA_ * (t / shape_[s] + moved_[s]);
      sum += BETA_ / shape_[s] * std::exp(w - std::exp(w));
    }
    return sum / static_cast<double>(shape_.size());
  }

 private:
  template <class Chance>
  double Mean(Chance chance, double t) const {
    double sum = 0;
    for (std::size_t s = 0; s < shape_.size(); ++s) {
      sum += chance(BETA_ * (t / shape_[s] + moved_[s]));
    }
    return sum / static_cast<double>(shape_.size());
  }
  double BETA_;
  std::vector<double> shape_, moved_;
};

// The refits of simulations first..first+count-1 of a test's series, whose
// generator is seeded with `seed`: each simulation draws one number per test,
// so simulation s starts s * m draws into the stream whichever block it falls
// in, and the blocks joined in order are the refits of one pass.
struct RefitBlock {
  std::vector<double> shape, moved;
};

RefitBlock SimulatedRefits(const LinearCurve& curve, const Eigen::VectorXd& at, double BETA,
                           bool shapeHeld, unsigned long long seed, int first, int count) {
  std::mt19937_64 generator(seed);
  const std::size_t m = curve.offset.size();
  generator.discard(static_cast<unsigned long long>(first) * m);
  std::vector<double> lnN(m);
  std::vector<bool> stopped(m);
  const double lnLimit = curve.censored ? std::log(curve.runoutLimit) : 0;
  RefitBlock block;
  Eigen::VectorXd delta;
  double beta = 0;
  for (int s = first; s < first + count; ++s) {
    for (std::size_t i = 0; i < m; ++i) {
      const double life = curve.offset[i] + std::log(-std::log(Uniform(generator))) / BETA;
      stopped[i] = curve.censored && life > lnLimit;
      lnN[i] = stopped[i] ? lnLimit : life;
    }
    if (!FitLinearWeibull(curve, lnN, stopped, BETA, shapeHeld, delta, beta)) continue;
    block.shape.push_back(beta);
    block.moved.push_back(at.size() > 0 ? at.dot(delta) : 0.0);
  }
  return block;
}

// The two-sided tail probability of a standardised life t: the chance of a
// life the refits' law finds no more likely than t, on either side of its
// mode. The law is skewed, so equal tails would spend half the level on
// long lives that its light upper tail makes rare; ranking by density spends
// it where lives that unlikely fall. By golden section for the mode and
// bisection for the life of equal density on the other side.
void DensityTails(const RefitLaw& law, double t, double& below, double& above) {
  double lo = -10, hi = 10;
  const double golden = 0.5 * (std::sqrt(5.0) - 1);
  // Each step's inner point is usually, to the last bit, one of the last
  // step's: its density is then taken from there rather than summed again.
  double seen[2] = {std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::quiet_NaN()};
  double seenDensity[2] = {0, 0};
  auto density = [&](double x) {
    for (int j = 0; j < 2; ++j) {
      if (x == seen[j]) return seenDensity[j];
    }
    return law.Density(x);
  };
  for (int i = 0; i < 100; ++i) {
    const double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
    const double d1 = density(x1), d2 = density(x2);
    seen[0] = x1, seen[1] = x2, seenDensity[0] = d1, seenDensity[1] = d2;
    if (d1 < d2) {
      lo = x1;
    } else {
      hi = x2;
    }
  }
  const double mode = 0.5 * (lo + hi), level = law.Density(t);
  // From the mode outwards on the other side until the density falls below t's.
  const double side = t < mode ? 1 : -1;
  double near = 0, far = 1;
  while (law.Density(mode + side * far) > level && far < 1e6) near = far, far *= 2;
  auto denser = [&](double distance) { return law.Density(mode + side * distance) > level; };
  const double match = mode + side * FindEnd(near, far, denser, {200, 0}).Middle();
  below = law.Below(std::min(t, match));
  above = law.Above(std::max(t, match));
}

// F(N) and 1 - F(N) of a new life at a median ETA under the lognormal
// scatter, read against Student's t with m - p degrees of freedom as an
// externally studentised residual of a regression is: the maximum-likelihood
// scatter of m failures with p fitted curve constants is too small by
// sqrt(m/(m - p)), and the curve's own error at the test's amplitude adds the
// test's leverage times the variance of ln N.
void LognormalTails(double SIGMA, int m, int p, double leverage, double x, double& below,
                    double& above, double& residual) {
  const double widen = m > p ? std::sqrt(double(m) / (m - p)) : 1;
  residual = x / (SIGMA * widen * std::sqrt(1 + leverage));
  if (m > p) {
    const boost::math::students_t_distribution<double> t(m - p);
    below = boost::math::cdf(t, residual);
    above = boost::math::cdf(boost::math::complement(t, residual));
  } else {
    below = 0.5 * std::erfc(-residual / std::sqrt(2.0));
    above = 0.5 * std::erfc(residual / std::sqrt(2.0));
  }
}

// The leverage of a new test of gradient `at` under the linearised curve
// fitted to the failures of the rest: at' (sum x x')^-1 at.
double Leverage(const LinearCurve& curve, const Eigen::VectorXd& at) {
  const int q = static_cast<int>(at.size());
  if (q == 0) return 0;
  Eigen::MatrixXd information = Eigen::MatrixXd::Zero(q, q);
  for (std::size_t i = 0; i < curve.slope.size(); ++i) {
    if (!curve.runout[i]) information += curve.slope[i] * curve.slope[i].transpose();
  }
  const Eigen::LDLT<Eigen::MatrixXd> solved(information);
  if (solved.info() != Eigen::Success) return 0;
  const double leverage = at.dot(solved.solve(at));
  return std::isfinite(leverage) && leverage > 0 ? leverage : 0;
}

// The rest's curve linearised at the fit p without the test; false when a
// gradient is not finite.
bool Linearise(const MeasurementTable& rest, int n, double E, const Vector& p,
               const std::vector<int>& free, LinearCurve& curve) {
  Eigen::VectorXd g;
  for (int k = 1; k <= n; ++k) {
    const double eps_a = rest[k][1];
    if (!(eps_a > 0 && std::isfinite(eps_a)) || !(rest[k][2] > 0)) continue;
    if (!EtaGradient(E, p, free, eps_a, g)) return false;
    curve.offset.push_back(std::log(SolveEta(eps_a, E, p[1], p[2], p[3], p[4])));
    curve.slope.push_back(g);
    curve.runout.push_back(rest[k].runout);
    if (rest[k].runout) {
      curve.runoutLimit = curve.censored ? std::max(curve.runoutLimit, rest[k][2]) : rest[k][2];
      curve.censored = true;
    }
  }
  return true;
}

MeasurementTable Without(const MeasurementTable& table, int n, int k) {
  MeasurementTable rest;
  rest.reserve(static_cast<std::size_t>(n));
  for (int j = 0; j <= n; ++j) {
    if (j != k) rest.push_back(table[static_cast<std::size_t>(j)]);
  }
  return rest;
}

}  // namespace

std::vector<TailProbability> LeaveOneOutTails(const LeaveOneOutInput& in) {
  std::vector<TailProbability> tails;
  const MeasurementTable& table = *in.table;
  int failures = 0;
  for (int k = 1; k <= in.n; ++k) failures += table[k].runout ? 0 : 1;
  // The fitted curve constants (sig_f, b, eps_f, c) that are not held.
  std::vector<int> free;
  for (int i = 1; i <= 4; ++i) {
    const bool held = std::any_of(in.fixed.begin(), in.fixed.end(), [i](const auto& f) {
      return static_cast<int>(f.constant) == i - 1;
    });
    if (!held) free.push_back(i);
  }
  const int fitted = static_cast<int>(free.size());
  const bool shapeHeld = std::any_of(in.fixed.begin(), in.fixed.end(), [](const auto& f) {
    return f.constant == confidence::Constant::Shape;
  });
  // Each test's simulations draw from a generator of their own, seeded from
  // the data and the test's row, so the same file gives the same p-values.
  const unsigned long long dataSeed = confidence::DataSeed(table, in.n);
  std::vector<int> judged;
  for (int k = 1; k <= in.n; ++k) {
    const double eps_a = table[k][1], N = table[k][2];
    if (!table[k].runout && eps_a > 0 && std::isfinite(eps_a) && N > 0 && std::isfinite(N)) {
      judged.push_back(k);
    }
  }
  // Each failure's refit and simulations depend on the data alone, so they
  // go over the shared pool, a slot each, in file order whatever the thread
  // count: first every refit without its test, then every test's simulated
  // series in blocks (far more tasks than tests, so the pool's threads end
  // together), then each test's tail probability from its blocks.
  tails.assign(judged.size(), TailProbability{});
  struct Pending {
    bool simulate = false;
    LinearCurve linear;
    Eigen::VectorXd at;
    double BETA = 0;
  };
  std::vector<Pending> pending(judged.size());
  const auto finish = [&](TailProbability& t, double below, double above, bool shortLife) {
    // Under the lognormal scatter, equal tails; under the Weibull one,
    // the chance of a life as unlikely as this one on either side.
    t.probability = in.scatter == confidence::Scatter::Lognormal
                        ? std::min(1.0, 2 * std::min(below, above))
                        : std::min(1.0, below + above);
    t.shortLife = in.scatter == confidence::Scatter::Lognormal ? below < above : shortLife;
    t.computed = !std::isnan(t.probability);
    if (!t.computed) t.why = "its tail probability is not a number";
  };
  const auto failed = [](TailProbability& t, const std::exception& e) {
    t.why = std::string("the fit without it failed: ") + e.what();
  };
  ParallelFor(in.threads, static_cast<int>(judged.size()), [&](int index) {
    const int k = judged[static_cast<std::size_t>(index)];
    const double eps_a = table[k][1], N = table[k][2];
    TailProbability& t = tails[static_cast<std::size_t>(index)];
    Pending& later = pending[static_cast<std::size_t>(index)];
    t.record = k;
    if (failures - 1 <= fitted) {
      // The fit without it has no failure to spare for the curve's error.
      t.why = "too few failures without it to judge it";
      return;
    }
    const MeasurementTable rest = Without(table, in.n, k);
    confidence::AnalysisInput input;
    input.table = &rest;
    input.n = in.n - 1;
    input.E = in.E;
    input.starts = {in.estimate};
    input.fileParameters = in.estimate;
    // The estimate's Cost with every test is no Cost of the rest: any
    // refit of finite Cost replaces it.
    input.fileCost = std::numeric_limits<double>::infinity();
    input.scatter = in.scatter;
    input.fixed = in.fixed;
    input.limits = in.limits;
    input.stresses = in.stresses;
    input.threads = in.threads;
    try {
      const confidence::Optimum refit = confidence::Refine(input);
      const Vector& p = refit.refined;
      StrainLifeCurve curve;
      curve.E = in.E;
      curve.sig_f = p[1];
      curve.b = p[2];
      curve.eps_f = p[3];
      curve.c = p[4];
      curve.scatter = in.scatter;
      (in.scatter == confidence::Scatter::Weibull ? curve.BETA : curve.SIGMA) = p[5];
      if (in.scatter != confidence::Scatter::Weibull) curve.BETA = 1;
      if (!curve.IsFalling()) {
        t.why = "the fit without it gives no falling curve";
      } else {
        double below = 0, above = 0;
        const double x = std::log(N / curve.EtaAtStrain(eps_a));
        if (!Linearise(rest, in.n - 1, in.E, p, free, later.linear) ||
            !EtaGradient(in.E, p, free, eps_a, later.at)) {
          below = above = std::numeric_limits<double>::quiet_NaN();
        } else if (in.scatter == confidence::Scatter::Lognormal) {
          LognormalTails(p[5], failures - 1, fitted, Leverage(later.linear, later.at), x, below,
                         above, t.residual);
        } else {
          t.residual = p[5] * x;
          later.simulate = true;
          later.BETA = p[5];
          return;
        }
        finish(t, below, above, false);
      }
    } catch (const std::exception& e) {
      failed(t, e);
    }
  });
  constexpr int kBlocks = 8;
  constexpr int kPerBlock = (kOutlierSimulations + kBlocks - 1) / kBlocks;
  std::vector<RefitBlock> blocks(judged.size() * kBlocks);
  std::vector<char> blockFailed(blocks.size(), 0);
  std::vector<std::string> blockWhy(blocks.size());
  ParallelFor(in.threads, static_cast<int>(blocks.size()), [&](int task) {
    const std::size_t index = static_cast<std::size_t>(task / kBlocks);
    const Pending& later = pending[index];
    if (!later.simulate) return;
    const int first = (task % kBlocks) * kPerBlock;
    const int count = std::min(kPerBlock, kOutlierSimulations - first);
    if (count <= 0) return;
    try {
      blocks[static_cast<std::size_t>(task)] =
          SimulatedRefits(later.linear, later.at, later.BETA, shapeHeld,
                          dataSeed + static_cast<unsigned long long>(judged[index]), first, count);
    } catch (const std::exception& e) {
      blockFailed[static_cast<std::size_t>(task)] = 1;
      blockWhy[static_cast<std::size_t>(task)] = e.what();
    }
  });
  ParallelFor(in.threads, static_cast<int>(judged.size()), [&](int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (!pending[i].simulate) return;
    TailProbability& t = tails[i];
    try {
      std::vector<double> shape, moved;
      for (std::size_t c = i * kBlocks; c < (i + 1) * kBlocks; ++c) {
        if (blockFailed[c]) throw std::runtime_error(blockWhy[c]);
        shape.insert(shape.end(), blocks[c].shape.begin(), blocks[c].shape.end());
        moved.insert(moved.end(), blocks[c].moved.begin(), blocks[c].moved.end());
      }
      const RefitLaw law(pending[i].BETA, std::move(shape), std::move(moved));
      double below = 0, above = 0;
      bool shortLife = false;
      if (law.Empty()) {
        below = above = std::numeric_limits<double>::quiet_NaN();
      } else {
        DensityTails(law, t.residual, below, above);
        shortLife = law.Below(t.residual) < law.Above(t.residual);
      }
      finish(t, below, above, shortLife);
    } catch (const std::exception& e) {
      failed(t, e);
    }
  });
  // Holm: the i-th smallest (from 0) of the m computed times m - i, never
  // below the one before.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    if (tails[i].computed) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return tails[x].probability < tails[y].probability;
  });
  const double m = static_cast<double>(order.size());
  double running = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    TailProbability& t = tails[order[i]];
    running = std::max(running, std::min(1.0, (m - static_cast<double>(i)) * t.probability));
    t.corrected = running;
    t.flagged = t.corrected < kOutlierLevel;
  }
  return tails;
}

std::vector<DesignLifeChange> OutlierEffect::AtLowestAmplitude() const {
  std::vector<DesignLifeChange> lowest;
  for (const DesignLifeChange& change : changes) {
    auto same = std::find_if(lowest.begin(), lowest.end(), [&](const DesignLifeChange& l) {
      return l.R == change.R && l.C == change.C;
    });
    if (same == lowest.end()) {
      lowest.push_back(change);
    } else if (change.strainAmplitude < same->strainAmplitude) {
      *same = change;
    }
  }
  return lowest;
}

const TailProbability* OutlierAnalysis::Of(int record) const {
  for (const TailProbability& t : tails) {
    if (t.record == record) return &t;
  }
  return nullptr;
}

int OutlierAnalysis::Flagged() const {
  return static_cast<int>(std::count_if(tails.begin(), tails.end(),
                                        [](const TailProbability& t) { return t.flagged; }));
}

}  // namespace enfit::report
