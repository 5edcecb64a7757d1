# `make compare-level`: the rejection rates of enfit-report compare on pairs
# of series drawn from one curve (level) and from curves a factor two apart
# in life (power), COMPARE_DRAWS pairs each with fixed seeds; a few minutes,
# not part of CI.
COMPARE_DRAWS ?= 200

.PHONY: compare-level
compare-level: build
	bench/compare_level.sh $(BUILD) $(COMPARE_DRAWS)
