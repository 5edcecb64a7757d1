#include "report/json/json_number.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace enfit::report {

std::string JsonNumberText(double value) {
  if (!std::isfinite(value)) return "";
  return nlohmann::ordered_json(value).dump();
}

}  // namespace enfit::report
