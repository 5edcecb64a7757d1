#pragma once
#include "dasa/dasa_base.hpp"

namespace enfit {

// DASA whose distributions remember earlier iterations: each update adds the
// new Cauchy shape to the row and rescales the row to a largest weight of 1.
class DASA_Class_Modif : public DASA_Base {
 public:
  using DASA_Base::DASA_Base;

 protected:
  void AfterImprovement() override;
  void AfterNoImprovement() override;

 private:
  void AddShapesAndNormalise(double w);
};

}  // namespace enfit
