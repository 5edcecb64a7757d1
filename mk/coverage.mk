# `make coverage`: how often the report's confidence statements hold for the
# curve the data were drawn from. COVERAGE_COUNT series of each layout of
# bench/coverage_layouts.hpp (21, 12 and 50 tests, runouts at a cycle limit, a
# wide and a tight scatter, lognormal lives at 12 and 21 tests) through the
# real enfit (method both, itMax 150) and enfit-report, with the calibration off and on; prints per layout and
# statement the rate, its binomial error and whether it is within 2.5 points
# of its level, each side's misses, and the design lives' coverage within each
# third of the fitted shape. Fixed seeds from COVERAGE_FIRST. Hours on two
# cores; not part of CI. COVERAGE_LAYOUTS names some layouts only.
COVERAGE_COUNT ?= 400
COVERAGE_FIRST ?= 1
COVERAGE_LAYOUTS ?=

.PHONY: coverage
coverage: build
	bench/coverage.sh $(BUILD) $(COVERAGE_COUNT) $(COVERAGE_FIRST) $(COVERAGE_LAYOUTS)
