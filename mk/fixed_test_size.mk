# `make fixed-test-size`: how often the likelihood-ratio test of constants
# held with --fix rejects when the held values are the true ones (its size),
# FIXED_DRAWS series per design and set of held constants with fixed seeds,
# each test's Monte Carlo p-value from FIXED_INNER simulated series as the
# report makes it (100: rejecting below 0.05 then has the nominal level
# 5/101, as 200 has 10/201); about 7 minutes on two cores, not part of CI.
FIXED_DRAWS ?= 600
FIXED_INNER ?= 100

.PHONY: fixed-test-size
fixed-test-size: build
	$(BUILD)/bench/fixed_test_size $(FIXED_DRAWS) $(FIXED_INNER)
