#include "report/analysis/compare_report.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "model/parameters.hpp"
#include "report/analysis/confidence_section.hpp"
#include "report/analysis/file_digest.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

using confidence::kParameterCount;
using Json = nlohmann::ordered_json;

std::set<double> TestedAmplitudes(const MeasurementData& data) {
  std::set<double> amplitudes;
  for (int k = 1; k <= data.n; ++k) {
    if (data.table[k][1] > 0 && std::isfinite(data.table[k][1])) {
      amplitudes.insert(data.table[k][1]);
    }
  }
  return amplitudes;
}

Json ParameterArray(const std::vector<double>& p) {
  Json array = Json::array();
  for (int i = 1; i <= kParameterCount; ++i) array.push_back(p[i]);
  return array;
}

Json TestJson(const confidence::LikelihoodRatio& test) {
  return {{"statistic", test.statistic},
          {"dof", test.dof},
          {"p_value", test.pValue},
          {"factor", test.factor},
          {"p_value_uncalibrated", test.pValueUncalibrated}};
}

Json CalibrationJson(const confidence::TestCalibration& t, int dof) {
  return {{"converged", t.used},
          {"mean_statistic", t.used > 0 ? Json(t.meanStatistic) : Json(nullptr)},
          {"dof", dof},
          {"factor", t.factor}};
}

// What a p-value says, in words, at the conventional 5 %.
std::string Verdict(const confidence::LikelihoodRatio& test, const char* rejected,
                    const char* kept) {
  return test.pValue < 0.05 ? rejected : kept;
}

}  // namespace

CompareAnalysis AnalyseComparison(std::vector<ComparedSeries> series, const std::vector<double>& at,
                                  double level, int calibrationSeries) {
  if (series.size() < 2) {
    throw ReportError(
        "a comparison needs two or more series, each given with --series (see --help)");
  }
  CompareAnalysis a;
  // Names from the file names, numbered where two would be the same.
  for (std::size_t g = 0; g < series.size(); ++g) {
    series[g].name = std::filesystem::path(series[g].data.path).stem().string();
    if (series[g].name.empty()) series[g].name = "series " + std::to_string(g + 1);
  }
  for (std::size_t g = 0; g < series.size(); ++g) {
    for (std::size_t h = 0; h < g; ++h) {
      if (series[h].name == series[g].name) {
        series[g].name += " (" + std::to_string(g + 1) + ")";
        break;
      }
    }
  }
  for (const ComparedSeries& s : series) {
    const ResultSummary& first = series[0].Winner();
    if (s.Winner().E != first.E) {
      throw ReportError(
          Format("the series must share one modulus E: %s was fitted with E = %g, %s with E = %g",
                 first.path.c_str(), first.E, s.Winner().path.c_str(), s.Winner().E));
    }
  }
  a.E = series[0].Winner().E;
  std::set<double> common = TestedAmplitudes(series[0].data);
  for (const ComparedSeries& s : series) {
    const std::set<double> own = TestedAmplitudes(s.data);
    for (auto it = common.begin(); it != common.end();) {
      it = own.count(*it) ? std::next(it) : common.erase(it);
    }
  }
  std::set<double, std::greater<double>> all(common.begin(), common.end());
  all.insert(at.begin(), at.end());
  for (double eps_a : all) {
    a.amplitudes.push_back(eps_a);
    a.tested.push_back(common.count(eps_a) > 0);
  }

  confidence::ComparisonInput input;
  input.E = a.E;
  input.level = level;
  input.amplitudes = a.amplitudes;
  input.calibrationSeries = calibrationSeries;
  if (!common.empty()) {
    // The middle of the amplitudes tested in every series, the lower of two.
    input.calibrationAmplitude = *std::next(common.begin(), (common.size() - 1) / 2);
  }
  for (const ComparedSeries& s : series) {
    confidence::SeriesInput in;
    in.table = &s.data.table;
    in.n = s.data.n;
    for (const ResultSummary& r : s.results) {
      for (int rep = 1; rep <= r.repetitions; ++rep) in.starts.push_back(r.finalParameters[rep]);
    }
    in.fileParameters = s.Winner().parameters;
    in.fileCost = s.Winner().bestCost;
    input.series.push_back(std::move(in));
  }
  a.series = std::move(series);
  // The tables are read through pointers into a.series, which no longer moves.
  for (std::size_t g = 0; g < a.series.size(); ++g) input.series[g].table = &a.series[g].data.table;
  a.comparison = confidence::CompareSeries(input);
  return a;
}

namespace {

StrainLifeCurve CurveOfFit(double E, const Vector& p) {
  return StrainLifeCurve{E, p[1], p[2], p[3], p[4], p[5]};
}

}  // namespace

StrainLifeCurve CompareAnalysis::SeriesCurve(std::size_t g) const {
  return CurveOfFit(E, comparison.separate.parameters[g]);
}

StrainLifeCurve CompareAnalysis::PooledCurve() const {
  return CurveOfFit(E, comparison.pooled.parameters[0]);
}

std::string RatioSentence(const CompareAnalysis& a, const confidence::MedianRatio& r) {
  const std::string& first = a.series[0].name;
  const std::string& other = a.series[static_cast<std::size_t>(r.series)].name;
  auto end = [](bool computed, double value) {
    return computed ? Format("%.3g", value) : std::string("not computed");
  };
  std::string text = Format("at %g %s lives ", r.eps_a, other.c_str());
  if (r.ratio >= 1) {
    text += Format("%.3g times longer than %s", r.ratio, first.c_str());
  } else {
    text += Format("%.3g times as long as %s", r.ratio, first.c_str());
  }
  text += " (" + end(r.lowerComputed, r.lower) + " to " + end(r.upperComputed, r.upper) + ")";
  if (r.lowerComputed && r.upperComputed && r.lower <= 1 && r.upper >= 1) {
    text += "; equal lives are within the interval";
  }
  return text;
}

std::string CompareText(const CompareAnalysis& a) {
  const confidence::Comparison& c = a.comparison;
  const int G = static_cast<int>(a.series.size());
  std::string text = Format("Comparison of %d series fitted with E = %g\n", G, a.E);
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const ComparedSeries& s = a.series[g];
    text += Format("  %zu %-12s %s: %d tests (%d runouts); %s fit from %s\n", g + 1, s.name.c_str(),
                   s.data.path.c_str(), s.data.n, s.data.Runouts(),
                   OptimiserName(s.Winner().optimiser), s.Winner().path.c_str());
  }

  text +=
      "\nMaximum-likelihood fits (each series refined from every repetition's final best;\n"
      "pooled: one curve and one shape for all tests together)\n";
  text += Format("  %-6s", "");
  for (const ComparedSeries& s : a.series) text += Format(" %16.16s", s.name.c_str());
  text += Format(" %16s\n", "pooled");
  for (int i = 1; i <= kParameterCount; ++i) {
    text += Format("  %-6s", kParameters[i].name);
    for (const Vector& p : c.separate.parameters) text += Format(" %16e", p[i]);
    text += Format(" %16e\n", c.pooled.parameters[0][i]);
  }
  text += Format("  %-6s", "Cost");
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const MeasurementData& d = a.series[g].data;
    text += Format(" %16.7e", Cost(d.table, d.n, a.E, c.separate.parameters[g]));
  }
  text += Format(" %16.7e\n", c.pooled.cost);
  if (c.improvedByJoint > 0) {
    text += Format(
        "  %d of the separate fits were improved from a joint model's optimum: the local\n"
        "  searches from the repetitions had stopped in a higher minimum\n",
        c.improvedByJoint);
  }

  const confidence::ComparisonCalibration& cal = c.calibration;
  text += Format(
      "\nLikelihood-ratio tests (statistic 2 (Cost of the model - Cost of the larger one);\n"
      "the separate fits have Cost %.7e)\n",
      c.separate.cost);
  if (cal.series > 0) {
    text += Wrapped(
        Format("p-values calibrated by %d simulated sets of series per hypothesis, drawn with the "
               "series' own designs from the fitted smaller model and refitted in both models: "
               "the statistic is divided by its factor, the mean simulated statistic over its "
               "degrees of freedom (never below 1), before its chi-square p-value is taken; the "
               "last column is the large-sample chi-square p-value.",
               cal.series),
        "  ", "  ");
  } else {
    text +=
        "  Not calibrated (--calibrate 0): large-sample chi-square p-values, which on series of\n"
        "  a few tens of tests reject somewhat more often than their level.\n";
  }
  text += Format("  %-44s %14s %10s %4s %7s %10s %12s\n", "model", "Cost", "statistic", "dof",
                 "factor", "p-value", "chi-square p");
  auto row = [&](const char* name, double cost, const confidence::LikelihoodRatio& t) {
    text += Format("  %-44s %14.7e %10.4f %4d %7.4g %10.4g %12.4g\n", name, cost, t.statistic,
                   t.dof, t.factor, t.pValue, t.pValueUncalibrated);
  };
  row("same curve and scatter (pooled) vs separate", c.pooled.cost, c.sameCurveAndScatter);
  row("same curve, a shape per series vs separate", c.sameCurve.cost, c.sameCurveOnly);
  row("same shape, a curve per series vs separate", c.sameScatter.cost, c.sameScatterOnly);
  row("pooled vs same curve, a shape per series", c.pooled.cost, c.pooledInSameCurve);
  row("pooled vs same shape, a curve per series", c.pooled.cost, c.pooledInSameScatter);
  text += "  " +
          Verdict(c.sameCurveAndScatter,
                  "The series differ (p < 0.05): they should not be pooled into one curve.",
                  "No difference at the 5 % level: the data are consistent with one curve and "
                  "one scatter.") +
          "\n";
  text += "  " +
          Verdict(c.sameCurveOnly, "Their median curves differ (p < 0.05).",
                  "No difference of the curves at the 5 % level, with the scatter free.") +
          "\n";
  text += "  " +
          Verdict(c.sameScatterOnly, "Their scatter (BETA) differs (p < 0.05).",
                  "No difference of the scatter at the 5 % level, with the curves free.") +
          "\n";

  if (!c.ratios.empty()) {
    text += Format(
        "\nMedian lives compared with %s (%s profile-likelihood intervals of the ratio, each\n"
        "series with its own curve and shape)\n",
        a.series[0].name.c_str(), LevelText(c.level).c_str());
    if (cal.series > 0 && cal.ratio.used > 0) {
      text += Wrapped(
          Format("Threshold %.4g, the chi-square quantile %.4g scaled by %.4g: the mean profile "
                 "statistic of the log ratio at eps_a %g at its true value in %d sets drawn from "
                 "the separate fits (%d refitted), against 1 in large samples.",
                 c.threshold, c.quantile, cal.ratio.factor, cal.eps_a, cal.series, cal.ratio.used),
          "  ", "  ");
    }
    text += Format("  %-10s %-14s %10s %10s %10s\n", "eps_a", "series", "ratio", "lower", "upper");
    for (std::size_t k = 0; k < c.ratios.size(); ++k) {
      const confidence::MedianRatio& r = c.ratios[k];
      const std::size_t amplitude = k / static_cast<std::size_t>(G - 1);
      auto end = [](bool computed, double value) {
        return computed ? Format("%10.4g", value) : Format("%10s", "-");
      };
      text += Format("  %-10g %-14.14s %10.4g %s %s%s\n", r.eps_a,
                     a.series[static_cast<std::size_t>(r.series)].name.c_str(), r.ratio,
                     end(r.lowerComputed, r.lower).c_str(), end(r.upperComputed, r.upper).c_str(),
                     a.tested[amplitude] ? "" : "  (not tested)");
    }
    for (const confidence::MedianRatio& r : c.ratios) text += "  " + RatioSentence(a, r) + "\n";
  }
  return text;
}

std::string CompareJson(const CompareAnalysis& a) {
  const confidence::Comparison& c = a.comparison;
  Json report;
  report["confidence"] = c.level;
  report["E"] = a.E;
  Json& series = report["series"];
  series = Json::array();
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const ComparedSeries& s = a.series[g];
    Json j;
    j["name"] = s.name;
    j["data"] = {{"file", s.data.path}, {"sha256", FileSha256(s.data.path)}};
    j["results"] = Json::array();
    for (const ResultSummary& r : s.results) {
      j["results"].push_back({{"file", r.path},
                              {"sha256", FileSha256(r.path)},
                              {"optimiser", OptimiserName(r.optimiser)}});
    }
    j["winner"] = s.Winner().path;
    j["tests"] = s.data.n;
    j["runouts"] = s.data.Runouts();
    j["parameters"] = ParameterArray(c.separate.parameters[g]);
    j["cost"] = Cost(s.data.table, s.data.n, a.E, c.separate.parameters[g]);
    series.push_back(j);
  }
  report["separate_cost"] = c.separate.cost;
  report["pooled"] = {{"parameters", ParameterArray(c.pooled.parameters[0])},
                      {"cost", c.pooled.cost}};
  auto perSeries = [](const confidence::JointFit& fit) {
    Json list = Json::array();
    for (const Vector& p : fit.parameters) list.push_back(ParameterArray(p));
    return list;
  };
  Json& hypotheses = report["hypotheses"];
  hypotheses["same_curve_and_scatter"] = TestJson(c.sameCurveAndScatter);
  hypotheses["same_curve_and_scatter"]["cost"] = c.pooled.cost;
  hypotheses["same_curve"] = TestJson(c.sameCurveOnly);
  hypotheses["same_curve"]["cost"] = c.sameCurve.cost;
  hypotheses["same_curve"]["parameters"] = perSeries(c.sameCurve);
  hypotheses["same_curve"]["pooled_against"] = TestJson(c.pooledInSameCurve);
  hypotheses["same_scatter"] = TestJson(c.sameScatterOnly);
  hypotheses["same_scatter"]["cost"] = c.sameScatter.cost;
  hypotheses["same_scatter"]["parameters"] = perSeries(c.sameScatter);
  hypotheses["same_scatter"]["pooled_against"] = TestJson(c.pooledInSameScatter);
  Json& calibration = report["calibration"];
  const confidence::ComparisonCalibration& cal = c.calibration;
  const int G = static_cast<int>(a.series.size());
  calibration["method"] = cal.series > 0 ? "bartlett" : "none";
  calibration["series"] = cal.series;
  calibration["eps_a"] = cal.series > 0 && cal.ratio.used > 0 ? Json(cal.eps_a) : Json(nullptr);
  calibration["quantile"] = c.quantile;
  calibration["threshold"] = c.threshold;
  Json& factors = calibration["factors"];
  factors["same_curve_and_scatter"] = CalibrationJson(cal.sameCurveAndScatter, 5 * (G - 1));
  factors["same_curve"] = CalibrationJson(cal.sameCurve, 4 * (G - 1));
  factors["same_scatter"] = CalibrationJson(cal.sameScatter, G - 1);
  factors["pooled_in_same_curve"] = CalibrationJson(cal.pooledInSameCurve, G - 1);
  factors["pooled_in_same_scatter"] = CalibrationJson(cal.pooledInSameScatter, 4 * (G - 1));
  factors["ratios"] = CalibrationJson(cal.ratio, 1);
  Json& ratios = report["ratios"];
  ratios = Json::array();
  const std::size_t others = a.series.size() - 1;
  for (std::size_t k = 0; k < c.ratios.size(); ++k) {
    const confidence::MedianRatio& r = c.ratios[k];
    ratios.push_back({{"eps_a", r.eps_a},
                      {"series", r.series + 1},
                      {"name", a.series[static_cast<std::size_t>(r.series)].name},
                      {"tested", static_cast<bool>(a.tested[k / others])},
                      {"ratio", r.ratio},
                      {"lower", r.lowerComputed ? Json(r.lower) : Json(nullptr)},
                      {"upper", r.upperComputed ? Json(r.upper) : Json(nullptr)},
                      {"sentence", RatioSentence(a, r)}});
  }
  return report.dump(2) + "\n";
}

}  // namespace enfit::report
