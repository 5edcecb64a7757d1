# `make shape-test-size`: how often the test of a constant shape rejects on
# series drawn with one shape (its size), SHAPE_DRAWS series per design and
# scatter with fixed seeds, each test's Monte Carlo p-value from SHAPE_INNER
# simulated series as the report makes it (400, the report's default: every
# test draws its series with the same seeds, so the benchmark measures the
# test as that one set of series makes it, and a smaller set than the
# report's would measure another test); about 4 minutes with two threads,
# not part of CI.
SHAPE_DRAWS ?= 400
SHAPE_INNER ?= 400

.PHONY: shape-test-size
shape-test-size: build
	$(BUILD)/bench/shape_test_size $(SHAPE_DRAWS) $(SHAPE_INNER)
