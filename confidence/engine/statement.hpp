#pragma once
#include <nlopt.h>

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace enfit::confidence {

// Why a statement of the analysis could not be made, as a kind the analysis
// and the views can tell apart without reading the words.
enum class Unmade {
  // Not attempted (yet): the default of a statement that is filled in later.
  NotComputed,
  // A local search failed; Reason::searchCode keeps NLopt's result code.
  SearchFailed,
  // No parameter vector of the region reaches the end: none was found with
  // a Cost at or below the statement's threshold.
  NoVectorWithinThreshold,
  // The value, or the Cost it rests on, is not a finite number.
  NotFinite,
  // The data do not carry the statement: too few failures, tests or
  // amplitudes, or no damaging cycle.
  TooFewData,
  // The request cannot be met as given: a value outside the searched range,
  // a constant given twice, a column missing for the model asked for.
  InvalidInput,
  // Made for some values of a held constant but not for every one.
  NotAtEveryValue,
  // Anything else, named only by its words.
  Other,
};

// The typed reason a statement was not made: its kind, NLopt's result code
// where a local search failed, and a few words for the report.
struct Reason {
  Unmade kind = Unmade::Other;
  std::string why;
  std::optional<nlopt_result> searchCode;  // set only for Unmade::SearchFailed
};
inline bool operator==(const Reason& x, const Reason& y) {
  return x.kind == y.kind && x.why == y.why && x.searchCode == y.searchCode;
}
inline bool operator!=(const Reason& x, const Reason& y) { return !(x == y); }

// A statement of the analysis (an end of an interval, a fitted model, a test,
// a check of the input): a value of T, or the typed reason it was not made.
// The report names what is missing at its place instead of printing a
// meaningless number, so every statement that can fail is one of these.
// Stated<void> has nothing to state but that it was made (a test run, a
// model fitted, an input accepted); it is made when default-constructed.
template <class T>
class Stated {
  using Held = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
  Stated() {}
  Stated(Held value) : content_(std::move(value)) {}      // NOLINT: made, it reads as its value
  Stated(Reason reason) : content_(std::move(reason)) {}  // NOLINT

  static Stated NotMade(Unmade kind, std::string why) {
    return Stated(Reason{kind, std::move(why), std::nullopt});
  }
  static Stated NotMade(std::string why) { return NotMade(Unmade::Other, std::move(why)); }

  bool Made() const { return content_.index() == 0; }
  explicit operator bool() const { return Made(); }

  // The value; only when made.
  const Held& Value() const {
    assert(Made());
    return std::get<0>(content_);
  }
  const Held& operator*() const { return Value(); }
  const Held* operator->() const { return &Value(); }
  Held ValueOr(Held otherwise) const { return Made() ? Value() : std::move(otherwise); }

  // Only when not made.
  const Reason& WhyNot() const {
    assert(!Made());
    return std::get<1>(content_);
  }
  // The reason's words; empty when made.
  const std::string& Why() const {
    static const std::string made;
    return Made() ? made : WhyNot().why;
  }
  // The kind of reason; only when not made.
  Unmade Kind() const { return WhyNot().kind; }

  // The same value, or the same reason.
  friend bool operator==(const Stated& x, const Stated& y) { return x.content_ == y.content_; }
  friend bool operator!=(const Stated& x, const Stated& y) { return !(x == y); }

 private:
  std::variant<Held, Reason> content_;
};

using Statement = Stated<void>;
// A check of what was asked for: made when it can be done, else why not
// (Unmade::InvalidInput).
using Check = Stated<void>;

// The reason a local search failed, keeping NLopt's result code.
inline Reason SearchFailure(nlopt_result code, std::string why) {
  return Reason{Unmade::SearchFailed, std::move(why), code};
}

// The same statement's reason carried over to another statement (a band
// point from the end it reads, a fold from one of its parts).
template <class T, class U>
Stated<T> NotMadeAs(const Stated<U>& from) {
  return Stated<T>(from.WhyNot());
}

}  // namespace enfit::confidence
