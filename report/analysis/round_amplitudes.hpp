#pragma once
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"

namespace enfit::report {

struct ReportAnalysis;
struct ConfidenceReport;

// Whether a strain amplitude is a round value, 1, 2 or 5 times a power of
// ten (within 1e-9 relative).
bool RoundAmplitude(double eps_a);

// The round strain amplitudes strictly inside the tested range at which
// none of `designAmplitudes` (the life table's and the grid's) lies: added to
// the design curves' amplitudes, their design lives are real bounds of the
// analysis, computed with the rest of each curve, never read off the grid
// between them. Highest first; none without a tested range.
std::vector<double> RoundAmplitudes(const ReportAnalysis& analysis,
                                    const std::vector<double>& designAmplitudes);

// The design amplitudes of `input` with `round` added, highest first, each
// round one marked asked for: its bound starts no other bound's search, so
// that every other design life is the same with or without it.
void AddRoundAmplitudes(confidence::AnalysisInput& input, const std::vector<double>& round);

// The round amplitudes AddRoundAmplitudes added to `input`, highest first.
std::vector<double> AddedRoundAmplitudes(const confidence::AnalysisInput& input);

// Whether a design curve's amplitude is there only as an added round
// amplitude, so that the outputs that give each curve on its own grid (the
// JSON's points, the plot) leave it out.
bool OnlyRoundAmplitude(const ConfidenceReport& report, double eps_a);

}  // namespace enfit::report
