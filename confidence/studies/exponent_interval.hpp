#pragma once
#include "confidence/engine/confidence_analysis.hpp"

namespace enfit::confidence {

// The profile-likelihood interval of c' = b + c, the exponent of the plastic
// term and so the fatigue ductility exponent of the conventional form
// eps_a = sig_f/E (2N)^b + eps_f (2N)^c': the smallest and largest b + c of
// all parameter vectors within the search bounds whose Cost is at or below
// threshold. estimate is the optimum the region is centred on (positions
// 1..5) and estimateCost its Cost. Each end's vector is checked with the
// fit's own Cost; an end the search overshot is drawn back towards the
// estimate. An end where b or c sits on its bound on the end's side is
// marked atBound: the box, not the data, stops it there. With the lognormal
// scatter every Cost is the model's exact one. With constants held the
// region is the held model's, and with ranges narrowed (limits) within them;
// a held c' is its own interval, marked fixed. Each end is searched at its
// own threshold (thresholds.lower, thresholds.upper), as the analysis
// calibrates them.
Interval ExponentSumInterval(const MeasurementTable& table, int n, double E, const Vector& estimate,
                             double estimateCost, EndThresholds thresholds,
                             Scatter scatter = Scatter::Weibull, const FixedConstants& fixed = {},
                             const RangeLimits& limits = {}, StressResponses stresses = {});

// Both ends at one threshold.
inline Interval ExponentSumInterval(const MeasurementTable& table, int n, double E,
                                    const Vector& estimate, double estimateCost, double threshold,
                                    Scatter scatter = Scatter::Weibull,
                                    const FixedConstants& fixed = {}) {
  return ExponentSumInterval(table, n, E, estimate, estimateCost,
                             EndThresholds{threshold, threshold}, scatter, fixed);
}

}  // namespace enfit::confidence
