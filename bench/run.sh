#!/usr/bin/env bash
# The speed report: builds a Release kwartel in its own folder (build-bench/),
# the same from an earlier commit (the previous release) and the benchmark's
# read() loop (read_loop.c), generates lists of 1 MB and 100 MB in a
# temporary folder, and prints the figures side by side: the run beside a
# read() loop over the list, cat through a pipe and mawk running the least a
# hand-written conversion does (minimal_parse.awk); every output mode beside
# EXPORT; the 1 MB list beside the previous release; peak memory; start-up
# to the first question; a run in a real terminal (tmux, 80x25).
#
#   bench/run.sh                          # 1 MB and 100 MB
#   BENCH_SIZES="1M 20M" bench/run.sh     # other sizes
#   BENCH_REPEAT=5 bench/run.sh           # best of 5 rounds instead of 3
#   BENCH_NO_TERMINAL=1 bench/run.sh      # without the tmux run
#   BENCH_BASELINE=v4.00 bench/run.sh     # the release to compare with, a tag
#                                         # or commit (default 1a84619); "" for none
#
# Not a test: the figures depend on the machine, so nothing here fails on them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-bench
log=$dir/bench-build.log
mkdir -p "$dir"
build() {
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWARTEL_TESTS=OFF >"$log" 2>&1 &&
    cmake --build "$dir" -j4 >>"$log" 2>&1
}
# A cache from an older checkout can hold stale library choices: one retry
# from a clean cache.
if ! build && ! { rm -f "$dir/CMakeCache.txt"; build; }; then
  tail -20 "$log" >&2
  echo "bench: the Release build failed (full log: $log)" >&2
  exit 2
fi

cc -O2 -o "$dir/read_loop" "$root/bench/read_loop.c" || exit 2
args=(--kwartel "$dir/kwartel" --read-loop "$dir/read_loop" --sizes "${BENCH_SIZES:-1M 100M}"
  --repeat "${BENCH_REPEAT:-3}")

# The previous release, from its commit's files alone, built once.
baseline=${BENCH_BASELINE-1a84619}
if [ -n "$baseline" ]; then
  commit=$(git -C "$root" rev-parse --short=12 "$baseline^{commit}") || {
    echo "bench: no commit $baseline in $root" >&2
    exit 2
  }
  before=$dir/before-$commit
  if [ ! -x "$before/build/kwartel" ]; then
    rm -rf "$before" && mkdir -p "$before/src" &&
      git -C "$root" archive "$commit" | tar -x -C "$before/src" &&
      cmake -S "$before/src" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWARTEL_TESTS=OFF \
        >"$before/build.log" 2>&1 && cmake --build "$before/build" -j4 >>"$before/build.log" 2>&1 || {
      tail -20 "$before/build.log" >&2
      echo "bench: the build of $baseline failed (full log: $before/build.log)" >&2
      exit 2
    }
  fi
  args+=(--baseline "$before/build/kwartel" --baseline-name "$baseline ($commit)")
fi
[ -n "${BENCH_NO_TERMINAL:-}" ] && args+=(--no-terminal)
exec python3 "$root/bench/bench.py" "${args[@]}"
