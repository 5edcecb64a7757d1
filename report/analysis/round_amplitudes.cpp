#include "report/analysis/round_amplitudes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

namespace {

// Within 1e-9 relative: the same amplitude as far as a table is concerned.
bool Alike(double x, double y) {
  return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
}

// m x 10^k as the decimal number reads, not as a product rounds it.
double Decimal(int m, int k) {
  const std::string text = std::to_string(m) + "e" + std::to_string(k);
  return std::strtod(text.c_str(), nullptr);
}

constexpr int kRoundMantissas[] = {5, 2, 1};

}  // namespace

bool RoundAmplitude(double eps_a) {
  if (!(eps_a > 0) || !std::isfinite(eps_a)) return false;
  const int k = static_cast<int>(std::floor(std::log10(eps_a)));
  for (int power : {k - 1, k, k + 1}) {
    for (int m : kRoundMantissas) {
      if (Alike(eps_a, Decimal(m, power))) return true;
    }
  }
  return false;
}

std::vector<double> RoundAmplitudes(const ReportAnalysis& a,
                                    const std::vector<double>& designAmplitudes) {
  double lowest = 0, highest = 0;
  std::vector<double> round;
  if (!a.TestedRange(lowest, highest) || !(lowest > 0) || !(highest > lowest)) return round;
  const int first = static_cast<int>(std::floor(std::log10(lowest)));
  const int last = static_cast<int>(std::ceil(std::log10(highest)));
  for (int k = last; k >= first; --k) {
    for (int m : kRoundMantissas) {
      const double eps_a = Decimal(m, k);
      if (!(eps_a > lowest && eps_a < highest)) continue;
      const bool given = std::any_of(designAmplitudes.begin(), designAmplitudes.end(),
                                     [eps_a](double x) { return Alike(x, eps_a); });
      if (!given) round.push_back(eps_a);
    }
  }
  return round;
}

void AddRoundAmplitudes(confidence::AnalysisInput& input, const std::vector<double>& round) {
  std::vector<std::pair<double, bool>> amplitudes;
  for (std::size_t k = 0; k < input.designAmplitudes.size(); ++k) {
    const bool asked = k < input.askedDesignAmplitudes.size() && input.askedDesignAmplitudes[k];
    amplitudes.emplace_back(input.designAmplitudes[k], asked);
  }
  for (double eps_a : round) amplitudes.emplace_back(eps_a, true);
  std::stable_sort(amplitudes.begin(), amplitudes.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  input.designAmplitudes.clear();
  input.askedDesignAmplitudes.clear();
  for (const auto& [eps_a, asked] : amplitudes) {
    input.designAmplitudes.push_back(eps_a);
    input.askedDesignAmplitudes.push_back(asked);
  }
}

std::vector<double> AddedRoundAmplitudes(const confidence::AnalysisInput& input) {
  std::vector<double> added;
  for (std::size_t k = 0; k < input.designAmplitudes.size(); ++k) {
    if (k < input.askedDesignAmplitudes.size() && input.askedDesignAmplitudes[k]) {
      added.push_back(input.designAmplitudes[k]);
    }
  }
  return added;
}

bool OnlyRoundAmplitude(const ConfidenceReport& report, double eps_a) {
  return std::find(report.roundAmplitudes.begin(), report.roundAmplitudes.end(), eps_a) !=
         report.roundAmplitudes.end();
}

}  // namespace enfit::report
