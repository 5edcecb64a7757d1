#include "confidence/studies/exponent_interval.hpp"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "confidence/engine/region_search.hpp"

namespace enfit::confidence {

namespace {

// Fractions of the way from the estimate to an end, from the end inwards, as
// the analysis draws back its own ends.
constexpr double kPullBack[] = {1 - 1e-4, 1 - 1e-3, 0.99, 0.95, 0.9, 0.75, 0.5, 0.25, 0};

}  // namespace

Interval ExponentSumInterval(const MeasurementTable& table, int n, double E, const Vector& estimate,
                             double estimateCost, EndThresholds thresholds, Scatter scatter,
                             const FixedConstants& fixed, const RangeLimits& limits,
                             StressResponses stresses) {
  const SearchBounds bounds = SearchBounds::For(scatter, fixed, limits);
  if (bounds.HoldsDuctilityExponent()) {
    Interval held;
    held.fixed = true;
    for (End* end : {&held.lower, &held.upper}) {
      end->value = bounds.ductilityExponent;
      end->at = estimate;
      end->cost = estimateCost;
    }
    return held;
  }
  const SmoothCost cost(table, n, E, scatter, bounds, std::move(stresses));
  // The fit's own Cost of the lives, and the stresses' exact term.
  auto checked = [&](const Vector& p) {
    const Working w = ToWorking(p, bounds);
    return scatter == Scatter::Weibull ? Cost(table, n, E, p) + cost.StressPart(w)
                                       : cost.Value(w, nullptr);
  };
  const Working start = ToWorking(estimate, bounds);
  // The region is searched around the smooth Cost's own minimum, with the
  // same margin above it as the threshold above the estimate's Cost.
  const LocalMinimum minimum = MinimiseFrom(cost, start, bounds);
  const Working centre =
      !minimum.Failed() && minimum.cost <= cost.Value(start, nullptr) ? minimum.w : start;
  const double centreCost = cost.Value(centre, nullptr);
  const Curvature curvature = CurvatureAt(cost, centre, bounds);
  const Target target = Target::ExponentSum();

  Interval interval;
  for (int direction : {-1, +1}) {
    End& end = direction < 0 ? interval.lower : interval.upper;
    const double threshold = direction < 0 ? thresholds.lower : thresholds.upper;
    const double smoothThreshold = centreCost + (threshold - estimateCost);
    end.threshold = threshold;
    bool found = false;
    Working reached = centre;
    std::optional<Reason> failure;  // what a search threw, if one did
    for (double margin : {3e-4, 3e-3, 3e-2}) {
      try {
        reached = ConstrainedExtreme(cost, target, direction, smoothThreshold - margin, centre,
                                     curvature, bounds);
      } catch (const std::exception& e) {
        // NLopt's generic failure, as RunLocalSearch reads an exception of
        // the objective.
        failure = SearchFailure(NLOPT_FAILURE, e.what());
        break;
      }
      const Vector at = ToParameters(reached, bounds);
      const double atCost = checked(at);
      if (atCost <= threshold) {
        end.at = at;
        end.cost = atCost;
        found = true;
        break;
      }
    }
    if (!found) {
      // Drawn back towards the estimate, which passes.
      for (double t : kPullBack) {
        Working w;
        for (int i = 0; i < kParameterCount; ++i) w[i] = centre[i] + t * (reached[i] - centre[i]);
        end.at = t == 0 ? estimate : ToParameters(w, bounds);
        end.cost = t == 0 ? estimateCost : checked(end.at);
        if (end.cost <= threshold) break;
      }
    }
    end.value = end.at[2] + end.at[4];
    // The interval holds the estimate's own exponent, which passes.
    if (direction * (estimate[2] + estimate[4] - end.value) > 0) {
      end.at = estimate;
      end.cost = estimateCost;
      end.value = estimate[2] + estimate[4];
    }
    // Either exponent on its bound on this side stops b + c there (a held
    // exponent is on both of its bounds and stops nothing).
    auto onBound = [&](int i) {
      return bounds.lower[i] < bounds.upper[i] &&
             end.at[i] == (direction < 0 ? bounds.lower[i] : bounds.upper[i]);
    };
    end.atBound = onBound(2) || onBound(4) ||
                  BoxStopsEnd(cost, target, direction, ToWorking(end.at, bounds), bounds);
    if (!found && failure) {
      // A search that threw found no end; the vector drawn back is no bound.
      failure->why = "its search failed: " + failure->why;
      end.statement = Statement(*failure);
    } else if (!(end.cost <= threshold) || !std::isfinite(end.value)) {
      end.statement =
          Statement::NotMade(Unmade::NoVectorWithinThreshold,
                             "no parameter vector with a Cost at or below the threshold was found");
    }
  }
  return interval;
}

}  // namespace enfit::confidence
