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
# The data exports, run with the keys of EXPORT.
DATA_FORMATS = ("CSV", "JSON")


class Failure(Exception):
    pass


GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run(command, cwd, stdin_path=None, capture=False):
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
        proc = subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=out, stderr=subprocess.PIPE)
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


def kwartel_run(kwartel, folder, keys_path, option=None, output="TELIX.FON"):
    def once():
        target = os.path.join(folder, output)
        if os.path.exists(target):
            os.remove(target)  # an existing directory would add the overwrite question
        command = [kwartel] + ([option] if option else [])
        result = run(command, folder, keys_path, capture=True)
        elapsed, rss, code, screen, err = result
        if code != 0 or not os.path.exists(target) or "ZEBlijst is gekonverteerd!" not in screen:
            raise Failure("kwartel %s ended with exit code %d without a finished %s.\n--- screen ---\n%s--- stderr ---\n%s"
                          % (option or "(no option)", code, output, screen, err))
        return result
    return once


def summary_count(screen, label):
    for line in screen.splitlines():
        if line.startswith(label):
            return int(line[len(label):].split()[0])
    return None


def tmux_run(kwartel, folder, socket, timeout):
    """A run in a real terminal of 80x25 (tmux): the dialogue is typed, and the
    time runs from the last answer to the program's end."""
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
        deadline = start + timeout
        while not os.path.exists(end_file):
            if time.time() > deadline:
                raise Failure("the terminal run did not end within %d s; its screen:\n%s" % (timeout, screen()))
            time.sleep(0.005)
        with open(end_file) as f:
            ended = float(f.read())
        with open(os.path.join(folder, ".status")) as f:
            status = int(f.read())
        if status != 0:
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


def parse_size(text):
    text = text.strip().upper()
    for suffix, f in (("K", 1 << 10), ("M", 1 << 20), ("G", 1 << 30)):
        if text.endswith(suffix):
            return int(float(text[:-1]) * f)
    return int(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kwartel", required=True)
    parser.add_argument("--sizes", default="1M 100M")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-terminal", action="store_true", help="skip the run in tmux")
    args = parser.parse_args()
    kwartel = os.path.abspath(args.kwartel)
    sizes = [parse_size(s) for s in args.sizes.split()]
    # The two yardsticks: cat of the list through a pipe, and the least a
    # hand-written conversion does (minimal_parse.awk) run by mawk; without
    # mawk, by the awk there is, which says so.
    awk = shutil.which("mawk") or shutil.which("awk")

    work = tempfile.mkdtemp(prefix="kwartel-bench-")
    try:
        telix_keys = write_keys(work, "telix.keys", TELIX_KEYS)
        export_keys = write_keys(work, "export.keys", EXPORT_KEYS)

        # Is the program there yet? A small list first, so an unfinished
        # program fails in a second, not after generating 100 MB.
        trial, _ = prepare_folder(work, "trial", 20000, args.seed)
        try:
            kwartel_run(kwartel, trial, telix_keys)()
            kwartel_run(kwartel, trial, export_keys, "EXPORT", "KWARTEL.TXT")()
            for fmt in DATA_FORMATS:
                kwartel_run(kwartel, trial, export_keys, fmt, "KWARTEL." + fmt)()
        except Failure as failure:
            print("bench: kwartel cannot convert a list yet, so there is nothing to measure.\n"
                  "bench: (is every piece of the program merged?)\n%s" % failure, file=sys.stderr)
            return 2

        print("machine: %s" % machine())
        print("kwartel: %s" % kwartel)
        if awk:
            version = subprocess.run([awk, "-W", "version"], capture_output=True, text=True).stdout.splitlines()
            print("awk:     %s (%s)%s" % (awk, version[0] if version else "?",
                                          "" if os.path.basename(awk) == "mawk" else "  NOT mawk: the awk ratio is not the aim's"))
        print("cat:     cat LIST | cat > /dev/null")
        print("awk run: %s -f bench/minimal_parse.awk LIST > /dev/null" % (os.path.basename(awk) if awk else "mawk"))
        print("every time is the best of %d runs; peak memory is the resident set (%s)"
              % (args.repeat, "GNU time %M" if GNU_TIME else "wait4 ru_maxrss, which counts the launcher too"))
        print()
        header = "%9s %8s %9s %9s %9s %9s %11s %12s %10s" % (
            "list", "entries", "kwartel", "MB/s", "cat|cat", "mawk", "kwartel/cat", "mawk/kwartel", "peak RSS")
        print(header)
        rows = {}
        for size in sizes:
            label = "%gM" % (size / (1 << 20))
            folder, entries = prepare_folder(work, "list-" + label, size, args.seed)
            list_path = os.path.join(folder, LIST_NAME)
            mb = os.path.getsize(list_path) / 1e6
            k = best_of(args.repeat, kwartel_run(kwartel, folder, telix_keys))
            total = summary_count(k[3], "Totaal aantal BBS-en       : ")
            c = best_of(args.repeat, lambda: run(["sh", "-c", 'cat "$0" | cat > /dev/null', list_path], folder))
            a = best_of(args.repeat, lambda: run([awk, "-f", os.path.join(HERE, "minimal_parse.awk"), list_path],
                                                 folder)) if awk else None
            e = best_of(args.repeat, kwartel_run(kwartel, folder, export_keys, "EXPORT", "KWARTEL.TXT"))
            # The data exports answer the dialogue of EXPORT; their yardstick
            # is the EXPORT run of the same list.
            data = [(fmt, best_of(args.repeat, kwartel_run(kwartel, folder, export_keys, fmt, "KWARTEL." + fmt)))
                    for fmt in DATA_FORMATS]
            rows[size] = (folder, k, e, data)
            print("%9s %8d %8.3fs %9.1f %8.3fs %8.3fs %11.2f %12.2f %7d KiB" % (
                label, entries, k[0], mb / k[0], c[0], a[0] if a else float("nan"), k[0] / c[0],
                (a[0] / k[0]) if a else float("nan"), k[1]))
            print("%9s %8s %8.3fs %9.1f %9s %9s %11.2f %12.2f %7d KiB   (EXPORT, the text report)" % (
                "", "", e[0], mb / e[0], "", "", e[0] / c[0], (a[0] / e[0]) if a else float("nan"), e[1]))
            for fmt, d in data:
                print("%9s %8s %8.3fs %9.1f %9s %9s %11.2f %12.2f %7d KiB   (%s: %.2f times EXPORT)" % (
                    "", "", d[0], mb / d[0], "", "", d[0] / c[0], (a[0] / d[0]) if a else float("nan"), d[1], fmt,
                    d[0] / e[0]))
            if total != entries:
                print("%9s   MISMATCH: the summary counts %s entries, the generator wrote %d" % ("", total, entries))

        print()
        small, large = min(sizes), max(sizes)
        if small != large:
            print("peak memory: %d KiB at %gM, %d KiB at %gM (%+.1f%%); EXPORT %d KiB and %d KiB" % (
                rows[small][1][1], small / (1 << 20), rows[large][1][1], large / (1 << 20),
                100.0 * (rows[large][1][1] - rows[small][1][1]) / rows[small][1][1],
                rows[small][2][1], rows[large][2][1]))
            for n, fmt in enumerate(DATA_FORMATS):
                print("peak memory of %s: %d KiB at %gM, %d KiB at %gM" % (
                    fmt, rows[small][3][n][1][1], small / (1 << 20), rows[large][3][n][1][1], large / (1 << 20)))

        # Start-up to the first question: with no input at all, the program
        # ends (exit code 1) at the first key it awaits, the area code.
        folder = rows[small][0]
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
            folder, k, _, _ = rows[large]
            with open(os.path.join(folder, "TELIX.FON"), "rb") as f:
                scripted_bytes = f.read()
            socket = "kwartel-bench-%d" % os.getpid()
            seconds = min(tmux_run(kwartel, folder, socket, 600) for _ in range(args.repeat))
            with open(os.path.join(folder, "TELIX.FON"), "rb") as f:
                same = f.read() == scripted_bytes
            print("terminal run (tmux 80x25, %gM, from the last answer to the end): %.3f s against %.3f s scripted: "
                  "%.2f times%s" % (large / (1 << 20), seconds, k[0], seconds / k[0],
                                    "" if same else "  (its TELIX.FON DIFFERS from the scripted run's)"))
        print()
        print("aims: mawk/kwartel >= 5, kwartel/cat <= 1.3, memory flat, start-up < 20 ms, terminal <= 1.5 times")
        print("      scripted, CSV and JSON <= 1.5 times EXPORT")
        return 0
    except Failure as failure:
        print("bench: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
