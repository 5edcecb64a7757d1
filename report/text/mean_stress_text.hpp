#pragma once
#include <string>

namespace enfit::report {

struct ReportAnalysis;

// The report's section on the mean stress (--mean-stress): Walker's exponent
// with its interval, the tests of SWT and of no effect, the models by their
// AIC, and the lives at the stress ratios. Empty without the option.
std::string MeanStressText(const ReportAnalysis& a);

}  // namespace enfit::report
