#!/usr/bin/env python3
"""Writes a BBS list in the list's fixed-column layout, of any size, the same
bytes for the same seed; and a small PTTBASIS.DAT to go with it.

    gen_list.py --size 100M --seed 1 --out ZEB0101.LST [--basis PTTBASIS.DAT]
    gen_list.py --kind abn --size 100M --out ABN0101.LST
    gen_list.py --kind nodelist --size 100M --out NODELIST.005
    gen_list.py --size 300M --distinct-names --out ZEB0101.LST

With --distinct-names no two entries have the same name (a running number
ends each), for what grows with the number of different names.

The layout (columns from 1): name 1-27, status 31, area code 32-36, a dash in
37, local number 38-45, speed flags 48-53 (one column per flag: 1 2 9 4 T 8),
on-line hours "HH-HH" in 61-65 for some entries, then 0 to 3 description lines
with their text from column 29, then an empty line. Lines end in CR LF. A few
header lines and an empty line come first; they are never parsed.

With --kind abn it writes the ABN list instead: a header box, the column
line between two rules of "=", the first entry right after the second rule;
the name 1-27, system type 29, status 31, number 32-45, twelve speed columns
48-59 (2 9 4 T 8 + H Z R I 3 6, "." for none), on-line hours "HH-HH" and a
day mask in 61-73 for some entries; a " Mail:" line with a FidoNet address
now and then, 0 to 4 description lines (a telnet:// address in some), blocks
separated by one or more empty lines, no empty line after the last block.

With --kind nodelist it writes a FidoNet nodelist (CR LF): comment lines,
then Zone 2 and Region 28, the Dutch region, with its hosts, hubs and nodes
(Pvt, Hold and Down among them, -Unpublished- and foreign numbers, CM or a
Txy flag, ITN/INA telnet flags), and now and then another region or zone
whose systems are no entries; every entry of it is a line of Region 28.

It prints the number of entries written, so a run's total can be checked.
"""

import argparse
import random
import struct
import sys

FLAGS = "1294T8"
STATUS = [" "] * 12 + ["+", "*", "-", "!"]
WORDS = ("Bestanden berichten FidoNet echomail spelletjes DOORS shareware Telix "
         "scripts programmeren regio nieuws modems knooppunt databank hobby radio "
         "computer club gratis Amiga Atari PC muziek foto's snel groot klein open "
         "dag nacht leden upload download CD-ROM").split()
NAME_WORDS = ("Grachtengordel Zaanse Molen Maasstad Hofstad Domstad Martini Toren "
              "Purmerend Hoogezand Express Noorder Zuider Polder Dijk Haven Brug "
              "Kasteel Duin Tulp Windmolen Sluis Kanaal Veen Heide").split()
# Area codes the generator uses; the first few are in the base-area table
# below, so base-area lookups and local-call shortening get exercised.
AREA_CODES = ["020", "075", "0299", "010", "070", "050", "0598", "030", "040",
              "043", "053", "058", "0113", "0161", "0222", "0320", "0418", "0546"]


def parse_size(text):
    text = text.strip().upper()
    factor = 1
    for suffix, f in (("K", 1 << 10), ("M", 1 << 20), ("G", 1 << 30)):
        if text.endswith(suffix):
            factor, text = f, text[:-1]
            break
    return int(float(text) * factor)


def name_status_number(rng, number=None):
    """The name (27 columns), the status and the number field (15 columns)
    of an entry line, the same for the ZEB and the ABN list."""
    name = " ".join(rng.choice(NAME_WORDS) for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.5:
        name += " BBS"
    if number is not None:
        suffix = " %d" % number
        name = name[:27 - len(suffix)] + suffix
    name = name[:27].ljust(27)
    status = rng.choice(STATUS)
    roll = rng.random()
    if roll < 0.01:
        number = "OFFLINE".ljust(15)
    elif roll < 0.02:
        number = "NAAM-MOD".ljust(15)
    else:
        area = rng.choice(AREA_CODES)
        local = str(rng.randint(10 ** (9 - len(area) - 1), 10 ** (9 - len(area)) - 1))
        number = area.ljust(5) + "-" + local.ljust(8) + " "
    return name, status, number


def entry_line(rng, number=None):
    name, status, number = name_status_number(rng, number)
    top = rng.randint(0, 5)
    flags = "".join(FLAGS[i] if i <= top and (i == top or rng.random() < 0.8) else " " for i in range(6))
    line = name + "   " + status + number + " " + flags
    if rng.random() < 0.2:
        start = rng.randint(0, 23)
        line = line.ljust(60) + "%02d-%02d" % (start, (start + rng.randint(1, 12)) % 24)
    return line.rstrip(" ")


def description_line(rng):
    words = []
    length = 0
    limit = rng.randint(10, 50)
    while True:
        w = rng.choice(WORDS)
        if length + len(w) + (1 if words else 0) > limit:
            break
        words.append(w)
        length += len(w) + (1 if len(words) > 1 else 0)
    text = " ".join(words) or "BBS"
    if rng.random() < 0.1:
        text = text[:48] + " \x82"  # an accented letter of code page 437
    return " " * 28 + text


def write_list(path, size, seed, distinct_names=False):
    rng = random.Random(seed)
    header = [
        "ZEB-lijst van Nederlandse BBS-en (gegenereerd voor metingen)",
        "Naam                          Nummer         Snelheid     Uren",
    ]
    out = bytearray()
    for h in header:
        out += h.encode("latin-1") + b"\r\n"
    out += b"\r\n"
    entries = 0
    chunk = []
    written = len(out)
    with open(path, "wb") as f:
        f.write(out)
        while written < size:
            lines = [entry_line(rng, entries if distinct_names else None)]
            for _ in range(rng.choices((0, 1, 2, 3), weights=(10, 35, 50, 5))[0]):
                lines.append(description_line(rng))
            block = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
            chunk.append(block)
            written += len(block)
            entries += 1
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk.clear()
        f.write(b"".join(chunk))
    return entries, written


ABN_SPEEDS = "294T8+HZRI36"
ABN_TYPES = "ARVBWE "
ABN_DAYS = ["ZMDWDVZ", ".MDWDV.", "Z.....Z", "ZMDWDVZ"]


def abn_entry_line(rng):
    name, status, number = name_status_number(rng)
    top = rng.randint(0, 5)
    speeds = "".join(ABN_SPEEDS[i] if (i <= top and (i == top or rng.random() < 0.8)) or (i > 5 and rng.random() < 0.1)
                     else "." for i in range(12))
    line = name + " " + rng.choice(ABN_TYPES) + " " + status + number[:14] + "  " + speeds
    if rng.random() < 0.2:
        start = rng.randint(0, 23)
        line += " %02d-%02d %s" % (start, (start + rng.randint(1, 12)) % 24, rng.choice(ABN_DAYS))
    return line


def write_abn_list(path, size, seed):
    rng = random.Random(seed)
    rule = "=" * 79
    header = ["\xc9" + "\xcd" * 77 + "\xbb",
              "\xba" + " De Algemene BBSlijst Nederland (gegenereerd voor metingen)".ljust(77) + "\xba",
              "\xc8" + "\xcd" * 77 + "\xbc",
              rule, "BBS-NAAM                   S TELEFOONNUMMER  BAUDRATES    ON-LINE", rule]
    out = "\r\n".join(header).encode("latin-1")
    entries = 0
    written = len(out)
    chunk = []
    with open(path, "wb") as f:
        f.write(out)
        while written < size:
            lines = [abn_entry_line(rng)]
            if rng.random() < 0.1:
                lines.append((" Mail: 2:%d/%d" % (rng.randint(280, 285), rng.randint(1, 999))).ljust(28) + "FidoNet")
            for _ in range(rng.choices((0, 1, 2, 3, 4), weights=(10, 35, 40, 10, 5))[0]):
                line = description_line(rng)
                if rng.random() < 0.05:
                    line = line[:60] + " telnet://bbs%d.example.nl%s" % (rng.randint(1, 999),
                                                                        rng.choice(["", ":2323"]))
                lines.append(line)
            # The first entry comes right after the rule; the others after
            # one empty line, now and then more.
            separator = "\r\n" if entries == 0 else "\r\n\r\n" + ("\r\n" if rng.random() < 0.05 else "")
            block = (separator + "\r\n".join(lines)).encode("latin-1")
            chunk.append(block)
            written += len(block)
            entries += 1
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk.clear()
        f.write(b"".join(chunk))
    return entries, written


def nodelist_system(rng, keyword, number):
    name = "_".join(rng.choice(NAME_WORDS) for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.02:
        name = "bbs%d.example.nl" % number
    place = rng.choice(NAME_WORDS)
    sysop = rng.choice(NAME_WORDS) + "_" + rng.choice(NAME_WORDS)
    roll = rng.random()
    if keyword == "Pvt" or roll < 0.02:
        phone = "-Unpublished-"
    elif roll < 0.05:
        phone = "%d-%d-%d" % (rng.choice((32, 49, 44)), rng.randint(2, 99), rng.randint(100000, 9999999))
    else:
        area = rng.choice(AREA_CODES)[1:]
        phone = "31-%s-%d" % (area, rng.randint(10 ** (8 - len(area)), 10 ** (9 - len(area)) - 1))
    baud = rng.choice(("2400", "9600", "9600", "33600"))
    flags = []
    if rng.random() < 0.85:
        flags.append("CM")
    elif rng.random() < 0.5:
        flags.append("T%s%s" % (rng.choice("ABCDEFGHIJKLMNOPQRSTUVWX"), rng.choice("abcdefghijklmnopqrstuvwx")))
    flags += rng.sample(["XA", "V32", "V32B", "V34", "V42B", "HST", "ZYX", "MNP"], rng.randint(1, 4))
    if rng.random() < 0.1:
        flags.append(rng.choice(["ITN", "ITN:2323", "ITN:bbs%d.example.nl" % number]))
        flags.append("INA:bbs%d.example.nl" % number)
    return "%s,%d,%s,%s,%s,%s,%s,%s" % (keyword, number, name, place, sysop, phone, baud, ",".join(flags))


def write_nodelist(path, size, seed):
    rng = random.Random(seed)
    lines = [";A FidoNet Nodelist for Friday, January 5, 2001 -- Day number 005 : 00000",
             ";A", ";S Generated for measurements", ";",
             "Zone,2,Europe,Brussels,Zone_Coordinator,32-2-5550100,9600,CM,XA,V32B",
             "Region,28,Nederland,Amsterdam,Regio_Coordinator,31-20-6230001,9600,CM,XA,V32B"]
    out = ("\r\n".join(lines) + "\r\n").encode("ascii")
    entries = 1
    written = len(out)
    net = 280
    chunk = []
    with open(path, "wb") as f:
        f.write(out)
        while written < size:
            lines = []
            # Now and then a region of another country, or another zone,
            # whose systems are no entries; then Region 28 again.
            if rng.random() < 0.02:
                other = rng.choice(("Region,27,Belgie", "Region,29,Elders", "Zone,1,North_America"))
                lines.append(other + ",Somewhere,Coordinator,32-2-5550101,9600,CM")
                lines += [nodelist_system(rng, "", n) for n in range(1, rng.randint(10, 60))]
                if other.startswith("Zone"):
                    lines.append("Zone,2,Europe,Brussels,Zone_Coordinator,32-2-5550100,9600,CM")
                lines.append("Region,28,Nederland,Amsterdam,Regio_Coordinator,31-20-6230001,9600,CM")
                entries += 1
            net += 1
            lines.append(nodelist_system(rng, "Host", net))
            entries += 1
            for node in range(1, rng.randint(20, 120)):
                keyword = rng.choices(("", "Hub", "Pvt", "Hold", "Down"), weights=(90, 3, 3, 2, 2))[0]
                lines.append(nodelist_system(rng, keyword, node))
                entries += 1
            block = ("\r\n".join(lines) + "\r\n").encode("ascii")
            chunk.append(block)
            written += len(block)
            if len(chunk) >= 256:
                f.write(b"".join(chunk))
                chunk.clear()
        f.write(b"".join(chunk))
    return entries, written


def write_basis(path):
    # Rows: base-area number, then up to 16 area codes, normalised (leading 0
    # dropped, the last of more than two digits replaced by 0).
    rows = [
        [20, 20, 2990, 750, 2220],
        [10, 10, 1800, 1860],
        [70, 70, 790, 1740],
        [50, 50, 5980, 5940, 5120],
        [30, 30, 3430, 3460],
        [40, 40, 4900, 4970],
    ]
    with open(path, "wb") as f:
        for row in rows:
            row = (row + [0] * 17)[:17]
            f.write(struct.pack("<17h", *row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", default="1M", help="size in bytes, or with K, M or G")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True, help="the list file to write")
    parser.add_argument("--basis", help="also write this PTTBASIS.DAT")
    parser.add_argument("--distinct-names", action="store_true", help="every entry a name of its own")
    parser.add_argument("--kind", choices=("zeb", "abn", "nodelist"), default="zeb", help="the kind of list")
    args = parser.parse_args()
    if args.kind == "abn":
        entries, written = write_abn_list(args.out, parse_size(args.size), args.seed)
    elif args.kind == "nodelist":
        entries, written = write_nodelist(args.out, parse_size(args.size), args.seed)
    else:
        entries, written = write_list(args.out, parse_size(args.size), args.seed, args.distinct_names)
    if args.basis:
        write_basis(args.basis)
    print(entries)
    print("wrote %s: %d entries, %d bytes" % (args.out, entries, written), file=sys.stderr)


if __name__ == "__main__":
    main()
