#!/usr/bin/env python3
"""Times kwartel on a ZEB list, an ABN list and a nodelist of one size, side
by side, and prints each kind's time as a multiple of the ZEB list's.

    bench/list_kinds.py --kwartel build-bench/kwartel [--size 100M] [--repeat 5]

The lists come from gen_list.py (--kind zeb, abn, nodelist), each with the
generated PTTBASIS.DAT; every mode is run with the dialogue's defaults, the
three kinds in turn in every round, so that the machine's load falls on all
of them alike. Not a test: nothing here fails on the figures.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench  # noqa: E402  (the same runner and answers as bench.py)

KINDS = (("ZEB", "zeb", "ZEB0101.LST"), ("ABN", "abn", "ABN0101.LST"), ("nodelist", "nodelist", "NODELIST.005"))
MODES = (("Telix", None, "TELIX.FON", bench.TELIX_KEYS), ("CSV", "CSV", "KWARTEL.CSV", bench.EXPORT_KEYS),
         ("SYNCTERM", "SYNCTERM", "syncterm.lst", bench.EXPORT_KEYS))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kwartel", required=True)
    parser.add_argument("--size", default="100M")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    kwartel = os.path.abspath(args.kwartel)
    work = tempfile.mkdtemp(prefix="kwartel-kinds-")
    try:
        folders = {}
        for title, kind, name in KINDS:
            folder = os.path.join(work, kind)
            os.makedirs(folder)
            out = subprocess.run([sys.executable, os.path.join(HERE, "gen_list.py"), "--kind", kind, "--size",
                                  args.size, "--seed", str(args.seed), "--out", os.path.join(folder, name),
                                  "--basis", os.path.join(folder, "PTTBASIS.DAT")],
                                 check=True, capture_output=True, text=True)
            folders[title] = (folder, int(out.stdout.split()[0]), os.path.getsize(os.path.join(folder, name)))
        print("%-9s %-9s %9s %10s %9s %8s %9s" % ("mode", "list", "MB", "entries", "time", "MB/s", "x ZEB"))
        for mode, option, output, keys in MODES:
            keys_path = bench.write_keys(work, mode + ".keys", keys)
            contestants = [(title, bench.kwartel_run(kwartel, folders[title][0], keys_path, option, output))
                           for title, _, _ in KINDS]
            best = bench.side_by_side(args.repeat, contestants)
            zeb = best["ZEB"][0]
            for title, _, _ in KINDS:
                folder, entries, size = folders[title]
                seconds = best[title][0]
                print("%-9s %-9s %9.1f %10d %8.1fms %8.0f %9.2f" % (mode, title, size / 1e6, entries, seconds * 1e3,
                                                                   size / 1e6 / seconds, seconds / zeb))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
