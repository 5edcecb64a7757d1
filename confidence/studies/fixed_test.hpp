#pragma once
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/studies/simulated_p_value.hpp"
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// The likelihood-ratio test of constants held at values from elsewhere:
// W = 2 (Cost held - Cost free) is asymptotically chi-square with as many
// degrees of freedom as constants held. In series of a few tests per
// amplitude it is not: a held shape makes W too large (the free shape comes
// out too high), a held c' too small, and its tail differs from the law's
// by more than a scale. So W is read against its own distribution: series
// of the data's own design are drawn from the held estimate (the values then
// true), each is refitted free and held by local searches from it, and the
// p-value is the share of their W at or above the data's (MonteCarloPValue).
// The mean of their W over the degrees of freedom, never below 1, is kept as
// the scale f by which the law is off in the mean.
struct HeldConstantsTest {
  double statistic = 0;
  int dof = 0;
  PValue pValue;           // by simulation; the chi-square one without series
  double plainPValue = 1;  // of the chi-square law alone
  int series = 0;          // simulated series asked for (0: not calibrated)
  int used = 0;            // of which both refits gave a finite Cost
  double meanStatistic = 0;
  double factor = 1;
};

// statistic: of the data; heldEstimate (positions 1..5) the held model's
// estimate. Deterministic: series k draws from the generator seeded k + 1
// (plus the data's seed, as every SimulatedSeries), whatever the thread count.
HeldConstantsTest TestHeldConstants(const MeasurementTable& table, int n, double E, Scatter scatter,
                                    const FixedConstants& fixed, const Vector& heldEstimate,
                                    double statistic, int series, int threads);

}  // namespace enfit::confidence
