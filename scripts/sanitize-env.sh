# What the sanitizers are told, for `make sanitize` and `make stress SANITIZE=1`
# (sourced). Undefined behaviour and memory errors end the program with a
# report; leaks are checked at exit, with the suppressions for the libraries
# that are not ours.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
