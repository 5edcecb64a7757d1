// What the report checks before it reports: that the measurement file is the
// one the run fitted (Costs compared with the tolerance the printed digits
// allow) and which parameters lie on the bounds the fit searched within.
#include "report/analysis/data_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/run_setup.hpp"
#include "model/parameters.hpp"

using enfit::report::CostsAgree;
using enfit::report::SearchBound;
using enfit::report::SearchBoundOf;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CostCheck, AgreesWithinWhatThePrintedDigitsAllow) {
  struct Case {
    const char* name;
    double inFile, recomputed;
    int points;
    bool agree;
  };
  const Case cases[] = {
      {"same", 156.3234, 156.3234, 21, true},
      // The demo's DASA file: its Cost against the one its printed
      // parameters give on the data.
      {"rounded parameters", 1.563234e+02, 1.563233968e+02, 21, true},
      {"1e-5 relative apart", 1000.0, 1000.01, 21, true},
      {"2e-5 relative apart", 1000.0, 1000.02, 21, false},
      {"sign ignored", -1000.0, -1000.009, 21, true},
      // Near zero each record may move by 1e-5 whatever the total.
      {"near zero, within 1e-5 per record", 0.0001, 0.0009, 100, true},
      {"near zero, beyond 1e-5 per record", 0.0001, 0.0021, 100, false},
      {"both not a number", kNaN, kNaN, 21, true},
      {"one not a number", 156.3234, kNaN, 21, false},
      {"other not a number", kNaN, 156.3234, 21, false},
      {"equal infinities", kInf, kInf, 21, true},
      {"infinity and a number", kInf, 156.3234, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CostsAgree(c.inFile, c.recomputed, c.points), c.agree);
  }
}

TEST(SearchBounds, AreTheBoundsTheFitSearchesWithin) {
  enfit::RunSetup setup;
  enfit::InitialiseBoundsAndStorage(setup);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(enfit::kLowerSearchBounds[i], setup.lower[i]);
    EXPECT_EQ(enfit::kUpperSearchBounds[i], setup.upper[i]);
  }
}

TEST(SearchBounds, ValuesWithinOneMillionthOfABoundAreOnIt) {
  struct Case {
    const char* name;
    int position;
    double value;
    SearchBound bound;
  };
  const Case cases[] = {
      {"sig_f on the lower bound", 1, 100, SearchBound::Lower},
      {"sig_f just above it", 1, 100.00009, SearchBound::Lower},
      {"sig_f a little further", 1, 100.00011, SearchBound::None},
      {"sig_f on the upper bound", 1, 10000, SearchBound::Upper},
      {"b as printed on its upper bound", 2, -1.000000e-02, SearchBound::Upper},
      {"b one printed digit inside", 2, -1.000001e-02, SearchBound::Upper},
      {"b ten printed digits inside", 2, -1.000010e-02, SearchBound::None},
      {"b on its lower bound", 2, -1, SearchBound::Lower},
      {"eps_f on its lower bound", 3, 1.000000e-04, SearchBound::Lower},
      {"eps_f inside", 3, 8.942520e+00, SearchBound::None},
      {"c of the demo fit", 4, -9.990000e-01, SearchBound::None},
      {"BETA on its lower bound as printed", 5, 5.000100e-01, SearchBound::Lower},
      {"BETA on its upper bound", 5, 10, SearchBound::Upper},
      {"beyond a bound (edited by hand)", 5, 12, SearchBound::Upper},
      {"below a bound (edited by hand)", 1, 50, SearchBound::Lower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SearchBoundOf(c.position, c.value, enfit::report::OptimiserBox()), c.bound);
  }
}

// The analysis's box is wider than the optimisers': a value on the
// optimisers' bound is inside it, and only its own edges count.
TEST(SearchBounds, TheAnalysisBoxHasItsOwnEdges) {
  const enfit::confidence::SearchBounds box =
      enfit::confidence::SearchBounds::For(enfit::confidence::Scatter::Weibull);
  EXPECT_EQ(SearchBoundOf(5, 10, box), SearchBound::None);
  EXPECT_EQ(SearchBoundOf(5, 1000, box), SearchBound::Upper);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_LE(box.lower[i], enfit::kLowerSearchBounds[i]) << "position " << i;
    EXPECT_GE(box.upper[i], enfit::kUpperSearchBounds[i]) << "position " << i;
  }
}

}  // namespace
