#pragma once
#include <functional>
#include <string>
#include <vector>

#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

// The whole analysis of a request on other data (the same files).
using AnalyseData = std::function<ReportAnalysis(const MeasurementData&, const ReportRequest&)>;

// What the analysis says of its own standing, once every statement is made
// (the report assigns each in turn, then judges the card):

// The leave-one-out outliers: every failure read against the fit without it
// and, for each flagged failure (at most kMostOutlierEffects), the design
// lives of the analysis made again without it (`analyse`).
OutlierAnalysis OutliersOf(const ReportAnalysis& analysis, const AnalyseData& analyse);
// The tests' rows with the outliers' flags, short_life or long_life first.
std::vector<TestRow> FlagOutliers(std::vector<TestRow> tests, const OutlierAnalysis& outliers);
// The card's warnings with the outliers' before the request's own (--at),
// as the data's come first.
std::vector<ReportWarning> WithOutlierWarnings(std::vector<ReportWarning> warnings,
                                               const std::vector<ReportWarning>& outliers);
// The card's stresses and the tests' stress amplitudes in the stated unit.
std::vector<CardConstant> CardInUnit(std::vector<CardConstant> card, const OutputUnit& unit);
std::vector<TestRow> TestsInUnit(std::vector<TestRow> tests, const OutputUnit& unit);

// The data without row k (1..n) of the analysed ones, as if it were left out.
MeasurementData WithoutRow(const MeasurementData& data, int k, const std::string& reason);

}  // namespace enfit::report
