#include "report/analysis/model_choice.hpp"

#include <cmath>

#include "report/analysis/report_analysis.hpp"
#include "report/analysis/statement_key.hpp"

namespace enfit::report {

namespace {

using confidence::End;
using confidence::Scatter;

// Which end to state: the stated model's, the other's, or, by the rule, the
// one further out (direction -1: the smaller life, +1: the larger). An end
// the other model could not compute leaves the stated one alone. With
// `life`, the stated model's life the end bounds (a row of the life table),
// the other's end is taken only where it still contains that life: a row
// printing the stated model's life beside the other's bound must not have a
// lower bound above its life or an upper one below it. Where the preferred
// model's end would, the end further out of the two is stated instead, which
// contains the life whenever the stated model's own interval does.
Scatter Choose(End& stated, const End& other, const ModelChoice& choice, int direction,
               int& statedAlone, const double* life = nullptr) {
  if (!other.statement.Made()) {
    ++statedAlone;
    return Scatter::Weibull;
  }
  bool takeOther = false;
  const auto contains = [&](const End& end) {
    return life == nullptr || direction * (end.value - *life) >= 0;
  };
  if (choice.rule == ModelChoice::Rule::ClearlyPreferred && contains(other)) {
    takeOther = choice.preferred == Scatter::Lognormal;
  } else if (!stated.statement.Made()) {
    takeOther = false;  // no smaller of two without the stated one
  } else {
    takeOther = direction < 0 ? other.value < stated.value : other.value > stated.value;
  }
  if (!takeOther) return Scatter::Weibull;
  stated = other;
  return Scatter::Lognormal;
}

}  // namespace

std::optional<ModelChoice> ModelChoiceOf(const ReportAnalysis& a) {
  if (!a.confidence || !a.scatter || !a.scatter->compared) return std::nullopt;
  if (a.request.scatter != ScatterChoice::Both || a.stated != Scatter::Weibull || a.fixedTest) {
    return std::nullopt;
  }
  const ScatterModel* lognormal = a.scatter->Find(Scatter::Lognormal);
  if (!lognormal || !lognormal->analysis) return std::nullopt;
  const confidence::Analysis& weibull = a.confidence->analysis;
  const confidence::Analysis& other = *lognormal->analysis;

  ModelChoice choice;
  choice.aicDifference = a.scatter->aicDifference;
  if (std::fabs(choice.aicDifference) >= kAicClearlyPrefers) {
    choice.rule = ModelChoice::Rule::ClearlyPreferred;
    choice.preferred = choice.aicDifference > 0 ? Scatter::Lognormal : Scatter::Weibull;
  }

  // The life table's bounds: the same amplitudes and probabilities in both
  // analyses, from the same request, so each bound is at the same place.
  const bool sameTable = lognormal->amplitudes == a.confidence->amplitudes &&
                         other.lives.size() == weibull.lives.size();
  // The lives the table prints beside the bounds: the stated model's.
  const ScatterModel* stated = a.scatter->Find(Scatter::Weibull);
  for (const confidence::DesignCurve& design : weibull.designs) {
    choice.designFrom.emplace_back(design.amplitudes.size(), Scatter::Weibull);
  }
  for (const std::vector<confidence::Interval>& row : weibull.lives) {
    choice.lowerFrom.emplace_back(row.size(), Scatter::Weibull);
    choice.upperFrom.emplace_back(row.size(), Scatter::Weibull);
  }
  // Records where an end comes from; one from the lognormal model is taken.
  const auto record = [&choice](const StatementKey& key, const End& end, Scatter chosen,
                                Scatter& from) {
    from = chosen;
    if (chosen == Scatter::Lognormal) choice.taken.emplace_back(key, end);
  };
  for (const StatementKey& key : StatementKeys(*a.confidence)) {
    const StatementSubject& s = key.subject;
    const End* own = EndAt(weibull, key);
    if (own == nullptr || key.kind == StatementKind::Interval) continue;
    End end = *own;  // the stated model's end, or the other's in its place
    if (key.kind == StatementKind::DesignLife) {
      const End* twin = FindEnd(other, lognormal->amplitudes, key);
      if (twin == nullptr) {
        ++choice.statedAlone;
        continue;
      }
      const Scatter chosen = Choose(end, *twin, choice, -1, choice.statedAlone);
      record(key, end, chosen, choice.designFrom[s.design][s.row]);
      continue;
    }
    // A life bound.
    if (!sameTable || other.lives[s.row].size() != weibull.lives[s.row].size()) {
      ++choice.statedAlone;
      continue;
    }
    const bool known = stated != nullptr && s.row < stated->lives.size() &&
                       s.column < stated->lives[s.row].atProbability.size();
    const double* life = known ? &stated->lives[s.row].atProbability[s.column] : nullptr;
    const bool lower = key.side == Side::Lower;
    const Scatter chosen =
        Choose(end, *EndAt(other, key), choice, lower ? -1 : 1, choice.statedAlone, life);
    record(key, end, chosen, (lower ? choice.lowerFrom : choice.upperFrom)[s.row][s.column]);
  }
  for (const auto* table : {&choice.designFrom, &choice.lowerFrom, &choice.upperFrom}) {
    for (const std::vector<Scatter>& row : *table) {
      for (Scatter s : row) choice.fromLognormal += s == Scatter::Lognormal ? 1 : 0;
    }
  }
  return choice;
}

void StateModelChoice(const ModelChoice& choice, confidence::Analysis& stated) {
  for (const auto& [key, end] : choice.taken) *EndAt(stated, key) = end;
}

std::optional<ModelChoice> ChooseAcrossModels(ReportAnalysis& a) {
  std::optional<ModelChoice> choice = ModelChoiceOf(a);
  if (choice) StateModelChoice(*choice, a.confidence->analysis);
  return choice;
}

}  // namespace enfit::report
