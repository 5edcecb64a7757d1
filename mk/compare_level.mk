# `make compare-level`: the rejection rates of enfit-report compare on pairs
# of series drawn from one curve (level) and from curves a factor two apart
# in life (power), COMPARE_DRAWS pairs each with fixed seeds, with the
# chi-square p-values and calibrated by COMPARE_CALIBRATE simulated sets per
# hypothesis (400, the default of compare); about a quarter of an hour on two
# idle cores, not part of CI.
COMPARE_DRAWS ?= 200
COMPARE_CALIBRATE ?= 400

.PHONY: compare-level
compare-level: build
	bench/compare_level.sh $(BUILD) $(COMPARE_DRAWS) $(COMPARE_CALIBRATE)
