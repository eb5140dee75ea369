#!/usr/bin/env python3
"""Checks device description files (GSD, DeviceNet and EtherNet/IP EDS,
CANopen EDS) against the rules a fieldbus tool reads them by.

    check_device_file.py [--vendor] FILE[=READ,WRITE] ...

READ and WRITE are the data-assembly lengths in words the file was made for;
with them the GSD modules' sizes and the EDS byte sizes are checked too.
With --vendor the files must state the PLC product's vendor: the vendor
code and name of an EDS, the vendor name of a GSD, the vendor name and
number of a CANopen EDS are not empty.
Prints one line per fault and exits 1 when there is any, 0 otherwise.

Every file: CR LF line ends only, 8-bit Latin-1 text without control
characters, a last line that ends.
DeviceNet and EtherNet/IP EDS: bracketed sections; every entry ends with ";"
before the next entry or section; quotes balanced in each entry; the sizes.
GSD: Module and EndModule in pairs, each module's number line, the length
bytes adding up to the sizes.
CANopen EDS: read by configparser in strict mode (no section or key twice);
each object list's SupportedObjects equal to its entries, numbered 1 to n;
each listed index with its section; SubNumber equal to the sub-sections;
NrOfRXPDO and NrOfTXPDO equal to the PDO objects; the PDO counts.
"""
import configparser
import re
import sys


def text_faults(raw):
    faults = []
    if raw and not raw.endswith(b"\r\n"):
        faults.append("the last line does not end with CR LF")
    if re.search(rb"(?<!\r)\n", raw):
        faults.append("a line ends with LF alone")
    if re.search(rb"\r(?!\n)", raw):
        faults.append("a CR stands without LF")
    for i, b in enumerate(raw):
        if (b < 0x20 and b not in (0x0D, 0x0A, 0x09)) or 0x7F <= b <= 0x9F:
            faults.append("a control character 0x%02X at byte %d (not 8-bit Latin-1 text)" % (b, i))
            break
    # Latin-1 text with letters beyond ASCII is hardly ever valid UTF-8.
    if re.search(rb"[\x80-\xff]", raw):
        try:
            raw.decode("utf-8")
            faults.append("UTF-8 text, not 8-bit Latin-1")
        except UnicodeDecodeError:
            pass
    return faults


def strip_comment(line):
    """The line without its "$" comment; a "$" inside quotes is text."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == "$" and not quoted:
            return line[:i]
    return line


def eds_faults(lines, sizes):
    faults = []
    entry, start = None, 0
    sections = []
    for n, line in enumerate(lines, 1):
        code = strip_comment(line).strip()
        if not code:
            continue
        if entry is None and code.startswith("[") and code.endswith("]"):
            sections.append(code[1:-1])
            continue
        starts = re.match(r"[A-Za-z_][\w]*\s*=", code)
        if entry is not None and starts:
            faults.append("line %d: the entry of line %d does not end with ';'" % (n, start))
            entry = None
        if entry is None:
            if "=" not in code:
                faults.append("line %d: neither a section nor an entry: %r" % (n, line))
                continue
            entry, start = "", n
        elif code.startswith("[") and code.endswith("]"):
            faults.append("line %d: the entry of line %d does not end with ';'" % (n, start))
            entry = None
            sections.append(code[1:-1])
            continue
        entry += code
        if code.endswith(";"):
            if entry.count('"') % 2:
                faults.append("line %d: the entry of line %d has unbalanced quotes" % (n, start))
            entry = None
    if entry is not None:
        faults.append("the entry of line %d does not end with ';'" % start)
    if not sections:
        faults.append("no section")
    if sizes:
        text = "\n".join(strip_comment(l) for l in lines)
        read, write = 2 * sizes[0], 2 * sizes[1]
        if "[IO_Info]" in text:
            for name, size in (("Input1", read), ("Output1", write)):
                m = re.search(r"%s\s*=\s*(\d+),\s*8,\s*0x0001,\s*\"I/O Data\",\s*(\d+)," % name, text)
                if not m or int(m.group(1)) != size or int(m.group(2)) != size:
                    faults.append("%s does not state %d bytes" % (name, size))
        else:
            for name, size in (("Param1", read), ("Param2", write)):
                m = re.search(r"%s\s*=.*?\"(?:Output|Input) Size\",\s*\"\",\s*\"\",\s*(\d+),(\d+),(\d+)," % name,
                              text, re.S)
                if not m or {int(v) for v in m.groups()} != {size}:
                    faults.append("%s does not state %d bytes" % (name, size))
    return faults


def gsd_faults(lines, sizes):
    faults = []
    totals = {"0x40": 0, "0x80": 0}
    number = 0
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("EndModule"):
            faults.append("line %d: EndModule without Module" % (i + 1))
        m = re.match(r'Module = "(Read|Write) Parameters (\d+)" (0x40|0x80), 0x([0-9A-F]+)$', line)
        if line.startswith("Module") and not m:
            faults.append("line %d: a module line out of form: %r" % (i + 1, line))
        if m:
            number += 1
            if int(m.group(2)) != number:
                faults.append("line %d: module %s where %d is next" % (i + 1, m.group(2), number))
            if (m.group(1) == "Read") != (m.group(3) == "0x40"):
                faults.append("line %d: the identifier does not match the direction" % (i + 1))
            length = int(m.group(4), 16) + 1
            if not 2 <= length <= 64 or length % 2:
                faults.append("line %d: a module of %d bytes" % (i + 1, length))
            totals[m.group(3)] += length
            if lines[i + 1:i + 2] != [m.group(2)]:
                faults.append("line %d: the module's number does not follow" % (i + 2))
            if lines[i + 2:i + 3] != ["EndModule"]:
                faults.append("line %d: Module without EndModule" % (i + 1))
            i += 3
            continue
        i += 1
    if sizes:
        if totals["0x40"] != 2 * sizes[0]:
            faults.append("the input modules hold %d bytes, not %d" % (totals["0x40"], 2 * sizes[0]))
        if totals["0x80"] != 2 * sizes[1]:
            faults.append("the output modules hold %d bytes, not %d" % (totals["0x80"], 2 * sizes[1]))
    return faults


def canopen_faults(text, sizes):
    faults = []
    parser = configparser.ConfigParser(strict=True, interpolation=None, delimiters=("=",))
    parser.optionxform = str
    try:
        parser.read_string(text)
    except configparser.Error as e:
        return ["configparser: %s" % str(e).splitlines()[0]]
    sections = {s.upper(): s for s in parser.sections()}
    for lst in ("MandatoryObjects", "OptionalObjects", "ManufacturerObjects"):
        if lst not in parser:
            faults.append("no [%s]" % lst)
            continue
        entries = {k: v for k, v in parser[lst].items() if k != "SupportedObjects"}
        count = int(parser[lst].get("SupportedObjects", "-1"))
        if count != len(entries):
            faults.append("[%s] SupportedObjects=%d with %d entries" % (lst, count, len(entries)))
        if sorted(entries, key=lambda k: int(k) if k.isdigit() else -1) != [str(n) for n in range(1, len(entries) + 1)]:
            faults.append("[%s] entries not numbered 1 to %d" % (lst, len(entries)))
        seen = set()
        for k, v in entries.items():
            m = re.fullmatch(r"0x([0-9A-F]{4})", v)
            if not m:
                faults.append("[%s] %s=%s is no four-digit index" % (lst, k, v))
                continue
            if v in seen:
                faults.append("[%s] %s listed twice" % (lst, v))
            seen.add(v)
            if m.group(1) not in sections:
                faults.append("[%s] %s has no section" % (lst, v))
    for name in parser.sections():
        if "SubNumber" not in parser[name]:
            continue
        subs = [s for s in parser.sections() if re.fullmatch(re.escape(name) + r"sub\d+", s, re.I)]
        if int(parser[name]["SubNumber"]) != len(subs):
            faults.append("[%s] SubNumber=%s with %d sub-sections" % (name, parser[name]["SubNumber"], len(subs)))
    rx = len([s for s in parser.sections() if re.fullmatch(r"14[0-9A-F]{2}", s)])
    tx = len([s for s in parser.sections() if re.fullmatch(r"18[0-9A-F]{2}", s)])
    info = parser["DeviceInfo"] if "DeviceInfo" in parser else {}
    if str(rx) != info.get("NrOfRXPDO") or str(tx) != info.get("NrOfTXPDO"):
        faults.append("NrOfRXPDO/NrOfTXPDO do not count the PDO objects (%d, %d)" % (rx, tx))
    if sizes and (rx, tx) != ((sizes[0] + 3) // 4, (sizes[1] + 3) // 4):
        faults.append("%d receive and %d transmit PDOs for %d and %d words" % (rx, tx, sizes[0], sizes[1]))
    return faults


# The vendor fields of each kind of file, as (name, pattern of a filled one).
VENDOR_FIELDS = {
    "gsd": [("Vendor_Name", r'^Vendor_Name\s*=\s*"[^"\s][^"]*"')],
    "eds": [("VendCode", r"^\s*VendCode\s*=\s*[^;\s]+\s*;"),
            ("VendName", r'^\s*VendName\s*=\s*"[^"\s][^"]*"\s*;')],
    "canopen": [("VendorName", r"^VendorName=\S"), ("VendorNumber", r"^VendorNumber=\S")],
}


def vendor_faults(kind, text):
    return ["the vendor field %s is empty or missing" % name
            for name, pattern in VENDOR_FIELDS[kind] if not re.search(pattern, text, re.M)]


def check(path, sizes, vendor=False):
    with open(path, "rb") as f:
        raw = f.read()
    faults = text_faults(raw)
    text = raw.decode("latin-1")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    if text.startswith("#Profibus_DP"):
        kind = "gsd"
        faults += gsd_faults(lines, sizes)
    elif text.startswith("[FileInfo]"):
        kind = "canopen"
        faults += canopen_faults(text.replace("\r\n", "\n"), sizes)
    elif text.startswith("$"):
        kind = "eds"
        faults += eds_faults(lines, sizes)
    else:
        return faults + ["not a device description file this tool knows"]
    if vendor:
        faults += vendor_faults(kind, text.replace("\r\n", "\n"))
    return faults


def main(argv):
    vendor = "--vendor" in argv
    argv = [a for a in argv if a != "--vendor"]
    if not argv:
        print("usage: check_device_file.py [--vendor] FILE[=READ,WRITE] ...", file=sys.stderr)
        return 2
    bad = 0
    for arg in argv:
        path, _, spec = arg.partition("=")
        sizes = tuple(int(v) for v in spec.split(",")) if spec else None
        for fault in check(path, sizes, vendor):
            print("%s: %s" % (path, fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
