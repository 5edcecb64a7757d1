#include "report/analysis/names.hpp"

#include "model/parameters.hpp"
#include "report/format.hpp"

namespace enfit::report {

using confidence::kParameterCount;

std::string PercentText(double p) {
  std::string text = Format("%.6f", p * 100);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string LevelText(double level) { return PercentText(level) + " %"; }

const char* ParameterName(confidence::Scatter scatter, int position) {
  return position == kParameterCount ? confidence::ShapeName(scatter) : kParameters[position].name;
}

std::string MissingLifeBound(const char* side, double p, double eps_a, const std::string& why) {
  return Format("%s bound of N(%s%%) at eps_a = %g not computed: %s", side, PercentText(p).c_str(),
                eps_a, why.c_str());
}

std::string DesignName(double R, double C) { return "R" + PercentText(R) + "C" + PercentText(C); }

std::string PValueText(const confidence::PValue& p) {
  if (!p.Simulated()) return Format("chi-square p-value %.4g", p.value);
  if (p.BelowResolution()) {
    return Format("p-value < %.4g = 1/%d (none of %d simulated statistics reached the data's)",
                  p.value, p.simulations + 1, p.simulations);
  }
  return Format("p-value %.4g (%d of %d simulated statistics at or above the data's)", p.value,
                p.atLeast, p.simulations);
}

std::string HeldValuesText(const confidence::FixedConstants& fixed, confidence::Scatter scatter) {
  std::string held;
  for (const confidence::FixedConstant& f : fixed) {
    held += Format("%s%s = %g", held.empty() ? "" : ", ",
                   confidence::ConstantName(f.constant, scatter), f.value);
  }
  return held;
}

}  // namespace enfit::report
