#pragma once
#include <string>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"

// The names and wordings the report gives things, shared by the analysis's
// notes and every view, so that a statement reads the same everywhere.
namespace enfit::report {

// A probability as a percentage without needless digits: 0.1 -> "10".
std::string PercentText(double p);

// The name of parameter position (1..5) under a scatter: BETA or SIGMA in 5.
const char* ParameterName(confidence::Scatter scatter, int position);

// A design curve as the report names it: "R90C95".
std::string DesignName(double R, double C);

// The sentence for a life bound the analysis could not find, as the life
// table and the JSON notes give it.
std::string MissingLifeBound(const char* side, double p, double eps_a, const std::string& why);

// Level as the report names it: 0.95 -> "95 %".
std::string LevelText(double level);

}  // namespace enfit::report
