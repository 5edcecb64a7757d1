# `make stress-model`: the joint estimate of the lives and the stress
# amplitudes against the lives alone, the coverage of the card's joint
# intervals, the likelihood-ratio test's size and the practical verdict's
# rates, STRESS_SERIES seeded series at 12 and at 21 tests, with Weibull
# lives and then with lognormal ones (bench/stress_model_bench.cpp); not part
# of CI.
STRESS_SERIES ?= 200

.PHONY: stress-model
stress-model: build
	$(BUILD)/bench/stress_model_bench 12 $(STRESS_SERIES)
	$(BUILD)/bench/stress_model_bench 21 $(STRESS_SERIES)
	$(BUILD)/bench/stress_model_bench 12 $(STRESS_SERIES) 1 400 2 lognormal
	$(BUILD)/bench/stress_model_bench 21 $(STRESS_SERIES) 1 400 2 lognormal
