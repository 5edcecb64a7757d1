// How the ants draw their paths and decode them into candidates. The draws
// are steered by writing distribution rows that put all weight on one
// position, and observed through the count of numbers taken from the stream.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::Concentrate;
using testing::MakeDriverOptimiser;
using testing::Middle;
using testing::PlaceBestPoint;
using RecordingModif = testing::Recording;
using testing::DasaProbe;

constexpr int kAnts = 20;
constexpr int kParms = 5;
constexpr int kDrawsPerCall = kParms * kAnts + kAnts;

using testing::Restarted;

// The multiplier a uniform draw u should give with b = 10: 1 below 1/16, 9
// from 15/16 on, and each of 2..8 on an interval of width 1/8 between.
int MultiplierOnItsInterval(double u) {
  int c = 1;
  for (int k = 0; k < 8; ++k) {
    if (u >= 1.0 / 16 + k / 8.0) ++c;
  }
  return c;
}

TEST(DasaConstructSolutions, OneMultiplierPerAntFromItsDrawsInterval) {
  DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  PlaceBestPoint(dasa);
  // Positions whose offsets (1, 1e-3, 1e-3, -1e-3, 1e-3) keep every multiple
  // inside the bounds, so each candidate shows its multiplier.
  const int positions[kParms + 1] = {0, 17, 10, 11, 4, 11};
  for (int k = 1; k <= kParms; ++k) Concentrate(dasa, k, positions[k]);

  constexpr int kCalls = 10;
  const SeedWord kSeed = -11;
  RandomStream stream = Restarted(kSeed);
  const Matrix& out = dasa.antPoint;
  std::vector<int> multipliers;
  for (int call = 1; call <= kCalls; ++call) {
    const long long before = stream.draws();
    dasa.ConstructSolutions(stream);
    ASSERT_EQ(stream.draws() - before, kDrawsPerCall) << "call " << call;
    for (int j = 1; j <= kAnts; ++j) {
      std::set<int> ofAnt;
      for (int k = 1; k <= kParms; ++k) {
        ASSERT_EQ(dasa.antPath[j][k], positions[k]);
        const double offset = dasa.offsets[k][positions[k]];
        ofAnt.insert(RoundNearest((out[j][k] - dasa.bestPoint[k]) / offset));
      }
      ASSERT_EQ(ofAnt.size(), 1u) << "call " << call << ", ant " << j
                                  << ": the parameters used different multipliers";
      multipliers.push_back(*ofAnt.begin());
    }
  }

  // Replay the stream: each call takes its path draws first, then one
  // number per ant for the multiplier.
  stream = Restarted(kSeed);
  std::set<int> seen;
  std::size_t n = 0;
  for (int call = 1; call <= kCalls; ++call) {
    for (int d = 0; d < kParms * kAnts; ++d) stream.Ran1();
    for (int j = 1; j <= kAnts; ++j, ++n) {
      const double u = stream.Ran1();
      EXPECT_EQ(multipliers[n], MultiplierOnItsInterval(u))
          << "call " << call << ", ant " << j << ", u " << u;
      seen.insert(multipliers[n]);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(DasaConstructSolutions, PathOffTheMiddleInASingleParameterIsAccepted) {
  for (int m = 1; m <= kParms; ++m) {
    SCOPED_TRACE("parameter " + std::to_string(m) + " off the middle");
    RecordingModif dasa = MakeDriverOptimiser<RecordingModif>();
    PlaceBestPoint(dasa);
    for (int k = 1; k <= kParms; ++k) Concentrate(dasa, k, Middle(dasa, k) + (k == m ? 1 : 0));

    RandomStream stream = Restarted(-5);
    const Matrix& out = dasa.antPoint;
    dasa.ConstructSolutions(stream);

    EXPECT_EQ(stream.draws(), kDrawsPerCall);
    EXPECT_TRUE(dasa.resetsAtDraw.empty());
    for (int j = 1; j <= kAnts; ++j) {
      for (int k = 1; k <= kParms; ++k) {
        if (k == m) {
          EXPECT_EQ(dasa.antPath[j][k], Middle(dasa, k) + 1) << "ant " << j;
          EXPECT_GT(out[j][k], dasa.bestPoint[k]) << "ant " << j;
        } else {
          EXPECT_EQ(dasa.antPath[j][k], Middle(dasa, k)) << "ant " << j << ", parameter " << k;
          EXPECT_EQ(out[j][k], dasa.bestPoint[k]) << "ant " << j << ", parameter " << k;
        }
      }
    }
  }
}

// Every row on its middle: every path is the refused one, and the redraws
// keep using the rows of the start of the call.
void ConcentrateOnMiddles(DasaProbe& dasa) {
  for (int k = 1; k <= kParms; ++k) Concentrate(dasa, k, Middle(dasa, k));
}

TEST(DasaConstructSolutions, RefusedPathsResetFiftyTimesAndAnt1DecodesToBestPoint) {
  RecordingModif dasa = MakeDriverOptimiser<RecordingModif>();
  const DasaProbe fresh = MakeDriverOptimiser<DasaProbe>();
  PlaceBestPoint(dasa);
  ConcentrateOnMiddles(dasa);
  dasa.scale = 1e-3;
  dasa.evaporated = 5e-4;

  RandomStream stream = Restarted(-7);
  dasa.stream = &stream;
  const Matrix& out = dasa.antPoint;
  dasa.ConstructSolutions(stream);

  // Ant 1 may draw once more after a refused path; its second refused draw
  // (two attempts of five numbers) resets. Each reset starts over from ant 1.
  ASSERT_EQ(dasa.resetsAtDraw.size(), 50u);
  for (std::size_t r = 0; r < dasa.resetsAtDraw.size(); ++r) {
    EXPECT_EQ(dasa.resetsAtDraw[r], 10 * static_cast<long long>(r + 1)) << "reset " << r + 1;
  }
  EXPECT_EQ(stream.draws(), 50 * 10 + kAnts);
  // No pass got past ant 1: every ant stands on the middle and decodes to bestPoint.
  for (int j = 1; j <= kAnts; ++j) {
    for (int k = 1; k <= kParms; ++k) {
      EXPECT_EQ(dasa.antPath[j][k], Middle(dasa, k)) << "ant " << j << ", parameter " << k;
      EXPECT_EQ(out[j][k], dasa.bestPoint[k]) << "ant " << j << ", parameter " << k;
    }
  }
  // The resets show from the next call on: wide rows, no more refusals.
  EXPECT_EQ(dasa.distribution, fresh.distribution);
  EXPECT_EQ(dasa.scale, 4.0);
  EXPECT_EQ(dasa.evaporated, 0.0);
  const long long before = stream.draws();
  dasa.ConstructSolutions(stream);
  EXPECT_EQ(stream.draws() - before, kDrawsPerCall);
  EXPECT_EQ(dasa.resetsAtDraw.size(), 50u);
}

TEST(DasaConstructSolutions, AntsNotReachedKeepTheirPathsOfTheCallBefore) {
  RecordingModif dasa = MakeDriverOptimiser<RecordingModif>();
  PlaceBestPoint(dasa);
  RandomStream stream = Restarted(-9);
  const Matrix& out = dasa.antPoint;
  dasa.ConstructSolutions(stream);
  ASSERT_TRUE(dasa.resetsAtDraw.empty());
  const DASA_Base::IntMatrix earlierPaths = dasa.antPath;

  ConcentrateOnMiddles(dasa);
  dasa.ConstructSolutions(stream);

  ASSERT_EQ(dasa.resetsAtDraw.size(), 50u);
  for (int k = 1; k <= kParms; ++k) EXPECT_EQ(out[1][k], dasa.bestPoint[k]) << "parameter " << k;
  for (int j = 2; j <= kAnts; ++j) EXPECT_EQ(dasa.antPath[j], earlierPaths[j]) << "ant " << j;
}

struct BoundCase {
  const char* name;
  int parameter;
  int position;
  bool upper;
};

// From the start point (5000, -0.5, 1, -0.5, 2) every multiple of these
// offsets passes the bound.
const BoundCase kBoundCases[] = {
    {"SigFFirstPosition", 1, 1, false},      {"SigFLastPosition", 1, 21, true},
    {"ExponentBLastPosition", 2, 13, true},  {"EpsFFirstPosition", 3, 1, false},
    {"ExponentCFirstPosition", 4, 1, false}, {"BetaLastPosition", 5, 15, true},
};

TEST(DasaConstructSolutions, CandidatePastABoundLiesOnIt) {
  for (const BoundCase& c : kBoundCases) {
    SCOPED_TRACE(c.name);
    DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
    PlaceBestPoint(dasa);
    Concentrate(dasa, c.parameter, c.position);
    const double bound = c.upper ? dasa.upperBound[c.parameter] : dasa.lowerBound[c.parameter];

    RandomStream stream = Restarted(-13);
    const Matrix& out = dasa.antPoint;
    dasa.ConstructSolutions(stream);

    for (int j = 1; j <= kAnts; ++j) {
      EXPECT_EQ(out[j][c.parameter], bound) << "ant " << j;
      EXPECT_EQ(dasa.antPoint[j][c.parameter], bound) << "ant " << j;
    }
  }
}

TEST(DasaConstructSolutions, CallWithoutRefusalsTakes120DrawsAndRepeatsFromTheSameState) {
  // No weight on the middle of sig_f: no path can be refused.
  auto prepare = [](RecordingModif& dasa) {
    PlaceBestPoint(dasa);
    dasa.distribution[1][Middle(dasa, 1)] = 0;
  };
  RecordingModif first = MakeDriverOptimiser<RecordingModif>();
  RecordingModif second = MakeDriverOptimiser<RecordingModif>();
  prepare(first);
  prepare(second);

  constexpr int kCalls = 5;
  std::vector<Matrix> firstOutputs;
  RandomStream stream = Restarted(-17);
  const Matrix& out = first.antPoint;
  for (int call = 1; call <= kCalls; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    const long long before = stream.draws();
    first.ConstructSolutions(stream);
    EXPECT_EQ(stream.draws() - before, kDrawsPerCall);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kAnts) + 1);
    for (int j = 0; j < static_cast<int>(out.size()); ++j) {
      for (int k = 0; k < static_cast<int>(out[j].size()); ++k) {
        const bool written = j >= 1 && j <= kAnts && k >= 1 && k <= kParms;
        if (!written) {
          EXPECT_EQ(out[j][k], 0.0) << "row " << j << ", position " << k << " lies outside";
          continue;
        }
        EXPECT_GE(out[j][k], first.lowerBound[k]) << "ant " << j << ", parameter " << k;
        EXPECT_LE(out[j][k], first.upperBound[k]) << "ant " << j << ", parameter " << k;
      }
    }
    firstOutputs.push_back(out);
  }
  EXPECT_TRUE(first.resetsAtDraw.empty());

  stream = Restarted(-17);
  for (int call = 1; call <= kCalls; ++call) {
    second.ConstructSolutions(stream);
    EXPECT_EQ(second.antPoint, firstOutputs[call - 1]) << "call " << call;
  }
  EXPECT_EQ(second.antPath, first.antPath);
  EXPECT_EQ(second.antPoint, first.antPoint);
}

}  // namespace
}  // namespace enfit
