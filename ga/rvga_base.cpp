/*
 * Runs the generations of a real-valued genetic search in which an outside caller evaluates the
 * Costs. Ask copies the current rows to the parents, breeds new rows over the current ones and
 * mutates them; Tell then stores their Costs and remembers the best point seen. SetPopulation has
 * to come before the first Ask, and a Tell belongs between two Asks, since breeding pairs the
 * current rows with the Costs last told. Arrays are used from index 1, and the order of the random
 * draws is part of the result.
 */
#include "ga/rvga_base.hpp"

#include <cmath>

namespace enfit {

// Both ends of a slot count, so a draw on a border goes to the lower slot: with cum 0, 0.5, 1 a
// draw of 0.5 gives 1. Rounding can leave cum[m] just under 1, and a draw above it gives 0, which
// the callers turn into 1.
int RouletteIndex(const Vector& cum, int m, double u) {
  for (int l = 1; l <= m; ++l) {
    if (cum[l - 1] <= u && u <= cum[l]) return l;
  }
  return 0;
}

// The clamp keeps at least one parameter on each side of the cut, so both parents contribute. With
// 5 parameters a draw of 0.05 gives 0.2, rounds to 0 and becomes 1; a draw of 0.9 gives 3.6 and
// cuts after 4.
int OnePointCut(double u, int numParms) {
  int cut = RoundNearest(u * (numParms - 1));
  if (cut < 1) cut = 1;
  if (cut > numParms - 1) cut = numParms - 1;
  return cut;
}

namespace {

void Cumulate(const Vector& weights, int m, Vector& cum) {
  cum[0] = 0;
  for (int l = 1; l <= m; ++l) cum[l] = cum[l - 1] + weights[l];
}

// Index of the smallest value, the lowest index among equal ones.
int LowestIndexOfMinimum(const Vector& v, int n) {
  int best = 1;
  for (int i = 2; i <= n; ++i) {
    if (v[i] < v[best]) best = i;
  }
  return best;
}

}  // namespace

RVGA_Base::RVGA_Base(const RVGA_Settings& settings, const Vector& lower, const Vector& upper) {
  // Children are written two rows at a time, so the count has to be even and fit in the
  // population. The default 0.6 gives 12 rows, or 6 pairs; 0.65 gives 13, which drops to 12.
  numCross = RoundNearest(settings.probCrossover * 20);
  if (numCross > 20) numCross = 20;
  if (numCross % 2 != 0) numCross = numCross - 1;
  probCrossover = settings.probCrossover;
  fractLinCrossover = settings.fractLinCrossover;
  probMutation = settings.probMutation;
  momWeight = settings.momWeight;
  momThresh = settings.momThresh;

  lowerBound = MakeVector(numParms);
  upperBound = MakeVector(numParms);
  mutStep = MakeVector(numParms);
  parentCost = MakeVector(popSize);
  currentCost = MakeVector(popSize);
  bestPoint = MakeVector(numParms);
  bestMom = MakeVector(numParms);
  parentPop = MakeMatrix(popSize, numParms);
  currentPop = MakeMatrix(popSize, numParms);
  parentMom = MakeMatrix(popSize, numParms);
  currentMom = MakeMatrix(popSize, numParms);

  for (int j = 1; j <= numParms; ++j) {
    lowerBound[j] = lower[j];
    upperBound[j] = upper[j];
    // The mutation scale is a sixteenth of the searched range: bounds of 100 and 10000 give
    // 618.75.
    mutStep[j] = std::fabs(upperBound[j] - lowerBound[j]) * 0.0625;
    for (int i = 1; i <= popSize; ++i) {
      parentMom[i][j] = 0;
      currentMom[i][j] = 0;
    }
  }
}

void RVGA_Base::SetPopulation(const Matrix& population) {
  for (int i = 1; i <= popSize; ++i) {
    for (int j = 1; j <= numParms; ++j) {
      parentPop[i][j] = currentPop[i][j] = population[i][j];
      parentMom[i][j] = currentMom[i][j] = 0;
    }
  }
}

// The point is copied together with its momentum because the next generation overwrites the rows.
// The first Costs need always = true, as bestCost starts at 0 and would hide positive ones. An
// equal Cost does not replace the point already held.
void RVGA_Base::RecordBestIfBetter(bool always) {
  const int b = LowestIndexOfMinimum(currentCost, popSize);
  if (always || currentCost[b] < bestCost) {
    bestCost = currentCost[b];
    for (int j = 1; j <= numParms; ++j) {
      bestPoint[j] = currentPop[b][j];
      bestMom[j] = currentMom[b][j];
    }
  }
}

void RVGA_Base::SetInitialCosts(const Vector& costs) {
  for (int i = 1; i <= popSize; ++i) parentCost[i] = currentCost[i] = costs[i];
  RecordBestIfBetter(true);
}

Candidates RVGA_Base::Ask(RandomStream& stream) {
  // Before the first Tell the starting rows go out unbred and nothing is drawn from the stream.
  if (started_) Generation(stream);
  return {currentPop, popSize};
}

void RVGA_Base::Tell(const Vector& costs) {
  if (started_) {
    UpdateCosts(costs);
  } else {
    SetInitialCosts(costs);
    started_ = true;
  }
}

// The copy has to precede Reproduce, which overwrites the current rows while still reading the
// parents.
void RVGA_Base::Generation(RandomStream& stream) {
  for (int i = 1; i <= popSize; ++i) {
    parentCost[i] = currentCost[i];
    for (int j = 1; j <= numParms; ++j) {
      parentPop[i][j] = currentPop[i][j];
      parentMom[i][j] = currentMom[i][j];
    }
  }
  Reproduce(stream);
  Mutate(stream);
}

void RVGA_Base::UpdateCosts(const Vector& costs) {
  for (int i = 1; i <= popSize; ++i) {
    parentCost[i] = currentCost[i];
    currentCost[i] = costs[i];
  }
  RecordBestIfBetter(false);
}

// Costs 1, 2, 3 put the reference at 3.000003; the distances to it, divided by the largest, are
// about 1, 0.5 and 0.0000015, and after division by their sum about 0.667, 0.333 and 0.000001.
// Only entries 1..n are written.
void RVGA_Base::SelectionWeights(const Vector& costs, int n, Vector& weights) {
  if (n == 1) {
    weights[1] = 1;
    return;
  }
  double mn = costs[1], mx = costs[1];
  for (int i = 2; i <= n; ++i) {
    if (costs[i] < mn) mn = costs[i];
    if (costs[i] > mx) mx = costs[i];
  }
  // Reference point just beyond the worst Cost, so the worst keeps a tiny weight.
  const double a = mx * 1.000001;
  const double d = std::fabs(mn - a);
  if (d == 0) {
    // Every Cost equals the reference point (all Costs 0): no Cost is better
    // than another, so all members are equally likely.
    for (int i = 1; i <= n; ++i) weights[i] = 1.0 / n;
    return;
  }
  for (int i = 1; i <= n; ++i) weights[i] = std::fabs(costs[i] - a) / d;
  double s = 0;
  for (int i = 1; i <= n; ++i) s = s + weights[i];
  for (int i = 1; i <= n; ++i) weights[i] = weights[i] / s;
}

// With the default settings rows 1 to 12 receive children, row 13 the elite and rows 14 to 20 the
// refill.
void RVGA_Base::Reproduce(RandomStream& stream) {
  Vector weights = MakeVector(popSize);
  Vector cum = MakeVector(popSize);
  std::vector<int> candidateMember(static_cast<std::size_t>(popSize) + 1, 0);
  Vector candidateCost = MakeVector(popSize);
  Vector candidateWeights = MakeVector(popSize);
  Vector candidateCum = MakeVector(popSize);
  Vector childA = MakeVector(numParms), childB = MakeVector(numParms);
  Vector product1 = MakeVector(numParms), product2 = MakeVector(numParms);

  SelectionWeights(parentCost, popSize, weights);
  Cumulate(weights, popSize, cum);

  for (int pair = 1; pair <= numCross / 2; ++pair) {
    const int rowA = 2 * pair - 1, rowB = 2 * pair;
    int p1 = RouletteIndex(cum, popSize, stream.Ran1());
    if (p1 == 0) p1 = 1;

    // The second parent is drawn from the other 19 members with weights computed afresh, so a pair
    // never has the same row twice. candidateMember leads from the packed index back to the row.
    int count = 0;
    for (int m = 1; m <= popSize; ++m) {
      if (m == p1) continue;
      ++count;
      candidateMember[count] = m;
      candidateCost[count] = parentCost[m];
    }
    SelectionWeights(candidateCost, count, candidateWeights);
    Cumulate(candidateWeights, count, candidateCum);
    int chosen = RouletteIndex(candidateCum, count, stream.Ran1());
    if (chosen == 0) chosen = 1;
    const int p2 = candidateMember[chosen];

    if (stream.Ran1() < fractLinCrossover) {
      // s lies within 0.1 of zero and the two factors of each child add up to 1, so a child lies
      // between its parents and stays inside the bounds if they do. With s = 0.05 the first child
      // is 0.7167 of p1 plus 0.2833 of p2.
      const double s = (stream.Ran1() - 0.5) * 0.2;
      ScaleVector(numParms, 0.6667 + s, parentPop[p1], product1);
      ScaleVector(numParms, 0.3333 - s, parentPop[p2], product2);
      AddVectors(numParms, product1, product2, childA);
      ScaleVector(numParms, 0.3333 + s, parentPop[p1], product1);
      ScaleVector(numParms, 0.6667 - s, parentPop[p2], product2);
      AddVectors(numParms, product1, product2, childB);
      for (int j = 1; j <= numParms; ++j) {
        currentPop[rowA][j] = childA[j];
        currentPop[rowB][j] = childB[j];
        currentMom[rowA][j] = 0;
        currentMom[rowB][j] = 0;
      }
    } else {
      // Each parameter brings its momentum along from the parent it came from. A cut of 2 gives
      // the first child parameters 1 and 2 of p1 and 3 to 5 of p2.
      const int cut = OnePointCut(stream.Ran1(), numParms);
      for (int j = 1; j <= numParms; ++j) {
        const int fromA = j <= cut ? p1 : p2;
        const int fromB = j <= cut ? p2 : p1;
        currentPop[rowA][j] = parentPop[fromA][j];
        currentPop[rowB][j] = parentPop[fromB][j];
        currentMom[rowA][j] = parentMom[fromA][j];
        currentMom[rowB][j] = parentMom[fromB][j];
      }
    }
  }

  // Stays 0 when bestPoint fills the elite row, so the refill may then draw on every parent;
  // otherwise the parent copied there is left out and not copied a second time.
  int excluded = 0;
  if (numCross < popSize) {
    const int e = numCross + 1;
    const int K = LowestIndexOfMinimum(parentCost, popSize);
    // Mutate also touches the elite row, so the best point can be missing from the parents.
    if (bestCost < parentCost[K]) {
      // The best found so far has left the parents: bring it back.
      for (int j = 1; j <= numParms; ++j) {
        currentPop[e][j] = bestPoint[j];
        currentMom[e][j] = bestMom[j];
      }
    } else {
      for (int j = 1; j <= numParms; ++j) {
        currentPop[e][j] = parentPop[K][j];
        currentMom[e][j] = parentMom[K][j];
      }
      excluded = K;
    }
  }

  if (numCross + 1 < popSize) {
    int count = 0;
    for (int m = 1; m <= popSize; ++m) {
      if (m == excluded) continue;
      ++count;
      candidateMember[count] = m;
      candidateCost[count] = parentCost[m];
    }
    // The refill needs popSize - numCross - 1 rows and has at least 19 candidates, so it cannot
    // run out.
    for (int r = numCross + 2; r <= popSize; ++r) {
      SelectionWeights(candidateCost, count, candidateWeights);
      Cumulate(candidateWeights, count, candidateCum);
      int chosen = RouletteIndex(candidateCum, count, stream.Ran1());
      if (chosen == 0) chosen = 1;
      const int member = candidateMember[chosen];
      for (int j = 1; j <= numParms; ++j) {
        currentPop[r][j] = parentPop[member][j];
        currentMom[r][j] = parentMom[member][j];
      }
      // Closing the gap takes the chosen member out of later draws and keeps Costs and row numbers
      // aligned.
      for (int l = chosen; l < count; ++l) {
        candidateMember[l] = candidateMember[l + 1];
        candidateCost[l] = candidateCost[l + 1];
      }
      --count;
    }
  }
}

void RVGA_Base::Mutate(RandomStream& stream) {
  // The default threshold is 2 / 20 = 0.1, twice the average weight of 0.05; above it the momentum
  // term is left out.
  const double thr = momThresh / popSize;
  Vector weights = MakeVector(popSize);
  SelectionWeights(parentCost, popSize, weights);
  for (int i = 1; i <= popSize; ++i) {
    for (int j = 1; j <= numParms; ++j) {
      // Every parameter uses one uniform draw, and a Gaussian one only if it mutates; reordering
      // these draws changes every later result of the same stream.
      if (!(stream.Ran1() < probMutation)) continue;
      const double g = stream.GaussianDeviate();
      const double old = currentPop[i][j];
      double updated;
      if (thr < weights[i]) {
        updated = g * mutStep[j] + old;
      } else {
        updated = g * mutStep[j] + (currentMom[i][j] * momWeight + old);
      }
      // Clamping comes before the momentum is stored, so the momentum reflects the move really
      // made and not the one cut off at a bound.
      if (updated > upperBound[j]) updated = upperBound[j];
      if (updated < lowerBound[j]) updated = lowerBound[j];
      currentPop[i][j] = updated;
      currentMom[i][j] = old - updated;
    }
  }
}

}  // namespace enfit
