#!/usr/bin/env python3
"""Writes the sample configurations of data/ that are made from others or
from the drivers, and names the data-assembly entries of every sample.

- data/full-system-<bus>.qrv: the full sample system (its loop modules, data
  assemblies and monitor list, from data/full-system.qrv) with one of the
  5793 interfaces c5793-dn, -ei, -pb, -co, -mb and -mt in slot 9 instead of
  the gateway. The bus module's stored values are its driver's defaults, but
  for a few set here; a value the driver computes (an #IF( chain) is not
  stored. The data assemblies are laid out for the device description
  files: the read area holds two parameter words, a bit-populated word, six
  free words and a last parameter word (10 words), the write area a
  parameter word, three free words and a parameter word (5 words).
- data/every-module.qrv: every loop module type in slots 1 to 5 and the
  Profibus gateway in slot 9, with data assemblies and a monitor list over
  all of them. Its stored values are the drivers' defaults, but for a few
  set here; a number with decimal places is not stored, so the file opens
  alike with a decimal point and with a decimal comma.
- The data-assembly entries of every sample (data/full-system.qrv and
  data/full-system-eu.qrv included, whose other contents are kept as they
  are): each text is made from its key as the program makes it when a
  parameter is dropped: screen text "<" module name "," class "-"
  instance + 1 ">", e.g. "Range High<Furnace Zone 1,Input-1>".

Run after tools/make_sample_drivers.py; commit the script and the files
together."""
import os
import re
import sys
import xml.etree.ElementTree as ET

from make_sample_drivers import SENSOR_MAX, SENSOR_MIN

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

BUSES = {
    "dn": ("c5793-dn", "Line DeviceNet", {}),
    "ei": ("c5793-ei", "Line EtherNet/IP", {}),
    "pb": ("c5793-pb", "Line Profibus", {4: "7"}),
    "co": ("c5793-co", "Line CANopen", {6: "12"}),   # node address 12
    "mb": ("c5793-mb", "Line Modbus", {4: "12", 5: "57600"}),
    "mt": ("c5793-mt", "Line Modbus TCP", {4: "10.0", 5: "0.77"}),
}

# Moves of data-assembly words: (element, old word, new word).
MOVES = [("ReadWord", 4, 10), ("WriteWord", 2, 5)]

# The class names of data/core/<En|Eu>/Class_Lookup.xml, by class number.
LOOP_CLASS_NAMES = {}


def sensor(loop, name):
    """The stored values of a loop whose sensor is not the driver's default
    one: the sensor, its range and the process-high alarm setpoint at the
    range's top, each as a user who picked the sensor would store them."""
    return {(0, loop, 0): name, (0, loop, 2): SENSOR_MAX[name], (0, loop, 3): SENSOR_MIN[name],
            (4, 2 * loop, 1): SENSOR_MAX[name]}


# data/every-module.qrv: slot -> (module id, display name, stored values
# changed from the defaults as {(class, instance, parameter): value}).
EVERY_MODULE = {
    1: ("TCMSGL100000", "Dryer", {**sensor(0, "Type J"), (2, 0, 1): "120"}),
    2: ("TCMPRO100011", "Preheat Zone", {**sensor(0, "Pt100"), (2, 0, 1): "250"}),
    3: ("TCMTRI300000", "Quench Tank", {(2, 1, 1): "60", (2, 2, 1): "80"}),
    # A Fahrenheit loop stores its range in Fahrenheit (Type K: 2498 to -328),
    # and its process-high alarm setpoint at the range's top.
    4: ("TCMUNT100001", "Tempering Oven", {(0, 0, 6): "Degrees Fahrenheit", (0, 0, 2): "2498", (0, 0, 3): "-328",
                                           (2, 0, 1): "400", (4, 0, 1): "2498"}),
    5: ("TCMWQD400000", "Tunnel Kiln", {(2, 0, 1): "900", (2, 1, 1): "950", (2, 2, 1): "1000",
                                        (2, 3, 1): "850", (2, 0, 12): "Setpoint 2"}),
    # The assembly sizes: the lengths of the data assemblies below.
    9: ("GWPROFIB", "Line Profibus Gateway", {(0, 0, 0): "6", (0, 0, 3): "Little-endian (low byte first)",
                                              (0, 0, 4): "2", (1, 0, 0): "7", (1, 0, 1): "3"}),
}
# Its data assemblies: word number -> (slot, class, instance, parameter) of
# a word parameter, or a list of them for a bit-populated word (bit 0 on).
EVERY_MODULE_READ = {
    1: (5, 2, 0, 1), 2: (5, 2, 3, 1), 3: [(5, 2, 1, 8), (4, 2, 0, 8), (3, 2, 2, 8)], 4: (4, 0, 0, 2),
    5: (2, 6, 0, 1), 6: (3, 2, 2, 1), 7: (1, 2, 0, 1),
}
EVERY_MODULE_WRITE = {1: (5, 2, 2, 1), 2: (4, 2, 0, 1), 3: (3, 2, 1, 1)}
EVERY_MODULE_MONITOR = [(5, 2, 0, 1), (4, 0, 0, 2), (3, 2, 1, 1)]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def unescape(text):
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")


def driver_records(module_id, variant="En"):
    """The records of a module's driver, as dicts of field -> text, with the
    screen text of the parameter-list file as "Text"."""
    folder = os.path.join(DATA, "Drivers", module_id, variant)
    texts = {}
    for record in ET.parse(os.path.join(folder, "%s_pl_%s.xml" % (module_id, variant))).getroot():
        fields = {c.tag: (c.text or "") for c in record}
        texts[fields["CM_Record_Number"]] = fields["Param_Screen_Text"]
    records = []
    for record in ET.parse(os.path.join(folder, "%s_drv_%s.xml" % (module_id, variant))).getroot():
        fields = {c.tag: (c.text or "") for c in record}
        fields["Text"] = texts[fields["Record_Number"]]
        records.append(fields)
    return records


def class_names():
    if not LOOP_CLASS_NAMES:
        root = ET.parse(os.path.join(DATA, "core", "En", "Class_Lookup.xml")).getroot()
        for record in root:
            fields = {c.tag: (c.text or "") for c in record}
            if fields["Module_Type"] == "LCM":
                LOOP_CLASS_NAMES[int(fields["Class_Number"])] = fields["Class_Name"]
    return LOOP_CLASS_NAMES


def address_of(fields):
    return int(fields["Class"]), int(fields["Instance"]), int(fields["Parameter_Address"])


def is_saved(fields):
    """What the program saves of a module: every record that is not
    read-only, and the identity records."""
    cls, inst, addr = address_of(fields)
    return fields["Attribute"] != "RO" or (cls == 15 and inst == 0 and 1 <= addr <= 9)


def module_element(tag, slot, module_id, name, changes, first_position):
    """A slot element holding the module's saved records: the driver's
    default, or the value `changes` gives for its address; a computed
    default (an expression) and a number with decimal places are left out."""
    out = ['<%s Name="%s" ModName="%s">' % (tag, module_id, escape(name))]
    position = first_position
    for fields in driver_records(module_id):
        number = int(fields["Record_Number"])
        value = changes.get(address_of(fields), changes.get(number, fields["Default_Value"]))
        if not is_saved(fields) or value.startswith("#"):
            continue
        if fields["Control_Type"] == "TEXT" and fields["Decimal_Points"] != "0" and value == fields["Default_Value"]:
            continue
        out.append('<Parameter Name="%d-%d"><Record_Number>%d</Record_Number><Text>%s</Text></Parameter>'
                   % (slot - 1, position + number - 1, number, escape(value)))
    out.append("</%s>" % tag)
    return "".join(out)


def bus_element(module_id, name, changes, first_position):
    """The bus module's element of a full-system variant; `changes` by record
    number."""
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


# ---------------------------------------------------------------- entry texts

def slot_names(text):
    """The display names of slots 1 to 9 of a configuration file's text."""
    names = {}
    slot = 0
    for m in re.finditer(r'<(Module|BCM-Module) Name="[^"]*"(?: ModName="([^"]*)")?', text):
        slot += 1
        if m.group(2) is not None:
            names[slot] = unescape(m.group(2))
    return names


def entry_text(key, names):
    """The text of a data-assembly entry with the key `key`: the parameter's
    screen text, "<", the module name of its slot, ",", the class name, "-",
    the instance plus 1, ">"."""
    if "ChangedBit" in key:
        slot, identifier = key.split("_", 2)[1:]
        identifier = identifier[:identifier.rindex("_ChangedBit")]
    else:
        slot, identifier = key.split("_", 1)
        identifier = re.sub(r"_ChangedWord_?\d{3}$", "", identifier)
    head, tail = identifier.split("#", 1)
    _, cls, inst = head.split("-")
    screen = tail[2:tail.rindex("-")]
    return "%s<%s,%s-%d>" % (screen, names[int(slot)], cls, int(inst) + 1)


def name_entries(text):
    """Every data-assembly entry's text made from its key."""
    names = slot_names(text)

    def named(m):
        key = m.group(3)
        return '<%s Name="%s"><Key>%s</Key><Value>%s</Value>' % (
            m.group(1), m.group(2), key, escape(entry_text(unescape(key), names)))

    return re.sub(r'<(ReadWord|WriteWord|ReadBit|WriteBit) Name="(\d+)"><Key>(.*?)</Key><Value>.*?</Value>', named,
                  text)


# ------------------------------------------------------------- every module

def parameter_identifier(module_id, slot, address):
    """The parameter identifier (record "-" class "-" instance "#" kind "-"
    text "-" access) of the record at `address` = (class, instance,
    parameter) of a loop module, as the parameter tree makes it."""
    cls, inst, addr = address
    for fields in driver_records(module_id):
        if address_of(fields) == (cls, inst, addr):
            kind = "F" if fields["Data_Type"].upper() == "BIT" else "T"
            return "%s-%s-%d#%s-%s-%s" % (fields["Record_Number"], class_names()[cls], inst, kind, fields["Text"],
                                          fields["Data_Assembly_Access"])
    raise SystemExit("%s has no record at %d.%d.%d" % (module_id, cls, inst, addr))


def assembly_entries(words, word_element, bit_element):
    out_words, out_bits = [], []
    for n, where in sorted(words.items()):
        nnn = n - 1
        if isinstance(where, list):
            for bit, (slot, *address) in enumerate(where):
                key = "%03d_%d_%s_ChangedBit_%03d%02d" % (
                    nnn, slot, parameter_identifier(EVERY_MODULE[slot][0], slot, address), nnn, bit)
                entry = '<%s Name="%d"><Key>%s</Key><Value></Value></%s>'
                if bit == 0:
                    out_words.append(entry % (word_element, n, escape(key), word_element))
                else:
                    out_bits.append(entry % (bit_element, n * 100 + bit, escape(key), bit_element))
        else:
            slot, *address = where
            key = "%d_%s_ChangedWord%03d" % (slot, parameter_identifier(EVERY_MODULE[slot][0], slot, address), nnn)
            out_words.append('<%s Name="%d"><Key>%s</Key><Value></Value></%s>' % (word_element, n, escape(key),
                                                                                 word_element))
    return "".join(out_words + out_bits)


def every_module():
    out = ["<!--5793 Kilnyard\r\nVer: 1.0.6\r\nDate:11-20-2026\r\n-->\r\n<QRV6827>"]
    position = 1
    for slot in range(1, 10):
        if slot not in EVERY_MODULE:
            out.append('<Module Name="No Module"/>')
            continue
        module_id, name, changes = EVERY_MODULE[slot]
        tag = "BCM-Module" if slot == 9 else "Module"
        out.append(module_element(tag, slot, module_id, name, changes, position))
        position += len(driver_records(module_id))
    bus = EVERY_MODULE[9][0]
    out.append('<DataAssemblies Name="%s" ModName="DAssemblies"><RDA Name="ReadDAssemblies">' % bus)
    out.append(assembly_entries(EVERY_MODULE_READ, "ReadWord", "ReadBit"))
    out.append('</RDA><WDA Name="WriteDAssemblies">')
    out.append(assembly_entries(EVERY_MODULE_WRITE, "WriteWord", "WriteBit"))
    out.append('</WDA></DataAssemblies><MonitorParameters Name="%s" ModName="MonParameters">' % bus)
    for n, (slot, *address) in enumerate(EVERY_MODULE_MONITOR, 1):
        module_id, name, _ = EVERY_MODULE[slot]
        identifier = parameter_identifier(module_id, slot, address)
        cls, inst = class_names()[address[0]], address[1]
        screen = identifier.split("#", 1)[1][2:identifier.split("#", 1)[1].rindex("-")]
        out.append('<MonParams Name="%d"><Key>%d_ReadParam-%d-Par-%s</Key><Value>%s</Value></MonParams>' % (
            n, n - 1, slot, escape(identifier),
            escape("%s -> %s-%d -> %s [ No Value ]" % (name, cls, inst + 1, screen))))
    out.append("</MonitorParameters></QRV6827>\n")
    return "".join(out)


# --------------------------------------------------------------------- files

def read(name):
    with open(os.path.join(DATA, name), encoding="utf-8", newline="") as f:
        return f.read()


def write(name, text):
    with open(os.path.join(DATA, name), "w", encoding="utf-8", newline="") as f:
        f.write(text)


def main():
    for name in ("full-system.qrv", "full-system-eu.qrv"):
        write(name, name_entries(read(name)))
    source = read("full-system.qrv")
    bcm = re.search(r'<BCM-Module Name="([^"]+)".*?</BCM-Module>', source, re.S)
    first = int(re.search(r'<Parameter Name="8-(\d+)">', bcm.group(0)).group(1))
    gateway = bcm.group(1)
    for bus, (module_id, name, changes) in BUSES.items():
        text = source[:bcm.start()] + bus_element(module_id, name, changes, first) + source[bcm.end():]
        text = text.replace('Name="%s" ModName="DAssemblies"' % gateway, 'Name="%s" ModName="DAssemblies"' % module_id)
        text = text.replace('Name="%s" ModName="MonParameters"' % gateway, 'Name="%s" ModName="MonParameters"' % module_id)
        for element, old, new in MOVES:
            text = move_word(text, element, old, new)
        write("full-system-%s.qrv" % bus, name_entries(text))
    write("every-module.qrv", name_entries(every_module()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
