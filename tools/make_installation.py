#!/usr/bin/env python3
"""Writes made-up installations of a chosen size, for the benchmarks and tests
that measure how loading, opening, saving and fitting modules grow.

Each installation is a program folder with data/Drivers/ holding four loop
module types and one bus module type (the "En" variant: driver, value-list
and parameter-list file of each), the lookup files of data/core/En/ that name
those modules and their classes (driver_lookup.xml, Class_Lookup.xml), and a
configuration
file data/system.qrv that fills every slot: the four loop types twice over in
slots 1 to 8, the bus module in slot 9, with stored values that differ from
the driver defaults where a user would change them (sensor types, display
resolution, output functions, alarm types), so the limits that follow those
values change when the file is opened. Every stored value lies within the
limits its record has after the open and within its 16-bit register (a
range high of a linear input at tenths too), so an open names nothing.

The records of a loop are those of a real loop: list parameters with value
lists, decimal places and limits that follow other records through references
and "#IF(" chains, read-only and volatile ones. A module's size is set by its
number of loops.

Usage:  python3 tools/make_installation.py OUT_FOLDER PARAMETERS [PARAMETERS ...]
writes OUT_FOLDER/p<PARAMETERS>/ for each size (about that many parameters in
all nine slots). It never writes into the repository's data/.
"""
import os
import shutil
import sys
from xml.sax.saxutils import escape, quoteattr

# The record fields and the file layout are those of the sample drivers.
from make_sample_drivers import BUS_CLASSES, FIELDS, LOOP_CLASSES, write, xml_records

# Loop-module ids end in two digits; the bus module's does not.
LOOP_IDS = ["SCLA00100000", "SCLB00100000", "SCLC00100000", "SCLD00100000"]
BUS_ID = "SCLBUS"

SENSORS = ["Type J", "Type K", "Type T", "Pt100", "Linear"]
# A linear input's range at tenths stays within what its register carries
# (-3276.8 to 3276.7).
SENSOR_MAX = {"Type J": "760", "Type K": "1370", "Type T": "400", "Pt100": "850", "Linear": "3000"}
SENSOR_MIN = {"Type J": "-210", "Type K": "-200", "Type T": "-200", "Pt100": "-200", "Linear": "-1999"}
FUNCTIONS = ["Off", "Heat", "Cool", "Alarm"]
ALARMS = ["Off", "Process High", "Process Low", "Deviation High", "Deviation Low"]


def chain(record, pairs, op="="):
    return "".join("#IF(%d.Default_Value%s%s)%s" % (record, op, k, v) for k, v in pairs) + "#"


class Module:
    def __init__(self, module_id, name, kind):
        self.id = module_id
        self.name = name
        self.kind = kind
        self.records = []   # dicts of field -> text
        self.lists = []     # (record number, descriptions, codes)
        self.texts = []     # (record number, screen text, units)
        self.stored = {}    # record number -> the value the configuration stores

    def add(self, cls, inst, addr, default="0", dp="0", maximum="32767", minimum="0", control="TEXT",
            data_type="WORD", attrib="RW", storage="EEPROM", bits=16, values=None, stored=None, text=None,
            units="NULL"):
        n = len(self.records) + 1
        self.texts.append((n, text or "Parameter %d.%d" % (cls, addr), units))
        self.records.append({
            "Record_Number": str(n), "Class": str(cls), "Instance": str(inst), "Parameter_Address": str(addr),
            "Module_Name": self.name, "Version_Major": "1", "Version_Minor": "2",
            "Module_Type": "LCM" if self.kind == "loop" else "BCM", "Data_Type": data_type,
            "Bit_Offset": "0", "Number_of_Bits": str(bits), "Attribute": attrib, "Storage_Location": storage,
            "Expert_View_Access": "RO" if attrib == "RO" else "RW", "Configuration_Wizard_Access": "RW",
            "Data_Assembly_Access": "RW", "Maximum_Value": maximum, "Minimum_Value": minimum,
            "Default_Value": default, "Decimal_Points": dp, "Control_Type": control,
            "Help_Index": str(1000 + n), "Relations": "#",
        })
        if values is not None:
            self.lists.append((n, "".join(d + ";" for d in values[0]) + "#", "".join(c + ";" for c in values[1]) + "#"))
        # What a saved file holds: every parameter that is not read-only and
        # the identity records; a literal default unless the user changed it.
        saved = attrib != "RO" or cls == 15
        if saved:
            self.stored[n] = stored if stored is not None else (default if not default.startswith("#") else "0")
        return n


def identity(m, code):
    m.add(15, 0, 9, default=str(code), maximum="65535", attrib="RO", text="Module Code")
    m.add(15, 0, 1, default="1.0.3", control="VER", attrib="RO", maximum="", minimum="", text="Firmware Version")
    m.add(15, 0, 2, default="0000", control="HEX", attrib="RO", maximum="", minimum="", text="Hardware Code")


def loop(m, i, user):
    """The records of loop i; `user` picks the values a user changed."""
    codes = lambda items: [str(k) for k in range(len(items))]
    sensor_choice = SENSORS[(i + user) % len(SENSORS)]
    sensor = m.add(0, i, 0, default="Type K", control="COMBO", values=(SENSORS, codes(SENSORS)), stored=sensor_choice,
                   text="Input Type")
    res = m.add(0, i, 1, default="Whole Degrees", control="COMBO", values=(["Whole Degrees", "Tenths"], ["0", "1"]),
                stored=["Whole Degrees", "Tenths"][(i + user) % 2], text="Display Resolution")
    high = m.add(0, i, 2, dp="#if(%d.Default_Value=Tenths)1#IF(%d.Default_Value=Whole Degrees)0#" % (res, res),
                 default=chain(sensor, [(s, SENSOR_MAX[s]) for s in SENSORS]),
                 maximum=chain(sensor, [(s, SENSOR_MAX[s]) for s in SENSORS]),
                 minimum=chain(sensor, [(s, SENSOR_MIN[s]) for s in SENSORS]), stored=SENSOR_MAX[sensor_choice],
                 text="Range High", units="Degrees")
    low = m.add(0, i, 3, dp="#%d.Decimal_Points" % high, default=chain(sensor, [(s, SENSOR_MIN[s]) for s in SENSORS]),
                maximum="#%d.Maximum_Value-1" % high, minimum="#%d.Minimum_Value" % high,
                stored=SENSOR_MIN[sensor_choice], text="Range Low", units="Degrees")
    m.add(0, i, 4, dp="#%d.Decimal_Points" % high, default="0", maximum="100", minimum="-100", stored="1",
          text="Input Offset", units="Degrees")
    m.add(0, i, 5, dp="1", default="0.5", maximum="60.0", minimum="0.0", text="Input Filter", units="Seconds")
    for o in range(2):
        function = FUNCTIONS[(i + o + user) % len(FUNCTIONS)]
        fn = m.add(1, 2 * i + o, 0, default=["Heat", "Cool"][o], control="COMBO", values=(FUNCTIONS, codes(FUNCTIONS)),
                   stored=function, text="Output Function")
        # A heating or cooling output keeps the cycle time the user set; an
        # alarm or unused output has none to set and keeps the lowest, 0.1,
        # which lies within whatever limits its function gives.
        m.add(1, 2 * i + o, 1, dp="1", default="20",
              maximum="#IF(%d.Default_Value=Heat)120#IF(%d.Default_Value=Cool)60#IF(%d.Default_Value=Alarm)0#" % (fn, fn, fn),
              minimum="#IF(%d.Default_Value<>Off)0.1#" % fn, stored="12.5" if function in ("Heat", "Cool") else "0.1", text="Cycle Time", units="Seconds")
    m.add(2, i, 0, default="Heat Only", control="COMBO",
          values=(["Off", "Heat Only", "Cool Only", "Heat and Cool"], ["0", "1", "2", "3"]), text="Control Mode")
    sp = m.add(2, i, 1, dp="#%d.Decimal_Points" % high, default="100", maximum="#%d.Maximum_Value" % high,
               minimum="#%d.Minimum_Value" % low, stored=str(150 + i % 50), text="Setpoint", units="Degrees")
    m.add(2, i, 2, dp="#%d.Decimal_Points+1" % high, default="0", maximum="#%d.Maximum_Value" % sp, minimum="0",
          text="Setpoint Ramp Rate", units="Degrees/min")
    m.add(2, i, 3, dp="1", default="5", maximum="999.9", minimum="0.1", text="Proportional Band", units="%")
    m.add(2, i, 4, default="240", maximum="9999", minimum="0", text="Integral", units="Seconds")
    m.add(2, i, 5, default="60", maximum="9999", minimum="0", text="Derivative", units="Seconds")
    m.add(2, i, 6, default="5", maximum="63", minimum="0", control="CHECK", text="Tuning Options")
    m.add(2, i, 7, dp="1", default="0", maximum="100", minimum="-100", attrib="RO", storage="VOLATILE",
          text="Output Power", units="%")
    m.add(2, i, 8, data_type="BIT", bits=1, attrib="BIT", default="No", control="COMBO", maximum="1",
          values=(["No", "Yes"], ["0", "1"]), storage="VOLATILE", text="Autotune Request")
    for a in range(2):
        kind = m.add(4, 2 * i + a, 0, default=["Process High", "Deviation Low"][a], control="COMBO",
                     values=(ALARMS, codes(ALARMS)), stored=ALARMS[(i + a + user) % len(ALARMS)], text="Alarm Type")
        spt = m.add(4, 2 * i + a, 1, dp="#%d.Decimal_Points" % high,
                    default="#IF(%d.Default_Value<>Off)10#IF(%d.Default_Value=Process High)%d.Default_Value"
                            "#IF(%d.Default_Value=Process Low)%d.Default_Value#" % (kind, kind, high, kind, low),
                    maximum="#IF(%d.Default_Value>Deviation)%d.Maximum_Value#IF(%d.Default_Value<Process)500#"
                            % (kind, high, kind),
                    minimum="#%d.Minimum_Value" % high, stored="25", text="Alarm Setpoint", units="Degrees")
        m.add(4, 2 * i + a, 2, dp="1", default="2", maximum="#%d.Maximum_Value-0.5" % spt, minimum="0",
              text="Alarm Hysteresis", units="Degrees")
    mode = m.add(6, i, 0, default="Off", control="COMBO",
                 values=(["Off", "Low Current", "High Current", "Both"], ["0", "1", "2", "3"]),
                 stored=["Off", "Both"][(i + user) % 2], text="Heater Current Alarm")
    m.add(6, i, 1, dp="#IF(%d.Default_Value=Off)1#IF(%d.Default_Value<>Off)2#" % (mode, mode), default="10",
          maximum="50", minimum="0", text="Heater Current", units="A")
    m.add(6, i, 2, default="#IF(%d.Default_Value=Off)5#" % mode, maximum="600", minimum="1", stored="5",
          text="Heater Alarm Delay", units="Seconds")
    limit = m.add(7, i, 0, default="100", maximum="100", minimum="#%d.Minimum_Value" % sp, stored="80",
                  text="High Power Limit", units="%")
    m.add(7, i, 1, default="0", maximum="#%d.Maximum_Value-20" % limit, minimum="-100", text="Low Power Limit",
          units="%")


PER_LOOP = 30  # records of one loop


def loop_module(module_id, loops, code, user):
    m = Module(module_id, "Made-up controller, %d loops" % loops, "loop")
    identity(m, code)
    for i in range(loops):
        loop(m, i, user)
    return m


def bus_module():
    m = Module(BUS_ID, "Made-up gateway", "bus")
    identity(m, 40)
    dhcp = m.add(0, 0, 0, default="Fixed", control="COMBO", values=(["Fixed", "DHCP", "BOOTP"], ["0", "1", "2"]),
                 stored="DHCP", text="Address Mode")
    m.add(0, 0, 1, default="192.168", control="IP", maximum="", minimum="", text="IP Address")
    m.add(0, 0, 2, default="1.20", control="IP", maximum="", minimum="")
    m.add(0, 0, 5, default="#IF(%d.Default_Value=Fixed)1000#IF(%d.Default_Value<>Fixed)2500#" % (dhcp, dhcp),
          maximum="60000", minimum="100", stored="2500", text="Address Timeout", units="ms")
    m.add(1, 0, 0, default="0", maximum="255", minimum="0", text="Input Words")
    m.add(1, 0, 1, default="0", maximum="255", minimum="0", text="Output Words")
    m.add(1, 0, 2, dp="1", default="10", maximum="1000", minimum="1", text="Update Time", units="ms")
    return m


def write_module(data, m):
    folder = os.path.join(data, "Drivers", m.id, "En")
    rows = [[(f, r[f]) for f in FIELDS] for r in m.records]
    write(os.path.join(folder, "%s_drv_En.xml" % m.id), xml_records("dataroot", "%s_drv_en" % m.id, rows))
    rows = [[("CM_Record_Number", str(n)), ("Value_Description", d), ("Value_List", c)] for n, d, c in m.lists]
    write(os.path.join(folder, "%s_prmv_En.xml" % m.id), xml_records("dataroot", "%s_prmv_en" % m.id, rows))
    rows = [[("CM_Record_Number", str(n)), ("Param_Screen_Text", t), ("Parameter_Units", u)] for n, t, u in m.texts]
    write(os.path.join(folder, "%s_pl_En.xml" % m.id), xml_records("dataroot", "%s_pl_en" % m.id, rows))


# Class names of the made-up modules' classes that the sample's have not.
MADE_UP_CLASSES = {("LCM", 7): "Power Limits"}


def lookups(data, modules):
    """The driver lookup (each module with its code) and the class lookup
    (every class a module uses), so that an open finds every file it
    checks."""
    core = os.path.join(data, "core", "En")
    rows = []
    for m in modules:
        code = next(r["Default_Value"] for r in m.records if r["Class"] == "15" and r["Parameter_Address"] == "9")
        rows.append([("DatabaseID", code), ("Module_Type", "Loop Module" if m.kind == "loop" else "Bus Module"),
                     ("Module_Name", m.id), ("File_Type", ""), ("Wizard_FileName", ""), ("Module_Title", ""),
                     ("Version_Major", "1"), ("Version_minor", "2")])
    write(os.path.join(core, "driver_lookup.xml"), xml_records("dataroot", "driver_lookup", rows))
    names = {("BCM", n): t for n, t in BUS_CLASSES}
    names.update({("LCM", n): t for n, t in LOOP_CLASSES})
    names.update(MADE_UP_CLASSES)
    used = sorted({(r["Module_Type"], int(r["Class"])) for m in modules for r in m.records})
    rows = [[("Module_Type", t), ("Class_Number", str(n)), ("Class_Name", names.get((t, n), "Class %d" % n))]
            for t, n in used]
    write(os.path.join(core, "Class_Lookup.xml"), xml_records("dataroot", "class_lookup", rows))


def configuration(slots):
    """The configuration file in the program's own layout: the version
    comment, then the root with the nine slots, the data assemblies and the
    monitor list."""
    out = ["<!--5793 Kilnyard\nVer: 1.0.6\nDate:01-01-2030\n-->\n<QRV6827>"]
    for s, m in enumerate(slots, start=1):
        tag = "BCM-Module" if s == 9 else "Module"
        out.append("<%s Name=%s ModName=%s>" % (tag, quoteattr(m.id), quoteattr("Zone %d" % s)))
        for n, text in m.stored.items():
            out.append('<Parameter Name="%d-%d"><Record_Number>%d</Record_Number><Text>%s</Text></Parameter>'
                       % (s - 1, n, n, escape(text)))
        out.append("</%s>" % tag)
    out.append('<DataAssemblies Name="%s" ModName="DAssemblies"><RDA Name="ReadDAssemblies">' % BUS_ID)
    out.append('<ReadWord Name="1"><Key>1_6-Input-0#T-Range High-RW_ChangedWord000</Key>'
               '<Value>Zone 1 Range High</Value></ReadWord></RDA><WDA Name="WriteDAssemblies">'
               '<WriteWord Name="1"><Key>1_15-Control-0#T-Setpoint-RW_ChangedWord000</Key>'
               '<Value>Zone 1 Setpoint</Value></WriteWord></WDA></DataAssemblies>')
    out.append('<MonitorParameters Name="%s" ModName="MonParameters"><MonParams Name="1">'
               '<Key>0_ReadParam-1-Par-6-Input-0#T-Range High-RW</Key>'
               '<Value>Zone 1 -&gt; Input-1 -&gt; Range High [ No Value ]</Value></MonParams>'
               '</MonitorParameters></QRV6827>' % BUS_ID)
    return "".join(out)


def installation(folder, parameters):
    bus = bus_module()
    # Each of the four loop types fills two slots: their loops add up to
    # half of all loops. Two types a little smaller and two a little larger,
    # so that the modules differ in size as they do in a real system.
    loops = max(4, round((parameters - len(bus.records) - 8 * 3) / PER_LOOP / 2))
    counts = [loops // 4 + (1 if k < loops % 4 else 0) for k in range(4)]
    if min(counts) > 1:
        counts = [c + (1 if k % 2 else -1) for k, c in enumerate(counts)]
    types = [loop_module(LOOP_IDS[k], counts[k], 50 + k, k) for k in range(4)]
    data = os.path.join(folder, "data")
    for m in types + [bus]:
        write_module(data, m)
    lookups(data, types + [bus])
    slots = [types[(s - 1) % 4] for s in range(1, 9)] + [bus]
    write(os.path.join(data, "system.qrv"), configuration(slots))
    return sum(len(m.records) for m in slots)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    for text in argv[2:]:
        size = int(text)
        folder = os.path.join(out, "p%d" % size)
        # A folder of an earlier run goes first: nothing of another size stays.
        if os.path.isdir(os.path.join(folder, "data", "Drivers")):
            shutil.rmtree(folder)
        total = installation(folder, size)
        print("p%d: %d parameters in nine slots" % (size, total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
