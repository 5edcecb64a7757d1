# `make shape-test-size`: how often the test of a constant shape rejects on
# series drawn with one shape (its size), SHAPE_DRAWS series per design and
# scatter with fixed seeds, each test calibrated with SHAPE_INNER series as
# the report does; tens of minutes, not part of CI.
SHAPE_DRAWS ?= 400
SHAPE_INNER ?= 200

.PHONY: shape-test-size
shape-test-size: build
	$(BUILD)/bench/shape_test_size $(SHAPE_DRAWS) $(SHAPE_INNER)
