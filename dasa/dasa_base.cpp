/*
 * Minimises a cost by ask and tell: Ask draws a grid position per ant and parameter from the
 * distribution rows and decodes it around bestPoint, and Tell compares the returned costs with
 * bestCost and reshapes the rows for the next draw. The two calls must alternate, since Tell
 * matches costs to the antPath and antPoint that the last Ask left behind. Parameters and ants are
 * numbered from 1.
 */
#include "dasa/dasa_base.hpp"

#include <cmath>

namespace enfit {

DASA_Base::DASA_Base(const DASA_Settings& settings, const Vector& lower, const Vector& upper) {
  b = settings.b;
  ro = settings.ro;
  s_plus = settings.s_plus;
  s_minus = settings.s_minus;
  scale = scaleInit = settings.scaleInit;
  evaporated = evaporatedInit = settings.evaporatedInit;

  const std::size_t parms = static_cast<std::size_t>(numParms) + 1;
  const std::size_t ants = static_cast<std::size_t>(numAnts) + 1;
  upperExp.assign(parms, 0);
  lowerExp.assign(parms, 0);
  levels.assign(parms, 0);
  centre.assign(parms, 0.0);
  lowerBound.assign(parms, 0.0);
  upperBound.assign(parms, 0.0);
  eps.assign(parms, 0.0);
  step.assign(parms, 0.0);
  antPath.assign(ants, IntVector(parms, 0));
  antPoint.assign(ants, Vector(parms, 0.0));
  antCost.assign(ants, 0.0);
  bestPath.assign(parms, 0);
  bestPoint.assign(parms, 0.0);

  for (int i = 1; i <= numParms; ++i) {
    eps[i] = settings.eps;
    lowerBound[i] = lower[i];
    upperBound[i] = upper[i];
  }
  for (int i = 1; i <= numParms; ++i) {
    // The width of the bounds must be positive for its logarithm. With b = 10, eps = 1e-5 and a
    // width of 100 the exponents are -5 and 2, which gives 8 levels and 17 positions with the
    // middle at 9.
    lowerExp[i] = RoundNearest(std::log(eps[i]) / std::log(b));
    upperExp[i] = RoundNearest(std::log(upperBound[i] - lowerBound[i]) / std::log(b));
    levels[i] = upperExp[i] - lowerExp[i] + 1;
    centre[i] = levels[i] + 1;
  }
  levels[0] = 1;
  offsets.assign(parms, Vector());
  distribution.assign(parms, Vector());
  cumulative_.assign(parms, Vector());
  for (int i = 0; i <= numParms; ++i) {
    const std::size_t size = 2 * static_cast<std::size_t>(levels[i]) + 2;
    offsets[i].assign(size, 0.0);
    distribution[i].assign(size, 0.0);
    cumulative_[i].assign(size, 0.0);
  }
  startRow_ = MakeMatrix(1, numParms);
  // Until the first improvement the best path is the middle of every grid,
  // and every ant stands there too (it decodes to bestPoint).
  for (int i = 1; i <= numParms; ++i) bestPath[i] = levels[i] + 1;
  for (int j = 1; j <= numAnts; ++j) {
    for (int i = 1; i <= numParms; ++i) antPath[j][i] = levels[i] + 1;
  }
  // The constructor runs this class's own versions.
  DASA_Base::BuildGrids();
  DASA_Base::ResetDistributions();
}

// Must precede the first Ask, which hands out bestPoint; otherwise the search starts from zeros.
// The point is not clamped to the bounds here.
void DASA_Base::SetStartPoint(const Vector& start) {
  for (int i = 1; i <= numParms; ++i) bestPoint[i] = start[i];
}

Candidates DASA_Base::Ask(RandomStream& stream) {
  if (!started_) {
    startRow_[1] = bestPoint;
    return {startRow_, 1};
  }
  ConstructSolutions(stream);
  return {antPoint, numAnts};
}

void DASA_Base::Tell(const Vector& costs) {
  if (!started_) {
    bestCost = costs[1];
    started_ = true;
    return;
  }
  for (int j = 1; j <= numAnts; ++j) antCost[j] = costs[j];
  UpdateBestPath();
}

// Positions K + 2 to 2K + 1 rise from b^L to b^(L + K - 1) and the lower half mirrors them with a
// minus sign, so the finest steps sit next to the middle.
void DASA_Base::BuildGrids() {
  for (int i = 1; i <= numParms; ++i) {
    const int K = levels[i];
    const int L = lowerExp[i];
    offsets[i][K + 1] = 0;
    for (int j = 1; j <= K; ++j) {
      const double power = std::pow(b, L + j - 1);
      offsets[i][K + 1 + j] = power;
      offsets[i][K + 1 - j] = -power;
    }
  }
}

double DASA_Base::CauchyWeight(int i, int p, double c, double w) const {
  const double x = ((p - c) * step[i]) / w;
  return 1 / (kDasaPi * w * (1 + x * x));
}

void DASA_Base::ResetDistributions() {
  scale = scaleInit;
  evaporated = evaporatedInit;
  const double w = scaleInit - evaporatedInit;
  for (int i = 1; i <= numParms; ++i) {
    const int K = levels[i];
    // Spreads the row over -4..4 about the middle. With K = 8 neighbours are 0.5 apart, so at w =
    // 4 an end position has x = 1 and half the peak weight.
    step[i] = 8.0 / (2 * K);
    for (int p = 1; p <= 2 * K + 1; ++p) distribution[i][p] = CauchyWeight(i, p, K + 1, w);
    centre[i] = K + 1;
  }
}

// The floor keeps CauchyWeight from dividing by zero. Only the result is limited; scale and
// evaporated keep their own values.
double DASA_Base::WorkingScale() const {
  double w = scale - evaporated;
  if (w < 1e-8) {
    w = 1e-8;
  } else if (w > 8) {
    w = 8;
  }
  return w;
}

// Takes the share ro off the centre's distance from the middle M: with ro = 0.2 and M = 9, a
// centre at 13 moves to 12.2. After a reset the centre is M already and stays there.
double DASA_Base::SlideCentre(int i) const {
  const int M = levels[i] + 1;
  const int q = bestPath[i];
  double d = 0;
  if (q > M) {
    d = centre[i] - M;
  } else if (q < M) {
    d = M - centre[i];
  }
  if (d < 0) d = 0;
  d = (1 - ro) * d;
  if (q > M) return M + d;
  if (q < M) return M - d;
  return M;
}

void DASA_Base::AfterImprovement() {
  scale = scale * (1 + s_plus);
  evaporated = ro * scale;
  const double w = WorkingScale();
  for (int i = 1; i <= numParms; ++i) {
    centre[i] = bestPath[i];
    for (int p = 1; p <= 2 * levels[i] + 1; ++p) {
      distribution[i][p] = CauchyWeight(i, p, centre[i], w);
    }
  }
}

// With the default rates evaporated fades faster than scale, so the spread can widen at first: an
// improvement from scale 4 leaves w = 4.08 - 0.816 = 3.264, and the next failure gives 4.0392 -
// 0.6528 = 3.3864.
void DASA_Base::AfterNoImprovement() {
  scale = scale * (1 - s_minus);
  evaporated = evaporated * (1 - ro);
  const double w = WorkingScale();
  for (int i = 1; i <= numParms; ++i) {
    centre[i] = SlideCentre(i);
    for (int p = 1; p <= 2 * levels[i] + 1; ++p) {
      distribution[i][p] = CauchyWeight(i, p, centre[i], w);
    }
  }
}

void DASA_Base::ConstructSolutions(RandomStream& stream) {
  // Cumulative rows, built once per call: a reset later in this call shows
  // only from the next call on.
  Matrix& cum = cumulative_;
  for (int i = 1; i <= numParms; ++i) {
    const int positions = 2 * levels[i] + 1;
    double S = 0;
    for (int p = 1; p <= positions; ++p) S = S + distribution[i][p];
    cum[i][1] = distribution[i][1] / S;
    for (int p = 2; p <= positions; ++p) cum[i][p] = distribution[i][p] / S + cum[i][p - 1];
  }

  auto drawPath = [&](int j) {
    bool allMiddle = true;
    for (int m = 1; m <= numParms; ++m) {
      const double u = stream.Ran1();
      const int positions = 2 * levels[m] + 1;
      // Rounding can leave the last cumulative value a hair below u: the
      // draw then takes the last position.
      int position = positions;
      if (u <= cum[m][1]) {
        position = 1;
      } else {
        for (int p = 2; p <= positions; ++p) {
          if (cum[m][p - 1] < u && u <= cum[m][p]) {
            position = p;
            break;
          }
        }
      }
      antPath[j][m] = position;
      if (position != levels[m] + 1) allMiddle = false;
    }
    return allMiddle;
  };

  int resets = 0;
  bool drawing = true;
  while (drawing) {
    long long attempts = 0;
    int j = 1;
    drawing = false;
    while (j <= numAnts) {
      ++attempts;
      // An all-middle path would only reproduce bestPoint.
      if (!drawPath(j)) {
        ++j;
      } else if (attempts > static_cast<long long>(j) * j) {
        // This pass has used more than j * j draws, for instance two all-middle ones for ant 1.
        // Drawing restarts from ant 1, and the 50th reset ends it with the paths as they stand.
        ResetDistributions();
        ++resets;
        drawing = resets < 50;
        break;
      }
    }
  }

  for (int j = 1; j <= numAnts; ++j) {
    // One multiplier per ant, shared by its parameters: a draw of 0.5 with b = 10 gives 5, which
    // turns an offset of 0.01 into a move of 0.05.
    const int c = RoundNearest(stream.Ran1() * (b - 2) + 1);
    for (int k = 1; k <= numParms; ++k) {
      double x = bestPoint[k] + c * offsets[k][antPath[j][k]];
      if (x < lowerBound[k]) x = lowerBound[k];
      if (x > upperBound[k]) x = upperBound[k];
      antPoint[j][k] = x;
    }
  }
}

void DASA_Base::UpdateBestPath() {
  int best = 1;
  for (int j = 2; j <= numAnts; ++j) {
    if (antCost[j] < antCost[best]) best = j;
  }
  // A cost equal to bestCost counts as no improvement. bestPath is copied before AfterImprovement
  // runs, because the new centres are read from it.
  if (antCost[best] < bestCost) {
    for (int k = 1; k <= numParms; ++k) {
      bestPath[k] = antPath[best][k];
      bestPoint[k] = antPoint[best][k];
    }
    bestCost = antCost[best];
    AfterImprovement();
  } else {
    AfterNoImprovement();
  }
}

}  // namespace enfit
