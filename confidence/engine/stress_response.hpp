#pragma once
#include <vector>

#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// The half-life stress amplitudes as a second response to the controlled
// strain. Where the strain-life constants describe the material, its cyclic
// curve is theirs: the elastic and plastic terms of one life are sigma_a/E
// and eps_pa, so n' = b/c' and K' = sig_f/eps_f^n' (c' = b + c). Each
// measured ln sigma_a is then normal about the stress that solves
// eps_a = sigma/E_i + (sigma/K')^(1/n') at the test's strain amplitude and
// modulus, with one scatter s. Profiled over s, the stresses add
// (m/2) ln SSE to the lives' Cost (m tests with a stress, SSE the residual
// sum of squares of ln sigma_a), up to a constant, so every likelihood-ratio
// statement of the lives carries over to both responses.
struct StressResponses {
  // The tests with a stress amplitude, in file order (0-based).
  std::vector<double> strainAmplitude;
  std::vector<double> modulus;    // the specimen's E, else the run's
  std::vector<double> logStress;  // ln sigma_a as measured
  int Count() const { return static_cast<int>(logStress.size()); }
  bool Empty() const { return logStress.empty(); }
};

// ln sigma at strain amplitude eps_a > 0 on the curve of ln K' = lnK and n'
// with modulus E: the root of eps_a = sigma/E + (sigma/K')^(1/n'), by a
// bracketed Newton iteration to full precision. byLnK and byN (either may be
// null) receive its derivatives, by implicit differentiation.
double CurveLogStress(double eps_a, double E, double lnK, double n, double* byLnK, double* byN);

// n' = b/c' and ln K' = ln sig_f - n' ln eps_f of a parameter vector
// (positions 1..5).
double ImpliedHardening(const Vector& parameters);
double ImpliedLogStrength(const Vector& parameters);

// SSE of ln sigma_a about the curve of ln K' = lnK and n', with its
// derivatives by lnK and n (either may be null).
double StressResiduals(const StressResponses& stresses, double lnK, double n,
                       double* byLnK = nullptr, double* byN = nullptr);

// The stresses' share of the joint Cost at working point w (ln sig_f, b,
// ln eps_f, c or c', ln shape): (m/2) ln SSE about the implied curve.
// ductilityCoordinate: coordinate 4 is c' = b + c. gradient (may be null)
// receives dTerm/dw; its fifth entry is 0.
double StressTerm(const StressResponses& stresses, const double* w, bool ductilityCoordinate,
                  double* gradient);

// The maximum-likelihood scatter s of ln sigma_a about the curve implied by
// the parameters: sqrt(SSE / m).
double StressScatter(const StressResponses& stresses, const Vector& parameters);

// Stresses of the same tests drawn about the curve the parameters imply with
// scatter sd, from a generator seeded with DataSeed(design) + `seed` (one
// standard normal draw a test, in file order, the same on every platform).
StressResponses SimulatedStresses(const StressResponses& design, const Vector& parameters,
                                  double sd, unsigned long long seed);

// Simulated series k draws its lives with seed k and its stresses with
// kStressSeedOffset + k (each plus its data's seed), so the two never share
// draws.
inline constexpr unsigned long long kStressSeedOffset = 1ULL << 40;

}  // namespace enfit::confidence
