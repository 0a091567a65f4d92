#!/usr/bin/env python3
"""Start-up and the 1 MB list, two builds side by side: each round runs the
one program and then the other (the order turned every round, so that
neither always goes first), and the figures are the medians over the
rounds of the processor time (user and system, from wait4) and the wall
time of each, and their ratio, the second program against the first.

    startup_pairs.py BEFORE AFTER [--rounds 41] [--size 1M]

Start-up is the run to the first question with standard input at its end
(/dev/null: the program stops there with exit code 1); the 1 MB runs are
the bench's (bench.py): its list and table, the Telix dialogue answered
with its defaults, and EXPORT, CSV and JSON with the report's answers.
Not a test: nothing fails on the figures.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TELIX_KEYS = b"020\nNN\nNNNNNN\n\nNN\nN"
EXPORT_KEYS = b"020\nN\nNNNNNN"
RUNS = (
    ("start-up", None, None),
    ("Telix", None, TELIX_KEYS),
    ("EXPORT", "EXPORT", EXPORT_KEYS),
    ("CSV", "CSV", EXPORT_KEYS),
    ("JSON", "JSON", EXPORT_KEYS),
)
OUTPUTS = ("TELIX.FON", "KWARTEL.TXT", "KWARTEL.CSV", "KWARTEL.JSON")


def once(program, option, keys_path, folder):
    """Processor and wall seconds of one run."""
    for name in OUTPUTS:  # an existing directory would add the overwrite question
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    with open(keys_path or os.devnull, "rb") as keys, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        child = subprocess.Popen([program] + ([option] if option else []), cwd=folder, stdin=keys, stdout=null,
                                 stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != (1 if keys_path is None else 0):
        sys.exit("startup_pairs: %s %s ended with exit code %d" % (program, option or "", code))
    return usage.ru_utime + usage.ru_stime, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=41)
    parser.add_argument("--size", default="1M")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kwartel-pairs-") as work:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_list.py"), "--size", args.size, "--seed", "1",
                        "--out", os.path.join(work, "ZEB0101.LST"), "--basis", os.path.join(work, "PTTBASIS.DAT")],
                       check=True, capture_output=True)
        print("before: %s\nafter:  %s\n%d rounds, the order turned every round; medians, after/before" %
              (args.before, args.after, args.rounds))
        print("%-9s %12s %12s %7s %12s %12s %7s" % ("run", "cpu before", "cpu after", "ratio", "wall before",
                                                    "wall after", "ratio"))
        for label, option, keys in RUNS:
            keys_path = None
            if keys is not None:
                keys_path = os.path.join(work, label + ".keys")
                with open(keys_path, "wb") as f:
                    f.write(keys)
            figures = {args.before: [], args.after: []}
            for round_ in range(args.rounds):
                order = (args.before, args.after) if round_ % 2 == 0 else (args.after, args.before)
                for program in order:
                    figures[program].append(once(program, option, keys_path, work))
            medians = {p: [statistics.median(f[i] for f in figures[p]) for i in (0, 1)] for p in figures}
            b, a = medians[args.before], medians[args.after]
            print("%-9s %10.2fms %10.2fms %7.3f %10.2fms %10.2fms %7.3f" %
                  (label, b[0] * 1e3, a[0] * 1e3, a[0] / b[0], b[1] * 1e3, a[1] * 1e3, a[1] / b[1]))


if __name__ == "__main__":
    main()
