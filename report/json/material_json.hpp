#pragma once
#include <nlohmann/json.hpp>

namespace enfit::report {

struct ReportAnalysis;

// Adds the keys of the material data card to the JSON report:
// `material_card` (always), `cyclic_curve` and `compatibility` (with stress
// amplitudes), `warnings` (always; a list of objects with `code` and
// `message`).
void AddMaterialJson(nlohmann::ordered_json& report, const ReportAnalysis& analysis);

}  // namespace enfit::report
