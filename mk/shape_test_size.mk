# `make shape-test-size`: how often the test of a constant shape rejects on
# series drawn with one shape (its size), SHAPE_DRAWS series per design and
# scatter with fixed seeds, each test's Monte Carlo p-value from SHAPE_INNER
# simulated series as the report makes it (100: rejecting below 0.05 then
# has the nominal level 5/101, as 200 has 10/201); about 8 minutes on two
# cores, not part of CI.
SHAPE_DRAWS ?= 400
SHAPE_INNER ?= 100

.PHONY: shape-test-size
shape-test-size: build
	$(BUILD)/bench/shape_test_size $(SHAPE_DRAWS) $(SHAPE_INNER)
