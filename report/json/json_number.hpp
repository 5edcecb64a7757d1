#pragma once
#include <string>

namespace enfit::report {

// A number exactly as the JSON file writes it: the shortest form that reads
// back to the same double. Empty for a number that is not finite (the JSON
// file's null). The HTML report and the CSV tables print their constants in
// this form, so that every view gives the same digits.
std::string JsonNumberText(double value);

}  // namespace enfit::report
