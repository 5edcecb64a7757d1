#pragma once
#include "dasa/dasa_base.hpp"

namespace enfit {

// DASA whose distributions remember earlier iterations: each update adds the
// new Cauchy shape to the row and rescales the row to a largest weight of 1.
class DASA_Class_Modif : public DASA_Base {
 public:
  DASA_Class_Modif() = default;
  DASA_Class_Modif(const Vector& lower, const Vector& upper, const Vector& precision, double b,
                   double ro, double s_plus, double s_minus)
      : DASA_Base(lower, upper, precision, b, ro, s_plus, s_minus) {}
  DASA_Class_Modif(DASA_Class_Modif&&) noexcept = default;
  DASA_Class_Modif& operator=(DASA_Class_Modif&&) noexcept = default;

  void AfterImprovement() override;
  void AfterNoImprovement() override;

 private:
  void AddShapesAndNormalise(double w);
};

}  // namespace enfit
