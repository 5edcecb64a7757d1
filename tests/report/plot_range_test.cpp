// The strain range the E-N plot draws and the confidence analysis computes
// the band across: the band must reach from the bottom of the plot's strain
// axis to its top, whatever tests the file holds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/analysis/plot_range.hpp"

namespace {

using enfit::report::BandStrainAmplitudes;
using enfit::report::Decades;
using enfit::report::DecadesAround;
using enfit::report::MeasurementData;
using enfit::report::StrainDecades;
using enfit::report::StrainLifeCurve;

const StrainLifeCurve kCurve{2.02e5, 8248.214, -0.2565034, 8.94252, -0.999, 4.93643};

struct Specimen {
  double eps_a, N;
  bool runout;
};

MeasurementData Tests(const std::vector<Specimen>& tests) {
  MeasurementData data;
  data.path = "tests.dat";
  data.table.resize(1);
  for (const Specimen& t : tests) {
    enfit::MeasurementPoint point{};
    point[1] = t.eps_a;
    point[2] = t.N;
    point.runout = t.runout;
    data.table.push_back(point);
    ++data.n;
  }
  return data;
}

TEST(DecadesAround, LeaveRoomSoThatNoValueSitsOnAnEnd) {
  struct Case {
    const char* what;
    double low, high;
    int first, last;
  };
  const Case cases[] = {
      {"strains within decades", 0.002, 0.02, -3, -1},
      {"a value on a decade gets the decade beyond", 0.001, 0.01, -4, -1},
      {"a single value spans a decade", 0.005, 0.005, -3, -2},
      {"lives in reversals", 1000, 2e6, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decades d = DecadesAround(c.low, c.high);
    EXPECT_EQ(d.first, c.first);
    EXPECT_EQ(d.last, c.last);
  }
}

TEST(StrainDecades, SpanTheTestsALogAxisShowsAndTheBandSpansThem) {
  struct Case {
    const char* what;
    std::vector<Specimen> tests;
    int first, last;
  };
  const Case cases[] = {
      {"failures", {{0.002, 60000, false}, {0.02, 100, false}}, -3, -1},
      {"a runout is drawn and widens the range",
       {{0.002, 60000, false}, {0.02, 100, false}, {0.0011, 1e7, true}},
       -4,
       -1},
      {"tests a log axis cannot show are left out",
       {{0.002, 60000, false}, {0.02, 100, false}, {0.5, 0, false}, {-0.001, 1e6, false}},
       -3,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MeasurementData data = Tests(c.tests);
    const Decades d = StrainDecades(kCurve, data);
    EXPECT_EQ(d.first, c.first);
    EXPECT_EQ(d.last, c.last);
    // Twenty amplitudes a decade, from the bottom of the axis to its top.
    const std::vector<double> band = BandStrainAmplitudes(kCurve, data);
    ASSERT_EQ(band.size(), static_cast<std::size_t>(20 * (c.last - c.first) + 1));
    EXPECT_DOUBLE_EQ(band.front(), std::pow(10.0, c.first));
    EXPECT_DOUBLE_EQ(band.back(), std::pow(10.0, c.last));
  }
}

TEST(StrainDecades, WithoutTestsSpanTheMedianCurveOverTheUntestedLives) {
  const Decades d = StrainDecades(kCurve, Tests({}));
  const double factor = kCurve.ProbabilityFactor(0.5);
  for (double reversals : {1e1, 1e7}) {
    SCOPED_TRACE(reversals);
    const double strain = kCurve.Strain(reversals / factor);
    EXPECT_GT(std::log10(strain), d.first);
    EXPECT_LT(std::log10(strain), d.last);
  }
}

}  // namespace
