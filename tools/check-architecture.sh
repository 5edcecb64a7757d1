#!/usr/bin/env bash
# check-architecture.sh SOURCE_DIR: the rules that keep the folders the
# architecture, checked on the source tree (run by ctest as ArchitectureRules).
#  - A view (report/text, report/svg, report/json, report/html, report/csv)
#    renders the analysis: it includes no confidence/ header and names
#    nothing of the engine or the studies (no confidence::Name, no `using`
#    of one), so every number it prints is a field of report/analysis, every
#    type it reads one of the report's names and every wording one of
#    report/analysis/names.*.
#  - The analysis includes no view, and the statistical engine no study.
#  - The load histories (history/) need no statistics: they include neither
#    the engine, nor the evaluation, nor the report.
#  - The report knows no optimiser: nothing of report/ includes app/ or
#    pipeline/ (the program supplies the one command's fit step).
#  - NLopt tolerances are set in one place, the local-search wrapper; no other
#    file sets them or calls the optimiser directly.
#  - No catch block swallows an error without a word.
set -uo pipefail
root=${1:-.}
cd "$root" || exit 2
status=0
fail() { echo "architecture: $*"; status=1; }

views="report/text report/svg report/json report/html report/csv report/exchange"
hits=$(grep -n '#include "confidence/' $views -r || true)
[ -z "$hits" ] || fail "a view includes a confidence header:"$'\n'"$hits"
# A view names nothing of the engine or the studies, neither a function nor a
# type nor a constant: the findings it renders carry the report's names
# (report/analysis/finding_types.hpp and the analysis's own types).
hits=$(grep -nE 'confidence::|namespace confidence' $views -r || true)
[ -z "$hits" ] || fail "a view names a confidence entity (give it a name of report/analysis):"$'\n'"$hits"
hits=$(grep -n '#include "report/\(text\|svg\|json\|html\|csv\|cli\)/' report/analysis -r || true)
[ -z "$hits" ] || fail "the analysis includes a view or the command layer:"$'\n'"$hits"
hits=$(grep -n '#include "report/\(cli\)/' $views -r || true)
[ -z "$hits" ] || fail "a view includes the command layer:"$'\n'"$hits"
hits=$(grep -rn '#include "\(app\|pipeline\)/' report || true)
[ -z "$hits" ] || fail "the report includes the fit's layer (its program supplies the fit step):"$'\n'"$hits"
hits=$(grep -n '#include "confidence/studies/' confidence/engine -r || true)
[ -z "$hits" ] || fail "the engine includes a study:"$'\n'"$hits"
hits=$(grep -n '#include "\(confidence\|report\|evaluation\)/' history -r || true)
[ -z "$hits" ] || fail "the load histories include statistics or the report:"$'\n'"$hits"
wrapper='confidence/engine/local_search'
hits=$(grep -rn 'set_ftol\|set_xtol\|set_maxeval\|set_ftol_rel\|set_xtol_rel\|\.optimize(' \
         confidence report app model evaluation measurement numeric | grep -v "^$wrapper" || true)
[ -z "$hits" ] || fail "an NLopt tolerance or call outside $wrapper.*:"$'\n'"$hits"
# A catch whose body holds nothing but comments swallows the error.
hits=$(find confidence report -name '*.cpp' -print0 | xargs -0 awk '
  /catch *\(.*\) *\{ *$/ { inside = 1; start = FNR; code = 0; next }
  inside && /^ *\}/ { if (!code) print FILENAME ":" start; inside = 0; next }
  inside && !/^ *(\/\/.*)?$/ { code = 1 }' || true)
[ -z "$hits" ] || fail "a catch block that swallows the error:"$'\n'"$hits"
[ "$status" -eq 0 ] && echo "architecture rules hold"
exit "$status"
