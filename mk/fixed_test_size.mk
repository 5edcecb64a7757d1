# `make fixed-test-size`: how often the likelihood-ratio test of constants
# held with --fix rejects when the held values are the true ones (its size),
# FIXED_DRAWS series per design and set of held constants with fixed seeds,
# each calibrated with FIXED_INNER series as the report does;
# tens of minutes, not part of CI.
FIXED_DRAWS ?= 400
FIXED_INNER ?= 200

.PHONY: fixed-test-size
fixed-test-size: build
	$(BUILD)/bench/fixed_test_size $(FIXED_DRAWS) $(FIXED_INNER)
