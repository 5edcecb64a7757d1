#include "confidence/studies/cyclic_curve.hpp"

#include <algorithm>
#include <array>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

#include "confidence/engine/statement.hpp"
#include "numeric/end_finder.hpp"

namespace enfit::confidence {

namespace {

// The curve's two constants as the search sees them: ln K' and n'.
using Constants = std::array<double, 2>;

// The sums of one evaluation: sse, J^T r and J^T J with J = d ln sigma /
// d(lnK, n') and r the residuals of ln sigma_a.
struct Sums {
  double sse = 0;
  std::array<double, 2> gradient{};  // J^T r
  double h00 = 0, h01 = 0, h11 = 0;  // J^T J
};

Sums Evaluate(const CyclicCurve& curve, const std::vector<double>& stress, const Constants& c) {
  Sums s;
  for (int k : curve.used) {
    double byLnK = 0, byN = 0;
    const double x =
        CurveLogStress(curve.strainAmplitude[k], curve.modulus[k], c[0], c[1], &byLnK, &byN);
    const double r = std::log(stress[k]) - x;
    s.sse += r * r;
    s.gradient[0] += byLnK * r;
    s.gradient[1] += byN * r;
    s.h00 += byLnK * byLnK;
    s.h01 += byLnK * byN;
    s.h11 += byN * byN;
  }
  return s;
}

struct Box {
  Constants lower, upper;
  Constants Clamped(Constants c) const {
    for (int i = 0; i < 2; ++i) c[i] = std::min(upper[i], std::max(lower[i], c[i]));
    return c;
  }
};

Box BoxFor(double E) {
  return {{std::log(E / kStrengthRange), kLowestHardening},
          {std::log(E * kStrengthRange / 1e4), kHighestHardening}};
}

// Levenberg-Marquardt on both constants, or on the one not held when
// `held` is 0 or 1 (the profile): steps that lower the residual sum of
// squares are taken, the damping falls after each and rises after a refused
// one, until a step no longer lowers the sum measurably.
double Minimise(const CyclicCurve& curve, const std::vector<double>& stress, const Box& box,
                Constants& c, int held = -1) {
  Sums s = Evaluate(curve, stress, c);
  double damping = 1e-3;
  for (int iteration = 0; iteration < 500 && s.sse > 0; ++iteration) {
    double d0 = 0, d1 = 0;
    const double a = s.h00 * (1 + damping), d = s.h11 * (1 + damping), o = s.h01;
    if (held == 1) {
      d0 = a > 0 ? s.gradient[0] / a : 0;
    } else if (held == 0) {
      d1 = d > 0 ? s.gradient[1] / d : 0;
    } else {
      const double det = a * d - o * o;
      if (!(det > 0)) break;
      d0 = (d * s.gradient[0] - o * s.gradient[1]) / det;
      d1 = (a * s.gradient[1] - o * s.gradient[0]) / det;
    }
    const Constants next = box.Clamped({c[0] + d0, c[1] + d1});
    if (next == c) break;
    const Sums t = Evaluate(curve, stress, next);
    if (t.sse < s.sse) {
      const bool settled = s.sse - t.sse <= 1e-14 * s.sse;
      c = next;
      s = t;
      damping = std::max(damping / 10, 1e-12);
      if (settled) break;
    } else {
      damping *= 10;
      if (damping > 1e12) break;
    }
  }
  return s.sse;
}

// One end of the profile interval of constant `which` (0: ln K', 1: n') on
// the side `direction` (-1 or +1): where the profile residual sum of squares
// reaches `limit`, first bracketed by steps that double from `step`, then
// bisected. atBound when the profile stays below the limit up to the box.
double ProfileEnd(const CyclicCurve& curve, const std::vector<double>& stress, const Box& box,
                  const Constants& estimate, int which, int direction, double step, double limit,
                  bool& atBound) {
  auto profile = [&](double value, Constants& c) {
    c[which] = value;
    return Minimise(curve, stress, box, c, which);
  };
  const double edge = direction < 0 ? box.lower[which] : box.upper[which];
  double inside = estimate[which], outside = estimate[which];
  Constants c = estimate;
  atBound = false;
  for (int i = 0;; ++i) {
    const double trial = estimate[which] + direction * step * std::ldexp(1.0, i);
    if ((trial - edge) * direction >= 0 || i > 60) {
      Constants atEdge = c;
      if (profile(edge, atEdge) < limit) {
        atBound = true;
        return edge;
      }
      outside = edge;
      break;
    }
    Constants moved = c;
    if (profile(trial, moved) >= limit) {
      outside = trial;
      break;
    }
    inside = trial;
    c = moved;
  }
  // Each minimisation starts from the one of the nearest point inside.
  auto isInside = [&](double value) {
    Constants moved = c;
    if (!(profile(value, moved) < limit)) return false;
    c = moved;
    return true;
  };
  return FindEnd(inside, outside, isInside, {60, 0}).Middle();
}

// The least-squares line of ln sigma_a on ln eps_pa of the tests with a
// positive plastic part, where it exists with a hardening exponent in the box;
// else n' = 0.15 through the test of the highest strain amplitude.
Constants StartingLine(const CyclicCurve& curve, const std::vector<double>& stress) {
  double meanX = 0, meanY = 0;
  int m = 0;
  for (int k : curve.used) {
    if (!(curve.plasticStrain[k] > 0)) continue;
    meanX += std::log(curve.plasticStrain[k]);
    meanY += std::log(stress[k]);
    ++m;
  }
  if (m >= 2) {
    meanX /= m;
    meanY /= m;
    double sxx = 0, sxy = 0;
    for (int k : curve.used) {
      if (!(curve.plasticStrain[k] > 0)) continue;
      const double dx = std::log(curve.plasticStrain[k]) - meanX;
      sxx += dx * dx;
      sxy += dx * (std::log(stress[k]) - meanY);
    }
    const double slope = sxx > 0 ? sxy / sxx : 0;
    if (slope > kLowestHardening && slope < kHighestHardening) {
      return {meanY - slope * meanX, slope};
    }
  }
  int top = curve.used.front();
  for (int k : curve.used) {
    if (curve.strainAmplitude[k] > curve.strainAmplitude[top]) top = k;
  }
  const double eps_pa = std::max(curve.plasticStrain[top], 0.1 * curve.strainAmplitude[top]);
  return {std::log(stress[top]) - 0.15 * std::log(eps_pa), 0.15};
}

// The fit of `curve`'s tests to `stress` by maximum likelihood, recorded in
// `curve`; the estimate's constants (ln K', n') go with `box` to the
// intervals.
Stated<Constants> Fit(CyclicCurve& curve, const std::vector<double>& stress, const Box& box) {
  bool distinct = false;
  for (int k : curve.used) {
    distinct = distinct || curve.strainAmplitude[k] != curve.strainAmplitude[curve.used.front()];
  }
  if (curve.TestsUsed() < 2 || !distinct) {
    return Stated<Constants>::NotMade(Unmade::TooFewData,
                                      "fewer than two tests at distinct strain amplitudes");
  }
  Constants c = box.Clamped(StartingLine(curve, stress));
  curve.sse = Minimise(curve, stress, box, c);
  curve.fitted = std::isfinite(curve.sse);
  curve.K = std::exp(c[0]);
  curve.n = c[1];
  if (!curve.fitted) {
    return Stated<Constants>::NotMade(Unmade::NotFinite,
                                      "the sum of squares is not a finite number at the fit");
  }
  return c;
}

CyclicCurve DesignOf(const CyclicCurve& design) {
  CyclicCurve curve;
  curve.strainAmplitude = design.strainAmplitude;
  curve.modulus = design.modulus;
  curve.elasticStrain = design.elasticStrain;
  curve.plasticStrain = design.plasticStrain;
  curve.used = design.used;
  curve.runModulus = design.runModulus;
  return curve;
}

}  // namespace

CyclicCurve FitCyclicCurve(const MeasurementTable& table, int n, const std::vector<double>& stress,
                           const std::vector<double>& modulus, double E, double level) {
  CyclicCurve curve;
  curve.runModulus = E;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  curve.strainAmplitude.assign(size, 0.0);
  curve.modulus.assign(size, E);
  curve.elasticStrain.assign(size, 0.0);
  curve.plasticStrain.assign(size, 0.0);
  for (int k = 1; k <= n; ++k) {
    const double specimenE =
        static_cast<std::size_t>(k) < modulus.size() && std::isfinite(modulus[k]) && modulus[k] > 0
            ? modulus[k]
            : E;
    curve.strainAmplitude[k] = table[k][1];
    curve.modulus[k] = specimenE;
    curve.elasticStrain[k] = stress[k] / specimenE;
    curve.plasticStrain[k] = table[k][1] - curve.elasticStrain[k];
    if (stress[k] > 0 && std::isfinite(stress[k]) && table[k][1] > 0) curve.used.push_back(k);
  }
  const Box box = BoxFor(E);
  const Stated<Constants> fit = Fit(curve, stress, box);
  if (!fit.Made()) return curve;
  const Constants& c = *fit;
  const int m = curve.TestsUsed();
  if (m < 3) return curve;
  const int dof = m - 2;
  curve.residualSd = std::sqrt(curve.sse / dof);
  if (!(level > 0 && level < 1) || !(curve.sse > 0)) return curve;
  curve.hasIntervals = true;
  curve.level = level;
  const double t =
      boost::math::quantile(boost::math::students_t_distribution<double>(dof), (1 + level) / 2);
  const double s2 = curve.sse / dof;
  const double limit = curve.sse + t * t * s2;
  // The first steps: the standard errors of the linearised fit.
  const Sums at = Evaluate(curve, stress, c);
  const double det = at.h00 * at.h11 - at.h01 * at.h01;
  const double seLnK = det > 0 ? std::sqrt(s2 * at.h11 / det) : 0.1;
  const double seN = det > 0 ? std::sqrt(s2 * at.h00 / det) : 0.01;
  curve.KLower =
      std::exp(ProfileEnd(curve, stress, box, c, 0, -1, seLnK, limit, curve.KLowerAtBound));
  curve.KUpper =
      std::exp(ProfileEnd(curve, stress, box, c, 0, +1, seLnK, limit, curve.KUpperAtBound));
  curve.nLower = ProfileEnd(curve, stress, box, c, 1, -1, seN, limit, curve.nLowerAtBound);
  curve.nUpper = ProfileEnd(curve, stress, box, c, 1, +1, seN, limit, curve.nUpperAtBound);
  return curve;
}

CyclicCurve RefitCyclicCurve(const CyclicCurve& design, const std::vector<double>& stress) {
  CyclicCurve curve = DesignOf(design);
  Fit(curve, stress, BoxFor(curve.runModulus));
  return curve;
}

StressResponses ResponsesOf(const CyclicCurve& curve, const std::vector<double>& stress) {
  StressResponses responses;
  for (int k : curve.used) {
    responses.strainAmplitude.push_back(curve.strainAmplitude[k]);
    responses.modulus.push_back(curve.modulus[k]);
    responses.logStress.push_back(std::log(stress[k]));
  }
  return responses;
}

double CyclicResiduals(const CyclicCurve& curve, const std::vector<double>& stress, double lnK,
                       double n, double* byLnK, double* byN) {
  return StressResiduals(ResponsesOf(curve, stress), lnK, n, byLnK, byN);
}

}  // namespace enfit::confidence
