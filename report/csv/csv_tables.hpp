#pragma once
#include <string>
#include <vector>

namespace enfit::report {

struct ReportAnalysis;

// One CSV file of --csv: its name within the folder and its text.
struct CsvFile {
  std::string name;
  std::string text;
};

// The report's tables for spreadsheets: tests.csv (each test with its
// standardised life and flags), life-table.csv, design-curves.csv (with the
// confidence analysis) and card.csv. Each starts with a line "# " naming the
// program, its version and commit and the data file with its SHA-256, then a
// header line whose names carry their units in brackets; numbers are in the
// shortest form that reads back to the same double (as in the JSON file),
// an empty cell where there is no value.
std::vector<CsvFile> CsvTables(const ReportAnalysis& analysis);

// A field as CSV writes it: quoted, with quotes doubled, when it holds a
// comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace enfit::report
