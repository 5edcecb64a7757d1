#include "report/exchange/j2409_file.hpp"

#include "report/analysis/exchange_rows.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/json/json_number.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

namespace {

// A value of a tag or comment on one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    line.push_back(u < 0x20 || u == 0x7f ? ' ' : ch);
  }
  return line;
}

std::string Number(double value) { return JsonNumberText(value); }

}  // namespace

std::string J2409File(const ReportAnalysis& a, bool fitted) {
  const ExchangeRows file = fitted ? FittedExchangeRows(a) : RawExchangeRows(a);
  const Particulars& p = a.request.particulars;
  std::string text = "# SAE J2409 strain-life file written by " + VersionLine() + "\n";
  text += "# from " + OneLine(a.data.path) + ", sha256 " + a.data.sha256 + "\n";
  text += "#FileType= strain_life\n";
  text += std::string("#DataType= ") + (fitted ? "fitted" : "raw") + "\n";
  text += "#NAME= " + OneLine(p.material.empty() ? a.data.path : p.material) + "\n";
  text += "#UNITS= MPa\n";
  text += "#E= " + Number(file.E) + "\n";
  for (const auto& [label, value] : p.Items()) {
    if (label != "Material") text += "# " + label + ": " + OneLine(value) + "\n";
  }
  if (fitted) {
    text += "# The fitted curve at each tested strain amplitude: reversals 2N at its " +
            std::string(a.stated == Scatter::Weibull ? "Weibull scale ETA" : "median life") +
            ", stress amplitude sig_f (2N)^b,\n# plastic strain amplitude eps_f (2N)^(b+c).\n";
  } else {
    text += "# A comment ending in the word runout marks a test stopped without failure.\n";
  }
  static const char* const kFields[] = {"strain amplitude", "reversals 2Nf",  "stress amplitude",
                                        "mean stress",      "plastic strain", "modulus"};
  text += "#";
  for (int f = 0; f < file.fields; ++f) text += std::string(f == 0 ? " " : ", ") + kFields[f];
  text += "\n";
  for (const ExchangeRow& row : file.rows) {
    std::string line = Number(row.strainAmplitude) + " " + Number(row.reversals);
    if (file.fields >= 3) line += " " + Number(row.stressAmplitude);
    if (file.fields >= 6) {
      line += " " + Number(row.meanStress) + " " + Number(row.plasticStrain) + " " +
              Number(row.modulus);
    }
    const std::string comment =
        OneLine(row.specimen) +
        (row.runout ? std::string(row.specimen.empty() ? "" : " ") + "runout" : "");
    if (!comment.empty()) line += "  # " + comment;
    text += line + "\n";
  }
  return text;
}

}  // namespace enfit::report
