# `make model-choice-rule`: how often the AIC difference names the wrong
# scatter model, the right one or neither, on series drawn with a Weibull and
# with a lognormal scatter of the same width (4 x 3, 7 x 3 and 10 x 5 tests),
# MODEL_DRAWS series each with fixed seeds; the rule the report follows in
# choosing its design lives rests on these rates. A few minutes; not in CI.
MODEL_DRAWS ?= 1000

.PHONY: model-choice-rule
model-choice-rule: build
	$(BUILD)/bench/model_choice_rule $(MODEL_DRAWS)
