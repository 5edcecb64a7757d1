// The optimiser as the run driver sees it: the start point as the first
// candidate, then one iteration of ants per Ask, the best point and Cost.
#include <gtest/gtest.h>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::DasaProbe;
using testing::MakeDriverOptimiser;
using testing::Restarted;

const Vector kStart{0.0, 5000, -0.5, 1, -0.5, 2};

// Costs that rise with the distance of each ant from a target point, so
// some iterations improve and others do not.
Vector CostsOf(const Candidates& candidates) {
  const Vector target{0.0, 4000, -0.4, 0.8, -0.6, 3};
  Vector costs = MakeVector(candidates.count);
  for (int j = 1; j <= candidates.count; ++j) {
    double sum = 0;
    for (int k = 1; k <= 5; ++k) {
      const double d = (candidates.rows[j][k] - target[k]) / target[k];
      sum += d * d;
    }
    costs[j] = sum;
  }
  return costs;
}

TEST(DasaProtocol, FirstAskIsTheStartPointUndrawnAndEachLaterAskIsOneIteration) {
  DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  dasa.SetStartPoint(kStart);
  RandomStream stream = Restarted(-11);
  const Candidates start = dasa.Ask(stream);
  ASSERT_EQ(start.count, 1);
  EXPECT_EQ(start.rows[1], kStart);
  EXPECT_EQ(stream.draws(), 0) << "the start point draws nothing";
  dasa.Tell(CostsOf(start));
  EXPECT_EQ(dasa.BestCost(), CostsOf(start)[1]);
  EXPECT_EQ(dasa.BestPoint(), kStart);

  // A twin driven through the steps directly must agree at every iteration.
  DasaProbe twin = MakeDriverOptimiser<DasaProbe>();
  twin.SetStartPoint(kStart);
  twin.bestCost = CostsOf(start)[1];
  RandomStream twinStream = Restarted(-11);
  int improvements = 0;
  for (int t = 1; t <= 30; ++t) {
    SCOPED_TRACE("iteration " + std::to_string(t));
    const Candidates ants = dasa.Ask(stream);
    twin.ConstructSolutions(twinStream);
    ASSERT_EQ(ants.count, 20);
    EXPECT_EQ(&ants.rows, &dasa.antPoint) << "the candidates are the ants themselves";
    EXPECT_EQ(dasa.antPoint, twin.antPoint);
    EXPECT_EQ(stream.draws(), twinStream.draws());
    const Vector costs = CostsOf(ants);
    const double before = dasa.BestCost();
    dasa.Tell(costs);
    for (int j = 1; j <= 20; ++j) twin.antCost[j] = costs[j];
    twin.UpdateBestPath();
    EXPECT_EQ(dasa.BestCost(), twin.bestCost);
    EXPECT_EQ(dasa.BestPoint(), twin.bestPoint);
    EXPECT_EQ(dasa.distribution, twin.distribution);
    improvements += dasa.BestCost() < before;
  }
  EXPECT_GT(improvements, 0);
  EXPECT_LT(improvements, 30);
}

TEST(DasaProtocol, TheRealClassesAnswerThroughTheProtocol) {
  const RunSetup& s = testing::DriverSettings();
  DASA_Class_Modif modif(DASA_Settings{}, s.lower, s.upper);
  DasaProbe probe = MakeDriverOptimiser<DasaProbe>();
  Optimiser& asOptimiser = modif;
  modif.SetStartPoint(kStart);
  probe.SetStartPoint(kStart);
  RandomStream a = Restarted(-24567), b = Restarted(-24567);
  for (int t = 0; t <= 10; ++t) {
    const Candidates fromModif = asOptimiser.Ask(a);
    const Candidates fromProbe = probe.Ask(b);
    ASSERT_EQ(fromModif.count, fromProbe.count);
    for (int j = 1; j <= fromModif.count; ++j) EXPECT_EQ(fromModif.rows[j], fromProbe.rows[j]);
    asOptimiser.Tell(CostsOf(fromModif));
    probe.Tell(CostsOf(fromProbe));
    EXPECT_EQ(asOptimiser.BestCost(), probe.BestCost()) << "iteration " << t;
    EXPECT_EQ(asOptimiser.BestPoint(), probe.BestPoint()) << "iteration " << t;
  }
}

}  // namespace
}  // namespace enfit
