#pragma once
#include <string>
#include <utility>

namespace enfit::confidence {

// Whether a statement of the analysis (an end of an interval, a fitted model,
// a test) could be made, and when not, why, in a few words. The report
// names what is missing at its place instead of printing a meaningless
// number, so every statement that can fail carries one of these.
class Statement {
 public:
  Statement() = default;  // made

  static Statement NotMade(std::string why) {
    Statement statement;
    statement.made_ = false;
    statement.why_ = std::move(why);
    return statement;
  }

  bool Made() const { return made_; }
  // Empty when made.
  const std::string& Why() const { return why_; }

 private:
  bool made_ = true;
  std::string why_;
};

}  // namespace enfit::confidence
