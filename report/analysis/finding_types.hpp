#pragma once
// The report's names of the findings that the statistical engine and its
// studies compute, so that a view renders the report's own types and names
// nothing of the engine: the analysis holds them, the views print them.
#include "confidence/engine/calibration.hpp"
#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/studies/comparison_calibration.hpp"
#include "confidence/studies/compatibility.hpp"
#include "confidence/studies/conventional_constants.hpp"
#include "confidence/studies/cyclic_curve.hpp"
#include "confidence/studies/fixed_test.hpp"
#include "confidence/studies/mean_stress.hpp"
#include "confidence/studies/series_comparison.hpp"
#include "confidence/studies/shape_test.hpp"
#include "confidence/studies/simulated_p_value.hpp"
#include "report/analysis/scatter_models.hpp"

namespace enfit::report {

// The confidence analysis of a model: its optimum, intervals, life bounds,
// design curves, band and calibration.
using IntervalFinding = confidence::Interval;
using BandPointFinding = confidence::BandPoint;
using OptimumFinding = confidence::Optimum;
using CalibrationFinding = confidence::Calibration;
using CalibratedEndsFinding = confidence::CalibratedEnds;
using StatementTarget = confidence::Target;
using DesignCurveRequest = confidence::DesignRequest;
// The constants held with --fix and the range a search looked in.
using HeldConstant = confidence::FixedConstant;
using HeldConstantList = confidence::FixedConstants;
using SearchRange = confidence::SearchBounds;
// The studies built on the analysis.
using CyclicCurveFit = confidence::CyclicCurve;
using CompatibilityFinding = confidence::Compatibility;
using ConventionalLineFit = confidence::ConventionalLine;
using ConventionalConstantsFinding = confidence::ConventionalConstants;
using HeldConstantsTestFinding = confidence::HeldConstantsTest;
using MeanStressStudyFinding = confidence::MeanStressStudy;
using MeanStressModelFit = confidence::MeanStressFit;
using GammaTestFinding = confidence::GammaTest;
using PValueFinding = confidence::PValue;
// The comparison of series.
using ComparisonFinding = confidence::Comparison;
using ComparisonCalibrationFinding = confidence::ComparisonCalibration;
using TestCalibrationFinding = confidence::TestCalibration;
using LikelihoodRatioTest = confidence::LikelihoodRatio;
using MedianRatioFinding = confidence::MedianRatio;
using JointFitFinding = confidence::JointFit;

// Limits the views state beside the findings.
using confidence::kGammaLower;
using confidence::kGammaUpper;
using confidence::kShapeTestFailures;

}  // namespace enfit::report
