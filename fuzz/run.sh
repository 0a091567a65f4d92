#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, or $FUZZ_BUILD) and
# runs each for SECONDS (default 60), on a corpus folder kept under the build
# folder and seeded from fuzz/corpus/<target>/. Crashes, sanitizer reports,
# hangs and leaks are written to build-fuzz/artifacts/<target>/ and reported;
# the exit status is 1 when any target found one.
#
#   fuzz/run.sh 600                            # ten minutes per target
#   FUZZ_TARGETS=fuzz_console fuzz/run.sh 60   # one target only
#
# KWARTEL_WERROR=ON (as scripts/test.sh sets it) makes every warning an error.
#
# Reproduce a finding: build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>/crash-...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=${FUZZ_BUILD:-$root/build-fuzz}
targets=(${FUZZ_TARGETS:-fuzz_list_reader fuzz_base_area fuzz_console fuzz_terminal_keys})
jobs=$(nproc); ((jobs > 4)) && jobs=4

declare -A max_len=([fuzz_list_reader]=16384 [fuzz_base_area]=8192 [fuzz_console]=4096 [fuzz_terminal_keys]=4096)

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
mkdir -p "$dir"
log=$dir/fuzz-build.log
build() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DKWARTEL_FUZZ=ON -DKWARTEL_TESTS=OFF \
    -DKWARTEL_WERROR="${KWARTEL_WERROR:-OFF}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 &&
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >>"$log" 2>&1
}
# A cache from an older checkout can hold stale library choices: one retry
# from a clean cache.
if ! build && ! { rm -f "$dir/CMakeCache.txt"; build; }; then
  grep -E 'error|undefined reference' "$log" | head -20 >&2
  echo "fuzz: building the fuzz targets failed (full log: $log)" >&2
  exit 2
fi

failed=()
report=()
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t
  artifacts=$dir/artifacts/$t/
  mkdir -p "$corpus" "$artifacts"
  run_log=$dir/$t.log
  echo "fuzz: $t for ${seconds}s"
  # The first corpus folder takes the new inputs; the seeds stay as they are.
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$t]:-4096}" \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$t" >"$run_log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run_log" | tail -1)
  found=$(find "$artifacts" -type f -newer "$corpus" 2>/dev/null | head -5)
  if ((status != 0)) || [ -n "$found" ]; then
    failed+=("$t")
    report+=("$t: FOUND A FAULT after ${runs:-?} runs (exit status $status)")
    echo "---- $t: the report (full log: $run_log)"
    grep -E -m1 -B2 -A25 'ERROR: |runtime error|==ERROR|deadly signal|Timeout|out-of-memory|uncaught exception|terminate called' \
      "$run_log" | head -40
    for f in $found; do echo "artifact: $f"; done
    echo "----"
  else
    report+=("$t: ${runs:-?} runs, $(find "$corpus" -type f | wc -l) inputs in the corpus, no fault")
  fi
  touch "$corpus"
done

for line in "${report[@]}"; do echo "fuzz: $line"; done
if ((${#failed[@]})); then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets found a fault: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds}s each: no fault found"
