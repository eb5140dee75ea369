#!/usr/bin/env python3
"""Writes data/full-system-<bus>.qrv: the full sample system (its loop
modules, data assemblies and monitor list, from data/full-system.qrv) with
each of the four fieldbus modules c5793-dn, -ei, -pb and -co in slot 9
instead of the gateway. The bus module's stored values are its driver's
defaults, but for a few set here; a value the driver computes (an #IF(
chain) is not stored.

The data assemblies are laid out for the device description files: the
read area holds two parameter words, a bit-populated word, six free words and
a last parameter word (10 words), the write area a parameter word, three
free words and a parameter word (5 words).

Run after tools/make_sample_drivers.py; commit the script and the files
together."""
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

BUSES = {
    "dn": ("c5793-dn", "Line DeviceNet", {}),
    "ei": ("c5793-ei", "Line EtherNet/IP", {}),
    "pb": ("c5793-pb", "Line Profibus", {4: "7"}),
    "co": ("c5793-co", "Line CANopen", {6: "12"}),   # node address 12
}

# Moves of data-assembly words: (element, old word, new word).
MOVES = [("ReadWord", 4, 10), ("WriteWord", 2, 5)]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def bus_element(module_id, name, changes, first_position):
    path = os.path.join(DATA, "Drivers", module_id, "En", "%s_drv_En.xml" % module_id)
    out = ['<BCM-Module Name="%s" ModName="%s">' % (module_id, escape(name))]
    position = first_position
    for record in ET.parse(path).getroot():
        fields = {c.tag: (c.text or "") for c in record}
        number = int(fields["Record_Number"])
        value = changes.get(number, fields["Default_Value"])
        if value.upper().startswith("#IF("):
            continue
        out.append('<Parameter Name="8-%d"><Record_Number>%d</Record_Number><Text>%s</Text></Parameter>'
                   % (position, number, escape(value)))
        position += 1
    out.append("</BCM-Module>")
    return "".join(out)


def move_word(text, element, old, new):
    pattern = r'<%s Name="%d"><Key>(.*?)_ChangedWord%03d</Key>' % (element, old, old - 1)
    replaced, count = re.subn(pattern, lambda m: '<%s Name="%d"><Key>%s_ChangedWord%03d</Key>'
                              % (element, new, m.group(1), new - 1), text)
    if count != 1:
        raise SystemExit("full-system.qrv: no %s %d to move" % (element, old))
    return replaced


def main():
    with open(os.path.join(DATA, "full-system.qrv"), encoding="utf-8", newline="") as f:
        source = f.read()
    bcm = re.search(r'<BCM-Module Name="([^"]+)".*?</BCM-Module>', source, re.S)
    first = int(re.search(r'<Parameter Name="8-(\d+)">', bcm.group(0)).group(1))
    gateway = bcm.group(1)
    for bus, (module_id, name, changes) in BUSES.items():
        text = source[:bcm.start()] + bus_element(module_id, name, changes, first) + source[bcm.end():]
        text = text.replace('Name="%s" ModName="DAssemblies"' % gateway, 'Name="%s" ModName="DAssemblies"' % module_id)
        text = text.replace('Name="%s" ModName="MonParameters"' % gateway, 'Name="%s" ModName="MonParameters"' % module_id)
        for element, old, new in MOVES:
            text = move_word(text, element, old, new)
        with open(os.path.join(DATA, "full-system-%s.qrv" % bus), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
