#pragma once
// Result files for any data set without running a fit: one DASA repetition
// whose best parameters are given and whose Cost is theirs on the data, in
// the layout the fit writes. The report then takes the data for the ones the
// run fitted.
#include <cstdio>
#include <string>
#include <vector>

#include "model/likelihood.hpp"
#include "report/analysis/life_table.hpp"

namespace enfit::testing {

inline std::string ExponentText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%e", value);
  return text;
}

// `parameters` at positions 1..5 (sig_f, b, eps_f, c, BETA); position 0 unused.
inline std::string FittedResultText(const report::MeasurementData& data, double E,
                                    std::vector<double> parameters) {
  // The Cost of the parameters as printed, as the report reads them back.
  std::string vectorLine;
  for (int i = 1; i <= 5; ++i) {
    vectorLine += (i == 1 ? "" : "\t") + ExponentText(parameters[i]);
    parameters[i] = std::stod(ExponentText(parameters[i]));
  }
  const std::string cost =
      ExponentText(Cost(data.table, data.n, std::stod(ExponentText(E)), parameters));
  return "E - elastic modulus\t" + ExponentText(E) +
         "\nrep\t1\nitMax\t10\nnumAnts\t20\nnumParms\t5\n"
         "b\t1.000000e+01\nro\t2.000000e-01\ns_plus\t2.000000e-02\ns_minus\t1.000000e-02\n"
         "eps\t1.000000e-05\n\n\nRVGA_BASE->rep\t1\nnumIter\t10\npar_best\n" +
         vectorLine + "\ncf_best\t" + cost + "\n\nbest_rep\t1\ncf_tot_best\t" + cost + "\n";
}

}  // namespace enfit::testing
