#!/usr/bin/env bash
# The speed report: builds a Release kwartel in its own folder (build-bench/),
# generates lists of 1 MB and 100 MB in a temporary folder, and prints the
# figures: throughput beside cat through a pipe and mawk running the least a
# hand-written conversion does (minimal_parse.awk), the text report (EXPORT),
# the CSV and JSON exports beside it, peak memory at both sizes, start-up to
# the first question, and a run in a real terminal (tmux, 80x25).
#
#   bench/run.sh                      # 1 MB and 100 MB
#   BENCH_SIZES="1M 20M" bench/run.sh # other sizes
#   BENCH_REPEAT=5 bench/run.sh       # best of 5 instead of 3
#   BENCH_NO_TERMINAL=1 bench/run.sh  # without the tmux run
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

args=(--kwartel "$dir/kwartel" --sizes "${BENCH_SIZES:-1M 100M}" --repeat "${BENCH_REPEAT:-3}")
[ -n "${BENCH_NO_TERMINAL:-}" ] && args+=(--no-terminal)
exec python3 "$root/bench/bench.py" "${args[@]}"
