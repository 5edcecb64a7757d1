#pragma once
#include <functional>
#include <string>
#include <vector>

namespace enfit::report {

// A comma-separated list of numbers given with `flag`, sorted, each once.
// `what` names one item in messages; `accept` tells whether a value may be
// used and `range` says what it must be otherwise. Throws ReportError.
std::vector<double> ParseNumberList(const std::string& list, const std::string& flag,
                                    const std::string& what,
                                    const std::function<bool(double)>& accept,
                                    const std::string& range);

// Writes a whole output file; one that cannot be written is a failure
// (ReportError naming `what` and the path).
void WriteOutput(const std::string& path, const char* what, const std::string& content);

// The command as one line a shell reads back to the same words: the program
// and its arguments, a word with anything but letters, digits and
// _ . / = , : @ % + - single-quoted. The heading of the HTML report shows it.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& args);

}  // namespace enfit::report
