# `make fixed-test-size`: how often the likelihood-ratio test of constants
# held with --fix rejects when the held values are the true ones (its size),
# FIXED_DRAWS series per design and set of held constants with fixed seeds,
# each test's Monte Carlo p-value from FIXED_INNER simulated series as the
# report makes it (400, the report's default: every test draws its series
# with the same seeds, so the benchmark measures the test as that one set of
# series makes it); about half an hour with two threads, not part of CI.
FIXED_DRAWS ?= 600
FIXED_INNER ?= 400

.PHONY: fixed-test-size
fixed-test-size: build
	$(BUILD)/bench/fixed_test_size $(FIXED_DRAWS) $(FIXED_INNER)
