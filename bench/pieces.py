#!/usr/bin/env python3
"""The list in pieces against one thread, and against an earlier build.

Runs the Telix run and EXPORT on generated lists of each size, each on the
first N cores (taskset) for every N asked: the program as it reads by
itself, the same with KWARTEL_THREADS=1, and the same two of the earlier
build when one is given; at the largest size and all cores also the plain
read() loop (bench/read_loop.c) and mawk running minimal_parse.awk, the
yardsticks of the aims. Every contestant runs once per round, the rounds
interleaved, so that a change in the machine's load falls on all of them
alike. Prints, per contestant, the best and the median time of the rounds
and the median processor time (user and system, all threads).

    bench/pieces.py --kwartel build-bench/kwartel --read-loop build-bench/read_loop \\
        [--baseline OLD/kwartel] [--sizes "10M 100M"] [--cores "2 4 15"] [--rounds 9]

Not a test: the figures depend on the machine and its load.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LIST_NAME = "ZEB0101.LST"
# The answers of bench.py: the Telix dialogue and the EXPORT one.
TELIX_KEYS = b"020\nNN\nNNNNNN\n\nNN\nN"
EXPORT_KEYS = b"020\nN\nNNNNNN"
OUTPUTS = ("TELIX.FON", "KWARTEL.TXT")


def size_bytes(text):
    units = {"K": 1 << 10, "M": 1 << 20}
    return int(text[:-1]) * units[text[-1]] if text[-1] in units else int(text)


def once(command, folder, keys, env=None, expect=None):
    for name in OUTPUTS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryFile() as stdin:
        stdin.write(keys or b"")
        stdin.seek(0)
        start = time.perf_counter()
        proc = subprocess.Popen(command, cwd=folder, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=dict(os.environ, **(env or {})))
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0 or (expect and not os.path.exists(os.path.join(folder, expect))):
        sys.exit("pieces: %s ended with %d" % (" ".join(command), os.waitstatus_to_exitcode(status)))
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kwartel", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--read-loop", required=True)
    parser.add_argument("--sizes", default="10M 100M")
    parser.add_argument("--cores", default="2 4 15")
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args()
    # The runs are started in the list's folder.
    args.kwartel = os.path.abspath(args.kwartel)
    args.read_loop = os.path.abspath(args.read_loop)
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
    available = len(os.sched_getaffinity(0))
    awk = shutil.which("mawk")
    work = tempfile.mkdtemp(prefix="kwartel-pieces-")
    try:
        sizes = args.sizes.split()
        for size in sizes:
            folder = os.path.join(work, size)
            os.makedirs(folder)
            subprocess.run([sys.executable, os.path.join(HERE, "gen_list.py"), "--size", str(size_bytes(size)),
                            "--seed", "1", "--out", os.path.join(folder, LIST_NAME),
                            "--basis", os.path.join(folder, "PTTBASIS.DAT")], check=True, capture_output=True)
            for cores in [int(c) for c in args.cores.split()]:
                if cores > available:
                    print("%s on %d cores: skipped, %d usable" % (size, cores, available))
                    continue
                pin = ["taskset", "-c", "0-%d" % (cores - 1)]
                contestants = []
                programs = [("new", args.kwartel)] + ([("base", args.baseline)] if args.baseline else [])
                for label, program in programs:
                    for mode, option, keys, output in (("Telix", [], TELIX_KEYS, "TELIX.FON"),
                                                       ("EXPORT", ["EXPORT"], EXPORT_KEYS, "KWARTEL.TXT")):
                        for threads, env in (("", None), (" 1 thread", {"KWARTEL_THREADS": "1"})):
                            contestants.append(("%s %s%s" % (label, mode, threads), pin + [program] + option, keys,
                                                env, output))
                if size == sizes[-1] and cores == available:
                    contestants.append(("read() loop", pin + [args.read_loop, LIST_NAME], None, None, None))
                    if awk:
                        contestants.append(("mawk", pin + [awk, "-f", os.path.join(HERE, "minimal_parse.awk"),
                                                           LIST_NAME], None, None, None))
                times = {c[0]: [] for c in contestants}
                cpu = {c[0]: [] for c in contestants}
                for _ in range(args.rounds):
                    for name, command, keys, env, output in contestants:
                        elapsed, used = once(command, folder, keys, env, output)
                        times[name].append(elapsed)
                        cpu[name].append(used)
                print("%s list, %d cores, %d rounds:" % (size, cores, args.rounds))
                for name, _, _, _, _ in contestants:
                    print("  %-20s best %7.1f ms  median %7.1f ms  processor %7.1f ms" %
                          (name, min(times[name]) * 1000, statistics.median(times[name]) * 1000,
                           statistics.median(cpu[name]) * 1000))
                if "read() loop" in times:
                    telix = min(times["new Telix"])
                    print("  Telix / read() loop %.2f (aim <= 3)" % (telix / min(times["read() loop"])))
                    if "mawk" in times:
                        print("  mawk / Telix %.1f (aim >= 14)" % (min(times["mawk"]) / telix))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
