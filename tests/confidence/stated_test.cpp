// A statement is a value or the typed reason it was not made. What could
// hide a fault: a reason that loses its kind or NLopt's result code on the way
// from the search to the statement, a made value read as missing (or the
// reverse), and input checks that pass what they should refuse.
#include "confidence/engine/statement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/smooth_cost.hpp"

namespace enfit::confidence {
namespace {

TEST(Stated, AValueIsMadeAndAReasonIsNot) {
  const Stated<double> made = 2.5;
  ASSERT_TRUE(made.Made());
  EXPECT_EQ(*made, 2.5);
  EXPECT_EQ(made.ValueOr(-1), 2.5);
  EXPECT_EQ(made.Why(), "");

  // A made zero or NaN is still made: the value is never the signal.
  EXPECT_TRUE(Stated<double>(0.0).Made());
  EXPECT_TRUE(Stated<double>(NAN).Made());

  const Stated<double> missing = Stated<double>::NotMade(Unmade::TooFewData, "one amplitude");
  ASSERT_FALSE(missing.Made());
  EXPECT_EQ(missing.Kind(), Unmade::TooFewData);
  EXPECT_EQ(missing.Why(), "one amplitude");
  EXPECT_FALSE(missing.WhyNot().searchCode.has_value());
  EXPECT_EQ(missing.ValueOr(-1), -1);
}

TEST(Stated, AStatementWithoutValueKeepsTheReasonAsGiven) {
  const struct {
    Statement statement;
    bool made;
    Unmade kind;
  } cases[] = {
      {Statement(), true, Unmade::Other},
      {Statement::NotMade("words only"), false, Unmade::Other},
      {Statement::NotMade(Unmade::NotComputed, "not computed"), false, Unmade::NotComputed},
      {Statement::NotMade(Unmade::NoVectorWithinThreshold, "none"), false,
       Unmade::NoVectorWithinThreshold},
      {Statement(SearchFailure(NLOPT_ROUNDOFF_LIMITED, "stopped")), false, Unmade::SearchFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement.Why());
    ASSERT_EQ(c.statement.Made(), c.made);
    if (c.made) {
      EXPECT_EQ(c.statement.Why(), "");
      continue;
    }
    EXPECT_EQ(c.statement.Kind(), c.kind);
    EXPECT_FALSE(c.statement.Why().empty());
  }
}

TEST(Stated, EqualityTellsReasonsApartByKindWordsAndCode) {
  const Stated<double> value = 1.0;
  const Stated<double> roundoff = SearchFailure(NLOPT_ROUNDOFF_LIMITED, "x");
  const Stated<double> failure = SearchFailure(NLOPT_FAILURE, "x");
  EXPECT_TRUE(value == Stated<double>(1.0));
  EXPECT_FALSE(value == Stated<double>(1.5));
  EXPECT_FALSE(value == roundoff);
  EXPECT_TRUE(roundoff == Stated<double>(SearchFailure(NLOPT_ROUNDOFF_LIMITED, "x")));
  EXPECT_FALSE(roundoff == failure);
  EXPECT_FALSE(roundoff == Stated<double>(SearchFailure(NLOPT_ROUNDOFF_LIMITED, "y")));
  EXPECT_FALSE(Statement::NotMade(Unmade::NotFinite, "x") == Statement::NotMade("x"));
  EXPECT_TRUE(Statement() == Statement());
}

TEST(Stated, AReasonCarriedToAnotherStatementKeepsItsCode) {
  const Statement end = SearchFailure(NLOPT_FORCED_STOP, "its search failed");
  const Stated<double> point = NotMadeAs<double>(end);
  ASSERT_FALSE(point.Made());
  EXPECT_EQ(point.Kind(), Unmade::SearchFailed);
  EXPECT_EQ(point.WhyNot().searchCode, NLOPT_FORCED_STOP);
  EXPECT_EQ(point.Why(), "its search failed");
}

// (x0 - 1)^2 + (x1 + 2)^2, whose evaluation fails once `after` calls are made.
struct FailingBowl {
  int after = 0;
  int calls = 0;
  enum class How { RuntimeError, InvalidArgument, ForcedStop } how = How::RuntimeError;
};

double FailingBowlValue(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  FailingBowl& bowl = *static_cast<FailingBowl*>(data);
  if (++bowl.calls > bowl.after) {
    switch (bowl.how) {
      case FailingBowl::How::RuntimeError:
        throw std::runtime_error("the Cost could not be evaluated");
      case FailingBowl::How::InvalidArgument:
        throw std::invalid_argument("a negative modulus");
      case FailingBowl::How::ForcedStop:
        throw nlopt::forced_stop();
    }
  }
  if (!grad.empty()) {
    grad[0] = 2 * (x[0] - 1);
    grad[1] = 2 * (x[1] + 2);
  }
  return (x[0] - 1) * (x[0] - 1) + (x[1] + 2) * (x[1] + 2);
}

// The path of a study's failed fit (the fit with a shape per group, the
// constrained joint fit): a real NLopt search stopped by its objective, its
// outcome, and the statement made from it.
TEST(Stated, AFailedLocalSearchKeepsItsResultCodeInTheStatement) {
  const struct {
    FailingBowl::How how;
    nlopt_result code;
    const char* codeName;
  } cases[] = {
      {FailingBowl::How::RuntimeError, NLOPT_FAILURE, "NLOPT_FAILURE"},
      {FailingBowl::How::InvalidArgument, NLOPT_INVALID_ARGS, "NLOPT_INVALID_ARGS"},
      {FailingBowl::How::ForcedStop, NLOPT_FORCED_STOP, "NLOPT_FORCED_STOP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeName);
    FailingBowl bowl;
    bowl.after = 2;
    bowl.how = c.how;
    nlopt::opt optimiser(nlopt::LN_NELDERMEAD, 2);
    optimiser.set_lower_bounds({-10, -10});
    optimiser.set_upper_bounds({10, 10});
    optimiser.set_min_objective(FailingBowlValue, &bowl);
    std::vector<double> x{5, 5};
    const SearchOutcome outcome = RunLocalSearch(optimiser, kMinimumTolerances, x);
    ASSERT_FALSE(outcome.Usable());
    const Statement statement = outcome.Failure("the fit failed: ");
    ASSERT_FALSE(statement.Made());
    EXPECT_EQ(statement.Kind(), Unmade::SearchFailed);
    EXPECT_EQ(statement.WhyNot().searchCode, c.code);
    EXPECT_EQ(statement.Why().rfind("the fit failed: ", 0), 0u) << statement.Why();
    EXPECT_NE(statement.Why().find(c.codeName), std::string::npos) << statement.Why();
  }
}

TEST(Stated, RangesThatCannotNarrowTheBoxAreInvalidInput) {
  using C = Constant;
  const struct {
    RangeLimits limits;
    FixedConstants fixed;
    bool accepted;
  } cases[] = {
      {{{2, -0.2, -0.05}}, {}, true},
      {{{2, -0.05, -0.2}}, {}, false},                    // inverted
      {{{2, -0.1, -0.1}}, {}, false},                     // a single value
      {{{2, -0.2, -0.05}, {2, -0.15, -0.1}}, {}, false},  // twice
      {{{1, 1, 900}}, {}, false},                         // beyond the analysis's own
      {{{5, 2, 4}}, {{C::Shape, 6}}, false},              // held outside its range
      {{{5, 2, 8}}, {{C::Shape, 6}}, true},
  };
  for (const auto& c : cases) {
    const Check check = CheckRangeLimits(c.limits, Scatter::Weibull, c.fixed);
    EXPECT_EQ(check.Made(), c.accepted) << check.Why();
    if (!check.Made()) {
      EXPECT_EQ(check.Kind(), Unmade::InvalidInput);
      EXPECT_FALSE(check.Why().empty());
    }
  }
}

}  // namespace
}  // namespace enfit::confidence
