/*
 * Replaces the two update steps of DASA_Base: each sets scale, evaporated and centre first, then
 * has AddShapesAndNormalise blend the new shape into the rows. The inherited reset overwrites the
 * rows and so clears what they have gathered.
 */
#include "dasa/dasa_class_modif.hpp"

namespace enfit {

void DASA_Class_Modif::AddShapesAndNormalise(double w) {
  for (int i = 1; i <= numParms; ++i) {
    const int positions = 2 * levels[i] + 1;
    for (int p = 1; p <= positions; ++p) {
      distribution[i][p] = distribution[i][p] + CauchyWeight(i, p, centre[i], w);
    }
  }
  for (int i = 1; i <= numParms; ++i) {
    const int positions = 2 * levels[i] + 1;
    double m = distribution[i][1];
    for (int p = 2; p <= positions; ++p) {
      if (distribution[i][p] > m) m = distribution[i][p];
    }
    // Keeps the rows from growing with each update; ratios within a row are unchanged.
    for (int p = 1; p <= positions; ++p) distribution[i][p] = distribution[i][p] / m;
  }
}

void DASA_Class_Modif::AfterImprovement() {
  scale = scale * (1 + s_plus);
  // ro plays no part here: w is half the scale before limiting.
  evaporated = 0.5 * scale;
  const double w = WorkingScale();
  for (int i = 1; i <= numParms; ++i) centre[i] = bestPath[i];
  AddShapesAndNormalise(w);
}

void DASA_Class_Modif::AfterNoImprovement() {
  scale = scale * (1 - s_minus);
  evaporated = evaporated * (1 - ro);
  const double w = WorkingScale();
  for (int i = 1; i <= numParms; ++i) centre[i] = SlideCentre(i);
  AddShapesAndNormalise(w);
}

}  // namespace enfit
