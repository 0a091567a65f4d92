#!/usr/bin/env python3
"""Times kwartel on generated lists and prints the figures.

Called by bench/run.sh with the built program; see there. Every figure is the
best of a few runs on this machine, so the numbers move with its load.
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LIST_NAME = "ZEB0101.LST"

# The settings dialogue answered with its defaults, own area code 020 (in
# the generated table, so both base-area questions come): the code and
# Enter; N, N to the base-area questions; Enter for the speed; N to maximum
# speed, new only, 24 hours, no number, keyword only, keyword mark; Enter,
# Enter for protocol and emulation; N, N to password and script; Enter alone
# for the Telix folder; N to confirming by hand.
TELIX_KEYS_BUT_LAST = b"020\nNN\nNNNNNN\n\nNN\n"
LAST_KEY = b"N"
TELIX_KEYS = TELIX_KEYS_BUT_LAST + LAST_KEY
# EXPORT asks fewer: the code; N to the base-area question; Enter for the
# speed; N to maximum speed, new only, 24 hours, no number, keyword only; N
# to confirming by hand.
EXPORT_KEYS = b"020\nN\nNNNNNN"
# Every output mode: its name, option, output file and answers ("telix",
# "export", or None for no dialogue). The dialers are run when the
# program's --help names their option.
MODES = (
    ("Telix", None, "TELIX.FON", "telix"),
    ("EXPORT", "EXPORT", "KWARTEL.TXT", "export"),
    ("CSV", "CSV", "KWARTEL.CSV", "export"),
    ("JSON", "JSON", "KWARTEL.JSON", "export"),
    ("SYNCTERM", "SYNCTERM", "syncterm.lst", "export"),
    ("QODEM", "QODEM", "fonebook.txt", "export"),
    ("OFFLINE", "OFFLINE", "KWARTEL.TXT", None),
)
DIALERS = ("SYNCTERM", "QODEM")


class Failure(Exception):
    pass


GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run(command, cwd, stdin_path=None, capture=False, env=None):
    """Runs a command; gives (seconds, peak resident KiB, exit code, output, errors).

    The peak memory comes from GNU time when it is there: the rusage of a
    child forked by Python counts Python's own pages from before the exec."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    out = tempfile.TemporaryFile() if capture else subprocess.DEVNULL
    rss_file = tempfile.NamedTemporaryFile(prefix="kwartel-bench-rss-", delete=False) if GNU_TIME else None
    if rss_file:
        rss_file.close()
        command = [GNU_TIME, "-f", "%M", "-o", rss_file.name] + command
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=out, stderr=subprocess.PIPE,
                                env=dict(os.environ, **env) if env else None)
        err = proc.stderr.read().decode("utf-8", "replace")
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        proc.stderr.close()
        code = os.waitstatus_to_exitcode(status)
        rss = usage.ru_maxrss
        if rss_file:
            with open(rss_file.name) as f:
                lines = f.read().split()
            rss = int(lines[-1]) if lines and lines[-1].isdigit() else -1
        text = ""
        if capture:
            out.seek(0)
            text = out.read().decode("utf-8", "replace")
        return elapsed, rss, code, text, err
    finally:
        if stdin_path:
            stdin.close()
        if capture:
            out.close()
        if rss_file:
            os.unlink(rss_file.name)


def best_of(n, make_run):
    results = [make_run() for _ in range(n)]
    return min(results, key=lambda r: r[0])


def side_by_side(n, contestants):
    """Runs every contestant once per round, n rounds, so that a change in the
    machine's load falls on all of them alike; gives each one's best run."""
    best = {}
    for _ in range(n):
        for name, once in contestants:
            result = once()
            if name not in best or result[0] < best[name][0]:
                best[name] = result
    return best


def prepare_folder(work, name, size, seed):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    out = subprocess.run([sys.executable, os.path.join(HERE, "gen_list.py"), "--size", str(size), "--seed", str(seed),
                          "--out", os.path.join(folder, LIST_NAME), "--basis", os.path.join(folder, "PTTBASIS.DAT")],
                         check=True, capture_output=True, text=True)
    return folder, int(out.stdout.split()[0])


def write_keys(work, name, keys):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(keys)
    return path


def kwartel_run(kwartel, folder, keys_path, option=None, output="TELIX.FON", env=None):
    def once():
        target = os.path.join(folder, output)
        if os.path.exists(target):
            os.remove(target)  # an existing directory would add the overwrite question
        command = [kwartel] + ([option] if option else [])
        result = run(command, folder, keys_path, capture=True, env=env)
        elapsed, rss, code, screen, err = result
        if code != 0 or not os.path.exists(target) or "gekonverteerd!" not in screen:
            raise Failure("kwartel %s ended with exit code %d without a finished %s.\n--- screen ---\n%s--- stderr ---\n%s"
                          % (option or "(no option)", code, output, screen, err))
        return result + (os.path.getsize(target),)
    return once


def summary_count(screen, label):
    for line in screen.splitlines():
        if line.startswith(label):
            return int(line[len(label):].split()[0])
    return None


def tmux_run(kwartel, folder, socket, timeout, interrupt_after=None):
    """A run in a real terminal of 80x25 (tmux): the dialogue is typed, and the
    time runs from the last answer to the program's end. With
    `interrupt_after`, Ctrl-C is typed that many seconds after the last
    answer, and the time runs from Ctrl-C to the end (exit code 130)."""
    tmux = ["env", "LC_ALL=C.UTF-8", "tmux", "-L", socket, "-f", "/dev/null"]
    target = os.path.join(folder, "TELIX.FON")
    end_file = os.path.join(folder, ".ended")
    for path in (target, end_file):
        if os.path.exists(path):
            os.remove(path)
    inner = "cd '%s' && '%s'; echo $? > .status; date +%%s.%%N > .ended.tmp; mv .ended.tmp .ended" % (folder, kwartel)
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-s", "bench", inner], check=True)

    def screen():
        r = subprocess.run(tmux + ["capture-pane", "-p", "-t", "bench"], capture_output=True, text=True)
        return r.stdout

    def wait_for(text, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if text in screen():
                return
            if os.path.exists(end_file):
                break
            time.sleep(0.01)
        raise Failure("the terminal run never showed %r; its screen:\n%s" % (text, screen()))

    try:
        wait_for("Type uw netnummer", 10)
        subprocess.run(tmux + ["send-keys", "-t", "bench", "-l", TELIX_KEYS_BUT_LAST.decode().replace("\n", "\r")],
                       check=True)
        wait_for("handmatig", 10)
        start = time.time()
        subprocess.run(tmux + ["send-keys", "-t", "bench", "-l", LAST_KEY.decode()], check=True)
        if interrupt_after is not None:
            time.sleep(interrupt_after)
            start = time.time()
            subprocess.run(tmux + ["send-keys", "-t", "bench", "C-c"], check=True)
        deadline = start + timeout
        while not os.path.exists(end_file):
            if time.time() > deadline:
                raise Failure("the terminal run did not end within %d s; its screen:\n%s" % (timeout, screen()))
            time.sleep(0.005)
        with open(end_file) as f:
            ended = float(f.read())
        with open(os.path.join(folder, ".status")) as f:
            status = int(f.read())
        if status != (0 if interrupt_after is None else 130):
            raise Failure("the terminal run ended with exit code %d" % status)
        return ended - start
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def machine():
    cpu = platform.processor() or "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s %s" % (cpu, os.cpu_count() or 0, platform.system(), platform.release())


def size_label(size):
    return "%gM" % (size / (1 << 20))


def thread_note(kwartel, folder):
    """How many threads a long list is read on: the program's rule."""
    threads = os.environ.get("KWARTEL_THREADS")
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
    return "  (a list from 8 MiB on %d threads%s)" % (
        min(cores, 8, int(threads)) if threads and threads.isdigit() and int(threads) > 0 else min(cores, 8),
        ", KWARTEL_THREADS=" + threads if threads else "")


def parse_size(text):
    text = text.strip().upper()
    for suffix, f in (("K", 1 << 10), ("M", 1 << 20), ("G", 1 << 30)):
        if text.endswith(suffix):
            return int(float(text[:-1]) * f)
    return int(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kwartel", required=True)
    parser.add_argument("--baseline", help="the previous release's kwartel, timed beside this one on the smallest list")
    parser.add_argument("--baseline-name", default="the previous release", help="what --baseline was built from")
    parser.add_argument("--read-loop", help="the benchmark's read() loop (bench/read_loop.c), built")
    parser.add_argument("--sizes", default="1M 100M")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-terminal", action="store_true", help="skip the run in tmux")
    args = parser.parse_args()
    kwartel = os.path.abspath(args.kwartel)
    baseline = os.path.abspath(args.baseline) if args.baseline else None
    sizes = [parse_size(s) for s in args.sizes.split()]
    # The yardsticks: a read() loop over the list, cat of the list through a
    # pipe, and the least a hand-written conversion does (minimal_parse.awk)
    # run by mawk; without mawk, by the awk there is, which says so.
    awk = shutil.which("mawk") or shutil.which("awk")

    work = tempfile.mkdtemp(prefix="kwartel-bench-")
    try:
        keys = {"telix": write_keys(work, "telix.keys", TELIX_KEYS),
                "export": write_keys(work, "export.keys", EXPORT_KEYS), None: None}
        help_text = subprocess.run([kwartel, "--help"], capture_output=True, text=True).stdout
        modes = [m for m in MODES if m[1] is None or m[1] in help_text]

        # Is the program there yet? A small list first, so an unfinished
        # program fails in a second, not after generating 100 MB.
        trial, _ = prepare_folder(work, "trial", 20000, args.seed)
        try:
            for name, option, output, answers in modes:
                kwartel_run(kwartel, trial, keys[answers], option, output)()
            if baseline:
                kwartel_run(baseline, trial, keys["telix"])()
        except Failure as failure:
            print("bench: kwartel cannot convert a list yet, so there is nothing to measure.\n"
                  "bench: (is every piece of the program merged?)\n%s" % failure, file=sys.stderr)
            return 2
        threads = thread_note(kwartel, trial)

        print("machine: %s" % machine())
        print("kwartel: %s%s" % (kwartel, threads))
        if baseline:
            print("before:  %s (%s)" % (baseline, args.baseline_name))
        if awk:
            version = subprocess.run([awk, "-W", "version"], capture_output=True, text=True).stdout.splitlines()
            print("awk:     %s (%s)%s" % (awk, version[0] if version else "?",
                                          "" if os.path.basename(awk) == "mawk" else "  NOT mawk: the awk ratio is not the aim's"))
        print("read():  %s" % ("read_loop LIST (a read() loop, 64 KiB buffer)" if args.read_loop else "not built"))
        print("cat:     cat LIST | cat > /dev/null")
        print("awk run: %s -f bench/minimal_parse.awk LIST > /dev/null" % (os.path.basename(awk) if awk else "mawk"))
        print("every time is the best of %d rounds, each round running every program of a table once; peak memory is"
              % args.repeat)
        print("the resident set (%s)" % ("GNU time %M" if GNU_TIME else "wait4 ru_maxrss, which counts the launcher too"))
        print()

        nan = float("nan")
        folders = {}
        peaks = {}
        print("The list into the Telix directory, the dialogue answered with its defaults, beside the yardsticks:")
        print("%9s %8s %9s %8s %9s %9s %9s %11s %11s %12s %10s" % (
            "list", "entries", "kwartel", "MB/s", "read()", "cat|cat", "mawk", "kw/read()", "kwartel/cat",
            "mawk/kwartel", "peak RSS"))
        for size in sizes:
            label = size_label(size)
            folder, entries = prepare_folder(work, "list-" + label, size, args.seed)
            folders[size] = folder
            list_path = os.path.join(folder, LIST_NAME)
            mb = os.path.getsize(list_path) / 1e6
            contestants = [("kwartel", kwartel_run(kwartel, folder, keys["telix"])),
                           ("one", kwartel_run(kwartel, folder, keys["telix"], env={"KWARTEL_THREADS": "1"})),
                           ("cat", lambda: run(["sh", "-c", 'cat "$0" | cat > /dev/null', list_path], folder))]
            if awk:
                contestants.append(("mawk", lambda: run([awk, "-f", os.path.join(HERE, "minimal_parse.awk"),
                                                         list_path], folder)))
            if args.read_loop:
                contestants.append(("read", lambda: run([args.read_loop, list_path], folder)))
            best = side_by_side(args.repeat, contestants)
            k = best["kwartel"]
            c = best["cat"][0]
            a = best["mawk"][0] if awk else nan
            r = best["read"][0] if args.read_loop else nan
            peaks[size] = k[1]
            print("%9s %8d %8.3fs %8.1f %8.3fs %8.3fs %8.3fs %11.2f %11.2f %12.2f %6d KiB" % (
                label, entries, k[0], mb / k[0], r, c, a, k[0] / r, k[0] / c, a / k[0], k[1]))
            o = best["one"]
            print("%9s %8s %8.3fs %8.1f %9s %9s %9s %11.2f %11.2f %12.2f %6d KiB   (one thread: KWARTEL_THREADS=1)" % (
                "", "", o[0], mb / o[0], "", "", "", o[0] / r, o[0] / c, a / o[0], o[1]))
            peaks[size] = max(peaks[size], o[1])
            total = summary_count(k[3], "Totaal aantal BBS-en       : ")
            if total != entries:
                print("%9s   MISMATCH: the summary counts %s entries, the generator wrote %d" % ("", total, entries))

        print()
        print("Every output mode (the data files and dialers with the answers of EXPORT):")
        print("%9s %-9s %9s %8s %10s %9s %9s %10s" % ("list", "mode", "time", "MB/s", "written", "x EXPORT", "x CSV",
                                                      "peak RSS"))
        for size in sizes:
            folder = folders[size]
            mb = os.path.getsize(os.path.join(folder, LIST_NAME)) / 1e6
            contestants = [(name, kwartel_run(kwartel, folder, keys[answers], option, output))
                           for name, option, output, answers in modes]
            # Qodem's file is three times CSV's: beside it, writing as many
            # bytes to a file and syncing it (dd conv=fsync), the least a
            # program that writes them can take.
            dd_bytes = None
            for name, once in contestants:
                if name == "QODEM":
                    dd_bytes = once()[5]
            if dd_bytes:
                dd_file = os.path.join(folder, "dd.out")

                def dd_once(count=(dd_bytes + (1 << 16) - 1) >> 16, target=dd_file):
                    result = run(["dd", "if=/dev/zero", "of=" + target, "bs=64K", "count=%d" % count,
                                  "conv=fsync"], folder)
                    os.remove(target)
                    return result + (count << 16,)
                contestants.append(("dd", dd_once))
            best = side_by_side(args.repeat, contestants)
            export, csv = best["EXPORT"][0], best["CSV"][0]
            for name, option, output, answers in modes:
                b = best[name]
                written = b[5] / 1e6
                peaks[size] = max(peaks[size], b[1])
                dialer = name in DIALERS
                print("%9s %-9s %8.3fs %8.1f %7.1f MB %9.2f %9s %6d KiB%s" % (
                    size_label(size), name, b[0], mb / b[0], written, b[0] / export,
                    "%.2f" % (b[0] / csv) if dialer else "", b[1],
                    "   %.2f times dd" % (b[0] / best["dd"][0]) if name == "QODEM" and "dd" in best else ""))
            if "dd" in best:
                d = best["dd"]
                print("%9s %-9s %8.3fs %8s %7.1f MB   (dd if=/dev/zero bs=64K conv=fsync, as many bytes as QODEM)" % (
                    size_label(size), "dd", d[0], "", d[5] / 1e6))

        if baseline:
            size = min(sizes)
            folder = folders[size]
            print()
            print("At %s, against %s:" % (size_label(size), args.baseline_name))
            print("%-9s %9s %9s %7s %12s %12s" % ("mode", "before", "now", "ratio", "RSS before", "RSS now"))
            compared = [m for m in modes if m[0] in ("Telix", "EXPORT", "CSV", "JSON")]
            contestants = []
            for name, option, output, answers in compared:
                contestants.append((name + " before", kwartel_run(baseline, folder, keys[answers], option, output)))
                contestants.append((name, kwartel_run(kwartel, folder, keys[answers], option, output)))
            best = side_by_side(max(args.repeat, 9), contestants)
            for name, _, _, _ in compared:
                before, now = best[name + " before"], best[name]
                print("%-9s %8.4fs %8.4fs %7.2f %8d KiB %8d KiB" % (name, before[0], now[0], now[0] / before[0],
                                                                  before[1], now[1]))

        print()
        print("peak memory, the most of any run above: " +
              ", ".join("%d KiB at %s" % (peaks[size], size_label(size)) for size in sizes))

        # Start-up to the first question: with no input at all, the program
        # ends (exit code 1) at the first key it awaits, the area code.
        folder = folders[min(sizes)]
        times = []
        for _ in range(30):
            elapsed, _, code, _, err = run([kwartel], folder)
            if code != 1:
                raise Failure("with empty input kwartel ended with exit code %d, not 1: %s" % (code, err))
            times.append(elapsed)
        print("start-up to the first question: best %.1f ms, median %.1f ms (30 runs, input /dev/null, exit code 1)"
              % (1000 * min(times), 1000 * statistics.median(times)))

        if args.no_terminal:
            print("terminal run: skipped")
        elif not shutil.which("tmux"):
            print("terminal run: skipped, tmux is not installed")
        else:
            large = max(sizes)
            folder = folders[large]
            scripted = best_of(args.repeat, kwartel_run(kwartel, folder, keys["telix"]))
            with open(os.path.join(folder, "TELIX.FON"), "rb") as f:
                scripted_bytes = f.read()
            socket = "kwartel-bench-%d" % os.getpid()
            seconds = min(tmux_run(kwartel, folder, socket, 600) for _ in range(args.repeat))
            with open(os.path.join(folder, "TELIX.FON"), "rb") as f:
                same = f.read() == scripted_bytes
            print("terminal run (tmux 80x25, %s, from the last answer to the end): %.3f s against %.3f s scripted: "
                  "%.2f times%s" % (size_label(large), seconds, scripted[0], seconds / scripted[0],
                                    "" if same else "  (its TELIX.FON DIFFERS from the scripted run's)"))
            # Ctrl-C a third of the way through: the time until the program
            # has ended, its temporary file removed.
            try:
                answered = max(tmux_run(kwartel, folder, socket, 60, interrupt_after=seconds / 3)
                               for _ in range(args.repeat))
                left = [n for n in os.listdir(folder) if ".kwartel-" in n]
                print("Ctrl-C in the terminal run, a third of the way: ended %.1f ms after it at the most (%d runs)%s"
                      % (1000 * answered, args.repeat, "; a TEMPORARY FILE WAS LEFT" if left else ""))
            except Failure as failure:
                print("Ctrl-C in the terminal run: %s" % failure)
        print()
        print("aims (on at least 4 cores): at 100M mawk/kwartel >= 8 and kw/read() <= 2; at 1M a ratio <= 1.0 against")
        print("      the previous release; CSV <= 1.2 and JSON <= 1.5 times EXPORT, SYNCTERM <= 1.6 times CSV, QODEM")
        print("      <= 1.2 times dd conv=fsync of its file's size;")
        print("      peak memory <= 48 MiB; start-up < 20 ms; terminal <= 1.5 times scripted")
        return 0
    except Failure as failure:
        print("bench: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
