// What a person reads of the text report at every level: lives in whole
// cycles at four significant digits, Costs at six, and no number anywhere in
// the --explain text (the fullest one) with more digits than a person reads,
// while the JSON file keeps every digit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "demo_folder.hpp"
#include "report/document/people_numbers.hpp"

namespace {

using namespace enfit::report;

struct TextCase {
  double value;
  const char* text;
};

TEST(PeopleLives, WholeCyclesAtFourSignificantDigits) {
  const TextCase cases[] = {
      {79.39, "79"},    {45.96, "46"},           {226.2, "226"},
      {1127.6, "1128"}, {628084, "628100"},      {1248785, "1249000"},
      {9.5, "9.5"},     {0.00202, "0.00202"},    {9.99, "9.99"},
      {99.7, "100"},    {2.111e10, "2.111e+10"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(RoundedLife(c.value), c.text) << c.value;
}

TEST(PeopleCosts, CostsKeepSixDigitsSinceTheirDifferencesAreRead) {
  const TextCase cases[] = {{177.4654621, "177.465"},
                            {239.4189, "239.419"},
                            {-10.95985291, "-10.9599"},
                            {1563.2339, "1563.23"}};
  for (const TextCase& c : cases) EXPECT_EQ(CostText(c.value), c.text) << c.value;
}

class ExplainedText : public DemoFolder {};

// Every number of the fullest text has at most six significant digits, and
// the refined estimate's constants are there at four: the text is rounded
// from the analysis, not printed at full precision.
TEST_F(ExplainedText, HoldsNoNumberOfMoreDigitsThanAPersonReads) {
  const RunResult r = Report({"--explain", kGA, kDASA, "--data", "steel-synthetic.dat", "--json",
                              "r.json", "--calibrate", "20"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string text = r.out.substr(r.out.find('\n'));  // past the version line
  const std::regex number("(^|[^\\w.])(-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?)(?![\\w.])");
  int numbers = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    const std::string n = (*it)[2];
    EXPECT_LE(SignificantDigits(n), kMostPeopleDigits) << n;
    ++numbers;
  }
  EXPECT_GT(numbers, 200);
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "r.json"));
  const std::vector<double> p = json["estimate"]["parameters"];
  ASSERT_EQ(p.size(), 5u);
  for (double value : p) {
    EXPECT_NE(text.find(" " + Rounded(value) + " "), std::string::npos) << value;
    // The JSON keeps the digits the text leaves out.
    EXPECT_NE(std::stod(Rounded(value)), value);
  }
}

}  // namespace
