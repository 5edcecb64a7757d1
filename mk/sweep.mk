# `make sweep`: SWEEP_COUNT small random strain-life series (2 to 6
# amplitudes, 1 to 5 tests each, some with runouts) through the real enfit
# (method both, itMax 150) and enfit-report (confidence analysis, plot,
# JSON); fails if any report aborts, fails or writes JSON that does not parse.
# Fixed seeds from SWEEP_FIRST. About a second a series on two cores; not
# part of CI, which runs the short sweep of other seeds below.
SWEEP_COUNT ?= 1000
SWEEP_FIRST ?= 1

.PHONY: sweep sweep-short
sweep: build
	bench/report_sweep.sh $(BUILD) $(SWEEP_COUNT) $(SWEEP_FIRST)

sweep-short: build
	bench/report_sweep.sh $(BUILD) 40 100001

CI_EXTRAS += sweep-short
