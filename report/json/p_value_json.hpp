#pragma once
#include <nlohmann/json.hpp>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"

namespace enfit::report {

// A test's p-value as every JSON file gives it: p_value, how it was made
// (p_value_method "monte_carlo" or "chi_square"), the simulated statistics it
// rests on (simulations, B) and of those the ones at or above the data's
// (simulations_at_least, k; p_value = (1 + k) / (B + 1)). All null (and
// simulations 0) for a test that was not made.
inline void AddPValue(nlohmann::ordered_json& j, const PValueFinding& p, bool made = true) {
  using Json = nlohmann::ordered_json;
  j["p_value"] = made ? Json(p.value) : Json(nullptr);
  j["p_value_method"] = made ? Json(PValueMethodLabel(p.method)) : Json(nullptr);
  j["simulations"] = made ? p.simulations : 0;
  j["simulations_at_least"] = made && p.Simulated() ? Json(p.atLeast) : Json(nullptr);
}

}  // namespace enfit::report
