#include "report/text/history_text.hpp"

#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/history_wording.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"

namespace enfit::report {
namespace {

std::string Life(double blocks, double cyclesPerBlock) {
  return Format("%12s blocks  %12s cycles", Rounded(blocks).c_str(),
                RoundedLife(blocks * cyclesPerBlock).c_str());
}

}  // namespace

std::string HistoryText(const ReportAnalysis& a) {
  if (!a.history) return "";
  const HistoryReport& h = *a.history;
  std::string text = "\nLife under the history " + h.file + "\n";
  text += Wrapped(
      "The block is repeated until failure; its cycles counted by rainflow (ASTM E1049, "
      "from the largest peak, so every cycle closes), their local stresses on " +
          HistoryCurvePhrase(h) +
          Format(" (K' = %s, n' = %s)", Rounded(h.curve.K).c_str(), Rounded(h.curve.n).c_str()) +
          " by Masing's rule with memory; mean-stress correction " + HistoryCorrectionPhrase(h) +
          "; damage by Miner's rule.",
      "  ", "  ");
  if (!h.conversion.empty()) text += "  Strains " + h.conversion + ".\n";
  text += "  range     mean      count      sigma_max  sigma_min  life (cycles)  damage share\n";
  for (std::size_t i = 0; i < h.cycles.size(); ++i) {
    const history::LocalCycle& c = h.cycles[i];
    const std::string life = std::isfinite(h.cycleLife[i])
                                 ? Format("%13s", RoundedLife(h.cycleLife[i]).c_str())
                                 : "    no damage";
    text += Format("  %-9.5g %-9.3g %-10.6g %9.1f  %9.1f  ", c.strainRange, c.strainMean, c.count,
                   c.stressMax, c.stressMin) +
            life + Format("  %10.1f %%\n", 100 * h.damageShare[i]);
  }
  text += Format("  %.6g cycles a block\n", h.cyclesPerBlock);
  text += "  median life     " + Life(h.medianBlocks, h.cyclesPerBlock) + "\n";
  text += Format("  life at p = %-4g", h.p) + Life(h.lifeAtPBlocks, h.cyclesPerBlock) + "\n";
  const std::string rc = Format("R%gC%g", 100 * h.R, 100 * h.C);
  if (h.hasBound) {
    text += Format("  %-16s", (rc + " bound").c_str()) + Life(h.boundBlocks, h.cyclesPerBlock) +
            (h.boundOpen ? "  (open: the data leave it unbounded; the search's limit)" : "") + "\n";
    text += Wrapped(
        Format("the smallest life at p = %g within the likelihood region whose Cost is at most "
               "the estimate's plus %.4g/2 (",
               h.p, h.calibratedQuantile) +
            (h.roots > 0 ? Format("calibrated on the signed roots of this life in %d simulated "
                                  "series; chi-square %.4g",
                                  h.roots, h.quantile)
                         : std::string("chi-square")) +
            "); the local stresses are held at the card's" +
            (h.boundAcrossModels
                 ? std::string("; chosen across the two scatter models as the design curves "
                               "are, this one the ") +
                       (h.boundScatter == Scatter::Weibull ? "Weibull" : "lognormal") + " model's"
                 : std::string()) +
            ".",
        "  The bound is ", "  ");
  } else {
    text += "  No " + rc + " bound: " + h.noBound + "\n";
  }
  text += Wrapped("Scatter: " + HistoryScatterAssumption(h) + ".", "  ", "  ");
  return text;
}

}  // namespace enfit::report
