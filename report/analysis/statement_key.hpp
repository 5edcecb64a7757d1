#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/engine/statement.hpp"

// Every statement of the report has one key: what kind of statement it is,
// what it is of, and which side of it. The walks that name what is missing,
// fold a held range, choose between the scatter models or gather the card's
// notes all go through the one list of keys (StatementKeys), so that a new
// kind of bound is listed, found and named in one place.
namespace enfit::report {

struct ConfidenceReport;
struct MaterialAnalysis;
struct ReportAnalysis;

enum class StatementKind {
  Interval,    // an end of a parameter's interval, or of c' = b + c
  LifeBound,   // an end of the bound of the life N(p) at a life table's amplitude
  DesignLife,  // a design curve's lower bound of the life at one amplitude
  BandPoint,   // the bounds of the median life at one amplitude of the plotted band
  Test,        // a test the report states (the cyclic curve's compatibility)
  CardConstant,
};

// The side of a statement: an interval's two ends, a design life's lower one;
// none for a statement that is one value (a test, a band point's pair).
enum class Side { None, Lower, Upper };

const char* SideName(Side side);  // "lower", "upper", ""

// What a statement is of. The fields a kind does not use stay at their
// defaults, so two keys of one statement compare equal wherever they were
// listed.
struct StatementSubject {
  // Interval: parameter position 1..5, or 0 for c' = b + c; its name under
  // the analysis's scatter ("sig_f", "BETA", "SIGMA", "c' = b + c").
  int parameter = 0;
  std::string name;        // also the test's name, the card constant's, the design's ("R90C95")
  double eps_a = 0;        // LifeBound, DesignLife, BandPoint
  double probability = 0;  // LifeBound: p
  double R = 0, C = 0;     // DesignLife: reliability and one-sided confidence
  // Where the statement sits in the analysis that listed it: the life
  // table's row and probability column, the design curve and its point, the
  // band's point. Not part of what it is of: another analysis of the same
  // report finds it by the fields above.
  std::size_t row = 0, column = 0, design = 0;
};

struct StatementKey {
  StatementKind kind = StatementKind::Interval;
  StatementSubject subject;
  Side side = Side::None;
};

// Same kind, subject (by what it is of, not where it sits) and side.
bool operator==(const StatementKey& a, const StatementKey& b);
bool operator!=(const StatementKey& a, const StatementKey& b);

// The key of an end of a parameter's interval (position 1..5) and of c' = b + c.
StatementKey IntervalKey(confidence::Scatter scatter, int parameter, Side side);
StatementKey ExponentSumKey(Side side);
bool IsExponentSum(const StatementKey& key);
// The key of the cyclic curve's compatibility test.
StatementKey CompatibilityKey();

// Every keyed statement of a confidence analysis whose lives are at
// lifeAmplitudes and probabilities (by position; a probability past the end
// is named 0), in the report's order: each parameter's interval (lower,
// upper), each life bound by amplitude, probability and side, each design
// curve's points, each band point.
std::vector<StatementKey> StatementKeys(const confidence::Analysis& analysis,
                                        const std::vector<double>& lifeAmplitudes,
                                        const std::vector<double>& probabilities,
                                        confidence::Scatter scatter);
std::vector<StatementKey> StatementKeys(const ConfidenceReport& report);
// The card's statements beyond the confidence analysis's: the ends of c' =
// b + c and the compatibility test, when the card has them.
std::vector<StatementKey> StatementKeys(const MaterialAnalysis& material);
// Both, the confidence analysis's first.
std::vector<StatementKey> StatementKeys(const ReportAnalysis& analysis);

// The end a key of this analysis names, by its place (the analysis that
// listed the key); null for a key that is not an end of the confidence
// analysis (c', a test, a band point).
confidence::End* EndAt(confidence::Analysis& analysis, const StatementKey& key);
confidence::BandPoint* BandPointAt(confidence::Analysis& analysis, const StatementKey& key);
const confidence::End* EndAt(const confidence::Analysis& analysis, const StatementKey& key);
const confidence::BandPoint* BandPointAt(const confidence::Analysis& analysis,
                                         const StatementKey& key);

// The end a key names in another analysis of the same report, whose lives are
// at lifeAmplitudes: found by what it is of (an amplitude by its value, a
// design curve by R and C, a probability by its column); null when that
// analysis has no such end.
const confidence::End* FindEnd(const confidence::Analysis& analysis,
                               const std::vector<double>& lifeAmplitudes, const StatementKey& key);
const confidence::BandPoint* FindBandPoint(const confidence::Analysis& analysis,
                                           const StatementKey& key);

// The ends of c' = b + c in a card; null without them.
confidence::End* EndAt(MaterialAnalysis& material, const StatementKey& key);
const confidence::End* FindEnd(const MaterialAnalysis& material, const StatementKey& key);

// Why the statement a key names in a card (an end of c', the compatibility
// test) was not made; nothing when it was, or when the card has no such
// statement.
std::optional<std::string> WhyNotMade(const MaterialAnalysis& material, const StatementKey& key);

}  // namespace enfit::report
