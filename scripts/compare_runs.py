#!/usr/bin/env python3
"""Runs two kwartel binaries side by side on the same lists, options and keys,
and compares what each left behind: the last screen (standard output in
scripted mode), standard error, the exit code and every file of the folder,
byte for byte. For a change that must not alter what the program does.

    scripts/compare_runs.py --reference OLD/kwartel --candidate build/kwartel
    scripts/compare_runs.py ... --quick        # a few lists, a few settings

The lists: the bundled example, lists made by bench/gen_list.py, and hostile
lists (empty lines in runs, blocks the end of the file cuts off, byte 26,
lines of hundreds of bytes, control and high bytes, lone carriage returns
and line feeds, excluded and off-line entries, more than 65535 entries).
Each goes through the Telix dialogue in several settings, the reports and
data exports, and the manual form with keep, N, A, Esc and keys that run
out. Prints the number of runs compared; exits 1 on the first difference
(with both sides shown), 0 when every run matched.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")


# ---------------------------------------------------------------- keys

def yes(flag):
    return "j" if flag else "n"


def dialogue(telix=True, area="020", recognised=True, only_base=False, mark_base=False, speed=0,
             only_max=False, new=False, all_day=False, drop=False, only_keyword=False, mark_keyword=False,
             keyword="", protocol=0, emulation=0, password=None, script=None, manual=False):
    """The keys that answer the settings dialogue (the exports ask less)."""
    keys = area + "\n"
    if recognised:
        keys += yes(only_base)
        if telix and not only_base:
            keys += yes(mark_base)
    else:
        keys += "D"  # go on without the base area
    keys += " " * speed + "\n"
    keys += yes(only_max) + yes(new) + yes(all_day)
    if not only_base:
        keys += yes(drop)
    keys += yes(only_keyword)
    if telix and not only_keyword:
        keys += yes(mark_keyword)
    if only_keyword or mark_keyword:
        keys += keyword + "\n"
    if telix:
        keys += " " * protocol + "\n" + " " * emulation + "\n"
        keys += yes(password is not None) + ("" if password is None else password + "\n")
        keys += yes(script is not None) + ("" if script is None else script + "\n")
        keys += "\n"  # the Telix folder: the working folder
    keys += yes(manual)
    return keys


# Each: a name, the option (None: the phone directory), a function of the
# list's entry count giving the keys, whether an old output is there first.
def settings_matrix(quick):
    telix = [
        ("telix defaults", None, lambda n: dialogue()),
        ("telix only base area", None, lambda n: dialogue(only_base=True)),
        ("telix marks, keyword bbs", None,
         lambda n: dialogue(mark_base=True, mark_keyword=True, keyword="bbs")),
        ("telix only keyword", None, lambda n: dialogue(only_keyword=True, keyword="Telix")),
        ("telix strict", None,
         lambda n: dialogue(only_max=True, new=True, all_day=True, drop=True, speed=2)),
        ("telix slow modem, texts", None,
         lambda n: dialogue(speed=3, protocol=3, emulation=2, password="geheim", script="LOGIN.SLT")),
        ("telix unknown area code", None, lambda n: dialogue(area="0999", recognised=False)),
        ("telix local calls 050", None, lambda n: dialogue(area="050")),
        ("telix by hand, keep all", None, lambda n: dialogue(manual=True) + "x" * (n + 5)),
        ("telix by hand, N and keep", None, lambda n: dialogue(manual=True) + "nx" * (n // 2 + 5)),
        ("telix by hand, A after three", None, lambda n: dialogue(manual=True) + "xnxa"),
        ("telix by hand, Esc after four", None, lambda n: dialogue(manual=True) + "xnxx\x1b"),
        ("telix by hand, keys run out", None, lambda n: dialogue(manual=True) + "xx"),
        ("telix by hand, special key", None, lambda n: dialogue(manual=True) + "\x00;" + "x" * (n + 5)),
        ("telix old directory replaced", None, lambda n: dialogue() + "O"),
    ]
    reports = [
        ("export defaults", "EXPORT", lambda n: dialogue(telix=False)),
        ("export keyword", "EXPORT", lambda n: dialogue(telix=False, only_keyword=True, keyword="bbs")),
        ("export strict", "EXPORT", lambda n: dialogue(telix=False, new=True, all_day=True, drop=True)),
        ("export by hand", "EXPORT", lambda n: dialogue(telix=False, manual=True) + "xn" * (n // 2 + 5)),
        ("export by hand, Esc", "EXPORT", lambda n: dialogue(telix=False, manual=True) + "xx\x1b"),
        ("offline report", "OFFLINE", lambda n: ""),
        ("csv defaults", "CSV", lambda n: dialogue(telix=False)),
        ("csv base area", "CSV", lambda n: dialogue(telix=False, only_base=True)),
        ("json defaults", "JSON", lambda n: dialogue(telix=False)),
        ("json by hand", "JSON", lambda n: dialogue(telix=False, manual=True) + "xxna" + "x" * 5),
        ("syncterm defaults", "SYNCTERM", lambda n: dialogue(telix=False)),
        ("syncterm by hand", "SYNCTERM", lambda n: dialogue(telix=False, manual=True) + "xnxa"),
        ("qodem defaults", "QODEM", lambda n: dialogue(telix=False)),
        ("qodem by hand, Esc", "QODEM", lambda n: dialogue(telix=False, manual=True) + "xx\x1b"),
    ]
    if quick:
        return telix[:1] + telix[8:10] + reports[:1] + reports[5:7]
    return telix + reports


# ---------------------------------------------------------------- lists

def pad(text, width):
    return text[:width].ljust(width)


def entry(name, status=" ", number="020  -1234567", flags="1294", hours=None):
    line = pad(name, 30) + status + pad(number, 15) + " " + flags
    if hours is not None:
        line = pad(line, 60) + hours
    return line.rstrip(" ") if hours is None else line


def description(text):
    return " " * 28 + text


def dos(lines, final=True):
    text = "\r\n".join(lines)
    return (text + "\r\n" if final and lines else text).encode("latin-1")


def hostile_lists():
    """(name, bytes) of lists no list maker should write."""
    alfa, beta, gamma = entry("Alfa BBS", "+"), entry("Beta Telix", "*"), entry("Gamma", "-", "050  -123456", "129")
    lists = [
        ("empty", b""),
        ("header only", dos(["Kop", entry("Ook kop")])),
        ("only empty lines", dos(["", "", "", ""])),
        ("empty lines in runs", dos(["Kop", "", "", alfa, "", "", "", beta, description("bbs"), "", "", gamma, ""])),
        ("blank entry lines", dos(["Kop", "", "     ", description("telix"), "", alfa, ""])),
        ("descriptions 0 to 5", dos(["Kop", "", alfa, "", beta, description("1"), "", gamma, description("1"),
                                      description("2 bbs"), "", entry("Delta"), description("1"), description("2"),
                                      description("3"), "", entry("Eps"), *[description(str(k)) for k in range(5)],
                                      ""])),
        ("two descriptions at the end", dos(["Kop", "", alfa, "", beta, description("1"), description("2")])),
        ("two descriptions at the end, no line end",
         dos(["Kop", "", alfa, "", beta, description("1"), description("2")], final=False)),
        ("three descriptions at the end", dos(["Kop", "", alfa, "", beta, description("1"), description("2"),
                                                description("3")])),
        ("one description at the end, no line end", dos(["Kop", "", alfa, "", beta, description("1")], final=False)),
        ("entry line last, no line end", dos(["Kop", "", alfa, "", beta], final=False)),
        ("byte 26 inside blocks", dos(["Kop", "", alfa, "", beta, "\x1a" + description("1"), "", gamma, ""])),
        ("byte 26 after two descriptions", dos(["Kop", "", alfa, description("1"), description("2"), "\x1a", gamma])),
        ("byte 26 mid line", dos(["Kop", "", alfa[:20] + "\x1a" + alfa[20:], "", beta, ""])),
        ("long lines", dos(["K" * 300, "", alfa + "x" * 500, description("y" * 700), description("bbs " * 90), "",
                            "z" * 1000, description("1"), "", beta + " " * 400, "", gamma, ""])),
        ("control and high bytes", dos(["Kop", "", "Caf\x82\x00\tBBS" + alfa[11:], description("\x00\x81\xff\tbbs"),
                                        "", entry("\xdb\xdb\xdb", "+", "020  -1\x007"), "", gamma, ""])),
        ("lone carriage returns and line feeds",
         b"Kop\r\r" + alfa.encode() + b"\n" + description("lf").encode() + b"\r\r" + beta.encode() + b"\r\n\n\r"
         + gamma.encode() + b"\r\r"),
        ("excluded, off-line, name changes, hours",
         dos(["Kop", "", entry("De Kwartelslag BBS"), "", entry("Ander", " ", "099  -654321"), "",
              entry("Weg", "-", "OFFLINE"), description("telix"), "", entry("Nieuw", "!", "NAAM-MOD"), "",
              entry("Laat Offline", " ", "        OFFLINE"), "", entry("Nacht", " ", "050  -123456", "12", "23-07"),
              description("bbs"), "", entry("Kort", " ", "0513 -12345", "", "8"), "",
              pad("Telix", 28) + "voor de omschrijving", "", entry("Plaatselijk", " ", "050  -7654321", "1"), ""])),
    ]
    rng = random.Random(7)
    pieces = ["", "", "", alfa, beta, gamma, description("bbs"), description("Telix scripts"), "\x1a",
              entry("Uren", "*", "075  -171717", "T8", "18-24"), "x" * 260, " " * 40, "\t", entry("De Kwartelslag BBS"),
              entry("Weg", "-", "OFFLINE"), description("\xe1\x00")]
    for seed in range(4):
        lines = [rng.choice(pieces) for _ in range(200)]
        lists.append(("random mixture %d" % seed, dos(lines, final=rng.random() < 0.5)))
    return lists


def generated_list(folder, size, seed):
    path = os.path.join(folder, "gen-%s-%d.lst" % (size, seed))
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_list.py"), "--size", size, "--seed", str(seed),
                    "--out", path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


def many_entries(count):
    lines = ["Kop", ""]
    for k in range(count):
        lines += [entry("BBS %d" % k), ""]
    return dos(lines)


def entry_count(data):
    return data.count(b"\r\n\r\n") + data.count(b"\n\n") + 2


# ---------------------------------------------------------------- runs

def run_one(binary, work, list_bytes, option, keys, old_output):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    with open(os.path.join(work, "ZEB0101.LST"), "wb") as f:
        f.write(list_bytes)
    shutil.copy(os.path.join(EXAMPLES, "PTTBASIS.DAT"), work)
    # An old output, or a folder where it goes (which no output replaces).
    if old_output == "file":
        with open(os.path.join(work, "TELIX.FON"), "wb") as f:
            f.write(b"oud")
    elif old_output == "folder":
        os.makedirs(os.path.join(work, "TELIX.FON"))
        os.makedirs(os.path.join(work, "KWARTEL.TXT"))
    args = [binary] + ([option] if option else [])
    result = subprocess.run(args, cwd=work, input=keys.encode("latin-1"), capture_output=True, timeout=300)
    files = {}
    for name in sorted(os.listdir(work)):
        path = os.path.join(work, name)
        if os.path.isdir(path):
            files[name + "/"] = "\n".join(sorted(os.listdir(path))).encode()
            continue
        with open(path, "rb") as f:
            files[name] = f.read()
    return {"exit code": result.returncode, "screen": result.stdout, "stderr": result.stderr, "files": files}


def describe_difference(a, b):
    for key in ("exit code", "screen", "stderr"):
        if a[key] != b[key]:
            return "%s differs:\n--- reference\n%r\n--- candidate\n%r" % (key, a[key], b[key])
    names = set(a["files"]) | set(b["files"])
    for name in sorted(names):
        x, y = a["files"].get(name), b["files"].get(name)
        if x != y:
            if x is None or y is None:
                return "file %s only in the %s" % (name, "candidate" if x is None else "reference")
            at = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
            return "file %s differs at byte %d (sizes %d and %d)" % (name, at, len(x), len(y))
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reference", required=True, help="the kwartel to compare against")
    parser.add_argument("--candidate", required=True, help="the kwartel that must behave the same")
    parser.add_argument("--quick", action="store_true", help="a few lists and settings only")
    args = parser.parse_args()
    reference, candidate = os.path.abspath(args.reference), os.path.abspath(args.candidate)

    scratch = tempfile.mkdtemp(prefix="kwartel-compare-")
    try:
        with open(os.path.join(EXAMPLES, "ZEB0101.LST"), "rb") as f:
            lists = [("bundled example", f.read())]
        sizes = [("20K", 1)] if args.quick else [("20K", 1), ("200K", 2), ("1M", 3)]
        for size, seed in sizes:
            lists.append(("generated %s seed %d" % (size, seed), generated_list(scratch, size, seed)))
        hostile = hostile_lists()
        lists += hostile[:6] if args.quick else hostile
        if not args.quick:
            lists.append(("65537 entries", many_entries(65537)))

        runs = []  # (what, list, option, keys, what stands where the output goes)
        for list_name, data in lists:
            matrix = settings_matrix(args.quick)
            if len(data) > 2_000_000:
                matrix = matrix[:1] + [m for m in matrix if m[1] in ("EXPORT", "CSV")][:2] + \
                    [m for m in matrix if m[0] == "syncterm defaults"]
            for setting, option, keys_of in matrix:
                old = "file" if setting.startswith("telix old") else None
                runs.append(("%s, %s" % (list_name, setting), data, option, keys_of(entry_count(data)), old))
        # The other options, and outputs that cannot be replaced, on the example.
        with open(os.path.join(EXAMPLES, "ZEB0101.LST"), "rb") as f:
            example = f.read()
        for option, keys in (("HELP", "x"), ("EDIT", "V3\n555\nxxxxx"), ("EDIT", "\x1b"), ("NONSENSE", "x")):
            runs.append(("option " + option, example, option, keys, None))
        runs.append(("a folder where the directory goes", example, None, dialogue(), "folder"))
        runs.append(("a folder where the report goes", example, "EXPORT", dialogue(telix=False), "folder"))

        outcomes = {}  # what the runs ended with, so that a key script that misses shows
        for compared, (what, data, option, keys, old) in enumerate(runs):
            a = run_one(reference, os.path.join(scratch, "ref"), data, option, keys, old)
            b = run_one(candidate, os.path.join(scratch, "new"), data, option, keys, old)
            screen = a["screen"].decode("utf-8", "replace")
            end = "summary" if "gekonverteerd" in screen else "exit %d" % a["exit code"]
            outcomes[end] = outcomes.get(end, 0) + 1
            difference = describe_difference(a, b)
            if difference:
                print("DIFFERENT: %s (%d runs matched before)\n%s" % (what, compared, difference))
                return 1
        compared = len(runs)
        print("compare_runs: %d runs compared, all byte for byte the same (%d lists)" % (compared, len(lists)))
        print("compare_runs: the runs ended in " + ", ".join("%s: %d" % kv for kv in sorted(outcomes.items())))
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
