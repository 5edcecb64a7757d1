# `make profile`: the instruction profile behind the table in
# docs/performance.md. Runs one method-3 fit (itMax PROFILE_ITMAX) of
# PROFILE_DATA under valgrind --tool=callgrind, first with the fast evaluation
# on one thread (enfit-one-thread), then with the plain one (enfit-plain), and
# prints the inclusive instruction counts of the 30 costliest functions of
# each. Instruction counts, unlike times, do not depend on what else the
# machine runs. Minutes; not part of CI. The callgrind files stay in
# PROFILE_DIR.
PROFILE_DATA ?= steel-replicates.dat
PROFILE_MODULUS ?= 200000
PROFILE_ITMAX ?= 200
PROFILE_DIR ?= $(BUILD)/profile

.PHONY: profile
profile: build
	tools/install-deps.sh valgrind
	rm -rf $(PROFILE_DIR) && mkdir -p $(PROFILE_DIR)
	cp examples/$(PROFILE_DATA) $(PROFILE_DIR)/
	for binary in bench/enfit-one-thread app/enfit-plain; do \
	  name=$$(basename $$binary); \
	  (cd $(PROFILE_DIR) && \
	   printf '%s\n%s\n%s\n3\n' $(PROFILE_DATA) $(PROFILE_MODULUS) $(PROFILE_ITMAX) | \
	   valgrind --tool=callgrind --callgrind-out-file=$$name.cg $(abspath $(BUILD))/$$binary \
	     > /dev/null) || exit 1; \
	  callgrind_annotate --inclusive=yes $(PROFILE_DIR)/$$name.cg | head -30; \
	done
