# `make format` formats every C++ file with the house style (.clang-format);
# `make format-check`, run by CI, fails on any file that is not formatted.
FORMAT_FILES = git ls-files '*.cpp' '*.hpp'

.PHONY: format format-check
format:
	$(FORMAT_FILES) | xargs clang-format -i

format-check:
	$(FORMAT_FILES) | xargs clang-format --dry-run --Werror

CI_EXTRAS += format-check
