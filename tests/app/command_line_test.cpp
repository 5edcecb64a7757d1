// The arguments of enfit: the valid forms give the dialogue's answers, the
// wrong ones one line that names the problem.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace enfit {
namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

// An empty list is a request for the dialogue and not a usage error, although the data file and
// the required flags are missing from it.
TEST(CommandLineParsing, NoArgumentsKeepTheDialogue) {
  EXPECT_EQ(ParseCommandLine({}).action, Action::Dialogue);
}

// One accepted command line and the answers it must give. The method is the number stored in the
// answers: 1 for ga, 2 for dasa and 3 for both. E is compared exactly, so a case needs a value
// that parses to the same double, as 2.02e5 and 202000 do.
struct ValidCase {
  const char* name;
  Args args;
  const char* file;
  double E;
  std::int32_t itMax;
  std::int32_t method;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in its
// messages instead of the bytes of the struct.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ValidForms : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidForms, GiveTheAnswersOfTheDialogue) {
  const ValidCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.args);
  // ASSERT stops here when the line was refused, so the parser's own message is shown instead of
  // four mismatches in answers that were never filled.
  ASSERT_EQ(line.action, Action::Fit) << line.error;
  EXPECT_EQ(line.answers.inputFileName, c.file);
  EXPECT_EQ(line.answers.E, c.E);
  EXPECT_EQ(line.answers.itMax, c.itMax);
  EXPECT_EQ(line.answers.method, c.method);
}

// The cases vary the spelling (long, short, with an equal sign, attached) and the place of the
// file name, which may come first or last. They also hold both ends of the iteration range, 0 and
// 2147483647, the largest 32-bit signed value.
INSTANTIATE_TEST_SUITE_P(
    Forms, ValidForms,
    ::testing::Values(
        ValidCase{"LongFlags",
                  {"t.dat", "--modulus", "202000", "--iterations", "150", "--method", "ga"},
                  "t.dat",
                  202000,
                  150,
                  1},
        ValidCase{"ShortFlagsFileLast",
                  {"-E", "2.02e5", "-n", "0", "-m", "dasa", "t.dat"},
                  "t.dat",
                  202000,
                  0,
                  2},
        ValidCase{"EqualSigns",
                  {"--modulus=202000.5", "--iterations=2147483647", "--method=both", "d/t.dat"},
                  "d/t.dat",
                  202000.5,
                  2147483647,
                  3},
        ValidCase{"AttachedShortValues", {"t.dat", "-E208", "-n11", "-mboth"}, "t.dat", 208, 11, 3},
        // Refused later, as a run failure, like the dialogue's answer.
        ValidCase{
            "NegativeModulus", {"t.dat", "-E", "-5", "-n", "1", "-m", "ga"}, "t.dat", -5, 1, 1},
        ValidCase{"FileNameWithSpace",
                  {"my tests.dat", "-E", "1e5", "-n", "1", "-m", "ga"},
                  "my tests.dat",
                  100000,
                  1,
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineParsing, HelpAndVersion) {
  // The last form lacks modulus, iterations and method, yet must give help: the request for help
  // takes precedence over the check for missing flags.
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"t.dat", "--help"}}) {
    EXPECT_EQ(ParseCommandLine(args).action, Action::Help) << args[0];
  }
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::Version);
  // Searching backwards from position 0 can only match at the very start, so this is a test of the
  // prefix.
  EXPECT_EQ(VersionText().rfind("enfit ", 0), 0u);
}

TEST(CommandLineParsing, HelpNamesEveryFlagTheFileFormatAndWhereResultsGo) {
  const std::string help = HelpText();
  for (const char* part :
       {"--modulus", "-E,", "--iterations", "-n,", "--method", "-m,", "ga, dasa or both", "--help",
        "--version", ">2000000", "2000000+", "# eps_a", "0.004,5002", "beside the measurement file",
        "tests_GA_itMax150.txt", "Exit status", "--columns"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Fits an 80-column terminal.
  std::size_t start = 0;
  // Steps from one newline to the next. The length end - start leaves out the newline itself, so a
  // line of exactly 80 characters passes.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

// One refused command line with the part of the message that tells the user where the mistake is.
// The check looks for a substring, so the rest of the wording may change without breaking a case.
struct UsageCase {
  const char* name;
  Args args;
  const char* named;  // what the message must name
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, GiveOneLineNamingTheProblem) {
  const UsageCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.args);
  // Without a usage error there is no message to examine, so the test ends here.
  ASSERT_EQ(line.action, Action::UsageError);
  EXPECT_NE(line.error.find(c.named), std::string::npos) << line.error;
  EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
}

// Takes args by value and extends that copy, so kValid stays as it is for the next case.
Args With(Args args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A complete, accepted command line. A case built from it with With has the added arguments as its
// only mistake, so the error cannot come from a missing flag.
const Args kValid{"t.dat", "-E", "202000", "-n", "150", "-m", "ga"};

// A flag typed in its short form is still named by its long one: a trailing -E must give
// --modulus. The number 2147483648 is one above the largest accepted count, and -5 iterations are
// refused here while a modulus of -5 passes the parser. Methods are words only, so 3 is refused
// although the answers store both as 3.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, UsageErrors,
    ::testing::Values(
        UsageCase{"UnknownFlag", With(kValid, {"--speed", "3"}), "--speed"},
        UsageCase{"MissingValue", {"t.dat", "-n", "150", "-m", "ga", "-E"}, "--modulus"},
        UsageCase{"MissingModulus", {"t.dat", "-n", "150", "-m", "ga"}, "--modulus"},
        UsageCase{"MissingIterations", {"t.dat", "-E", "202000", "-m", "ga"}, "--iterations"},
        UsageCase{"MissingMethod", {"t.dat", "-E", "202000", "-n", "150"}, "--method"},
        UsageCase{"MissingDataFile", {"-E", "202000", "-n", "150", "-m", "ga"}, "DATA_FILE"},
        UsageCase{"TwoDataFiles", With(kValid, {"u.dat"}), "u.dat"},
        UsageCase{"ModulusWord", {"t.dat", "-E", "abc", "-n", "1", "-m", "ga"}, "'abc'"},
        UsageCase{"ModulusDecimalComma",
                  {"t.dat", "-E", "202000,5", "-n", "1", "-m", "ga"},
                  "'202000,5' is not a number"},
        UsageCase{"IterationsFraction",
                  {"t.dat", "-E", "1", "-n", "1.5", "-m", "ga"},
                  "--iterations: '1.5'"},
        UsageCase{"IterationsNegative", {"t.dat", "-E", "1", "-n", "-5", "-m", "ga"}, "'-5'"},
        UsageCase{"IterationsAbove32Bits",
                  {"t.dat", "-E", "1", "-n", "2147483648", "-m", "ga"},
                  "'2147483648'"},
        UsageCase{"UnknownMethod", {"t.dat", "-E", "1", "-n", "1", "-m", "genetic"}, "genetic"},
        UsageCase{"MethodNumber", {"t.dat", "-E", "1", "-n", "1", "-m", "3"}, "--method"},
        UsageCase{"RepeatedFlag", With(kValid, {"-E", "5"}), "--modulus"},
        UsageCase{"EmptyDataFile", {"", "-E", "1", "-n", "1", "-m", "ga"}, "DATA_FILE"},
        UsageCase{"ColumnsNotAQuantity", With(kValid, {"--columns", "strain=2,temp=3"}),
                  "--columns: 'temp' is not a quantity enfit reads"},
        UsageCase{"ColumnsNumberedFromZero", With(kValid, {"--columns", "strain=0,life=1"}),
                  "--columns: 'strain=0': columns are numbered from 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enfit
