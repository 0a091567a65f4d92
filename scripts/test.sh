#!/usr/bin/env bash
# First the habits: every source as clang-format lays it out, and every
# commit subject since that check came in at most 72 characters. Then builds
# everything and runs every test; then the whole suite again, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, failing on
# any report; the end-to-end tests then run the sanitized program), and the
# tests of the list read on several threads with ThreadSanitizer; then the
# program alone built with clang (build-clang/), so code only one of the two
# compilers takes is found; then each fuzz target for a short while
# (build-fuzz/, clang). Between the tests and the sanitizers, an install into
# a scratch prefix. Every build treats a compiler warning as an error
# (KWARTEL_WERROR).
#
#   scripts/test.sh            # every pass
#   scripts/test.sh --quick    # the habits, the tests and the install only
#
# KWARTEL_FUZZ_SECONDS sets the time per fuzz target (default 20).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=""
[ "${1:-}" = "--quick" ] && quick=1
jobs=$(nproc); ((jobs > 4)) && jobs=4

"$root/scripts/install-deps.sh" || { echo "test.sh: installing the packages failed"; exit 1; }

summary=()
failed=0
started=$SECONDS

build() {  # folder, cmake options... ($build_target: that target only)
  local dir=$1; shift
  configure_and_build() {
    cmake -S "$root" -B "$dir" -G Ninja -DKWARTEL_WERROR=ON "$@" >/dev/null &&
      cmake --build "$dir" -j"$jobs" ${build_target:+--target "$build_target"}
  }
  # A cache from an older checkout can hold stale library choices: one retry
  # from a clean cache.
  configure_and_build "$@" || { echo "test.sh: retrying $dir from a clean cache"; rm -f "$dir/CMakeCache.txt"; configure_and_build "$@"; }
}

# Runs ctest in a build folder; sets $tally to "N tests" or the failure count.
run_tests() {
  local dir=$1 log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs") 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tally=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 tests, \1 failed/p' "$log" | tail -1)
  rm -f "$log"
  return "$status"
}

pass() {  # name, command...
  local name=$1; shift
  local t0=$SECONDS
  echo "==== $name"
  if "$@"; then
    summary+=("$name: passed ($(describe) in $((SECONDS - t0))s)")
  else
    summary+=("$name: FAILED ($(describe))")
    failed=$((failed + 1))
  fi
}
tally=""
describe() { echo "${tally:-see above}"; }

# clang-format over every source git knows, changing nothing; and the commit
# subjects from the one that brought in this check on.
habits_pass() {
  local status=0 sources first long
  if ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    tally="no git checkout: skipped"
    return 0
  fi
  mapfile -t sources < <(git -C "$root" ls-files '*.cpp' '*.h')
  (cd "$root" && clang-format --dry-run -Werror "${sources[@]}") || { echo "test.sh: clang-format -i the files above"; status=1; }
  first=$(git -C "$root" log --reverse --format=%H -S'subject_limit=72' -- scripts/test.sh | head -1)
  if [ -n "$first" ]; then
    local subject_limit=72
    # Two subjects landed too long just after the check came in; main's
    # history is never rewritten, so they are passed over by name.
    local landed_long="8f6ee20410e05b6e8daf8cf755d8f1df3eaee38b 08514ce990b012ba2d33bac76d094f89d66f8789"
    long=$(git -C "$root" log --format='%H %s' "$first^!" "$first..HEAD" |
      awk -v n="$subject_limit" -v skip="$landed_long" 'BEGIN { split(skip, s, " "); for (i in s) known[s[i]] = 1 }
        !($1 in known) && length($0) - length($1) - 1 > n { print substr($0, length($1) + 2) }')
    [ -z "$long" ] || { echo "test.sh: commit subjects longer than $subject_limit characters:"; echo "$long"; status=1; }
  fi
  tally="${#sources[@]} sources formatted, commit subjects"
  return "$status"
}

tests_pass() { build "$root/build" -DKWARTEL_TESTS=ON && run_tests "$root/build"; }
sanitized_pass() {
  build "$root/build-asan" -DKWARTEL_SANITIZE=ON || return 1
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_tests "$root/build-asan"
}
# The tests of the list read on several threads, alone, built with
# ThreadSanitizer (build-tsan/): the rest of the suite runs on one thread.
thread_sanitized_pass() {
  build_target=kwartel_parallel_tests build "$root/build-tsan" -DKWARTEL_TESTS=ON -DKWARTEL_THREAD_SANITIZE=ON ||
    return 1
  local log status
  log=$(mktemp)
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$root/build-tsan/kwartel_parallel_tests" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  tally=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1 tests/p' "$log" | tail -1)
  grep -q 'WARNING: ThreadSanitizer' "$log" && status=1
  rm -f "$log"
  return "$status"
}
# The program alone (no tests) with clang, every warning an error.
clang_pass() {
  CC=clang CXX=clang++ build_target=kwartel build "$root/build-clang" -DKWARTEL_TESTS=OFF
}
fuzz_pass() {
  local log
  log=$(mktemp)
  KWARTEL_WERROR=ON "$root/fuzz/run.sh" "${KWARTEL_FUZZ_SECONDS:-20}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tally=$(grep -c 'runs, .* no fault' "$log") && tally="$tally targets clean"
  rm -f "$log"
  return "$status"
}

# Installed into a scratch prefix: the program (its seal intact, so it still
# runs), the manual page as man shows it, and the example files.
install_pass() {
  local prefix status=0
  prefix=$(mktemp -d)
  cmake --install "$root/build" --prefix "$prefix" >/dev/null || status=1
  local page=$prefix/share/man/man1/kwartel.1 docs=$prefix/share/doc/kwartel/examples
  [ -x "$prefix/bin/kwartel" ] || { echo "not installed: bin/kwartel"; status=1; }
  [ -f "$page" ] || { echo "not installed: $page"; status=1; }
  [ -f "$docs/ZEB0101.LST" ] && [ -f "$docs/PTTBASIS.DAT" ] || { echo "not installed: the examples"; status=1; }
  cmp -s "$root/LICENSE" "$prefix/share/doc/kwartel/LICENSE" || { echo "not installed: the licence"; status=1; }
  if ((status == 0)); then
    MANWIDTH=80 MANPAGER=cat man -l "$page" | grep -q "EXIT STATUS" || { echo "man -l cannot show $page"; status=1; }
    local run=$prefix/run
    mkdir "$run" && cp "$docs"/* "$run"/
    (cd "$run" && printf 'x' | "$prefix/bin/kwartel" HELP) | grep -q "KWARTEL <Optie>" ||
      { echo "the installed kwartel does not start"; status=1; }
  fi
  rm -rf "$prefix"
  tally="bin, man page, examples"
  return "$status"
}

pass "habits" habits_pass
tally=""; pass "tests" tests_pass
tally=""; pass "install" install_pass
if [ -z "$quick" ]; then
  tally=""; pass "sanitizers" sanitized_pass
  tally=""; pass "thread sanitizer" thread_sanitized_pass
  tally=""; pass "clang build" clang_pass
  tally=""; pass "fuzz smoke" fuzz_pass
fi

echo "==== summary"
for line in "${summary[@]}"; do echo "  $line"; done
if ((failed)); then
  echo "test.sh: $failed of ${#summary[@]} passes FAILED after $((SECONDS - started))s"
  exit 1
fi
echo "test.sh: all ${#summary[@]} passes green in $((SECONDS - started))s"
