#!/usr/bin/env bash
# Builds kwartel and runs it on the bundled example list, in a scratch copy of
# examples/ (run/), so the example files stay as they are. Extra arguments go
# to kwartel (EXPORT, OFFLINE, EDIT, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --build
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target kwartel -j"$(nproc)"
rm -rf "$root/run" && mkdir -p "$root/run"
cp "$root"/examples/ZEB*.LST "$root"/examples/PTTBASIS.DAT "$root/run/"
cd "$root/run"
status=0
"$root/build/kwartel" "$@" || status=$?
echo
echo "(kwartel ended with exit code $status; its files are in $root/run)"
