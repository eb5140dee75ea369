#!/usr/bin/env python3
"""Writes the sample installation's module drivers and lookup files into data/.

The sample module types are made up. Every file exists in the "En" variant
(decimal point ".") and the "Eu" variant (decimal comma ","): numbers and the
record/field separator of value expressions follow the variant.

Run from the repository root:  python3 tools/make_sample_drivers.py
"""
import os
import sys
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

# Loop-module ids: twelve characters ending in two digits. Counted from the
# right, the sixth character is the loop count, the second tells a third
# output (not 0) and the last heater-break alarms (above 0).
LOOP1 = "TCMSGL100000"   # one loop, two outputs, no heater-break alarms
LOOP3 = "TCMTRI300000"   # three loops, six outputs, heater-break alarms
LOOPX = "TCMPRO100011"   # one loop, third output, heater-break alarms
LOOPU = "TCMUNT100001"   # one loop, two outputs, heater-break alarms, selectable temperature units
LOOP4 = "TCMWQD400000"   # four loops, six outputs, selectable units, every loop wizard field
BUS_EIP = "GWENETIP"     # EtherNet/IP gateway (bus module)
BUS_PB = "GWPROFIB"      # Profibus DP gateway (bus module)
# The 5793 bus interfaces, one per fieldbus; the device-description files
# choose by the four ids c5793-dn, -ei, -pb and -co. With the two gateways
# these are eight bus drivers, as many as the inventory takes.
BUS_5793 = {"mb": "c5793-mb", "co": "c5793-co", "dn": "c5793-dn", "pb": "c5793-pb", "eip": "c5793-ei",
            "tcp": "c5793-mt"}

MODULES = {
    LOOP1: dict(code=17, kind="Loop Module", name="Single loop controller", loops=1, outputs=2, hb=False),
    LOOP3: dict(code=19, kind="Loop Module", name="Three loop controller", loops=3, outputs=6, hb=True),
    LOOPX: dict(code=18, kind="Loop Module", name="Single loop controller, three outputs", loops=1, outputs=3, hb=True),
    LOOPU: dict(code=20, kind="Loop Module", name="Single loop controller, selectable units", loops=1, outputs=2,
                hb=True, units=True),
    LOOP4: dict(code=21, kind="Loop Module", name="Four loop controller", loops=4, outputs=6, hb=False,
                units=True, loopwizard=True),
    BUS_EIP: dict(code=33, kind="Bus Module", name="EtherNet/IP gateway", fieldbus="eip"),
    BUS_PB: dict(code=34, kind="Bus Module", name="Profibus DP gateway", fieldbus="pb"),
    BUS_5793["mb"]: dict(code=35, kind="Bus Module", name="5793 Modbus RTU interface", fieldbus="mb", series=True),
    BUS_5793["co"]: dict(code=36, kind="Bus Module", name="5793 CANopen interface", fieldbus="co", series=True),
    BUS_5793["dn"]: dict(code=37, kind="Bus Module", name="5793 DeviceNet interface", fieldbus="dn", series=True),
    BUS_5793["pb"]: dict(code=38, kind="Bus Module", name="5793 Profibus DP interface", fieldbus="pb", series=True),
    BUS_5793["eip"]: dict(code=39, kind="Bus Module", name="5793 EtherNet/IP interface", fieldbus="eip", series=True),
    BUS_5793["tcp"]: dict(code=40, kind="Bus Module", name="5793 Modbus TCP interface", fieldbus="tcp", series=True),
}

# Per fieldbus: the device-description file type (empty: none), the settings
# wizard the wizards view opens, and the wizard's title in the driver lookup.
# The program writes device-description files for the 5793 interfaces only;
# the two gateways name no file type (their GSD/EDS button stays off).
BUS_KINDS = {
    "eip": ("eds", "wizEthernetIP", "EtherNet/IP Settings"),
    "pb": ("gsd", "wizProfibus", "Profibus Settings"),
    "mb": ("", "wizModbus", "Modbus RTU Settings"),
    "co": ("eds", "wizCanopen", "CANopen Settings"),
    "dn": ("eds", "wizDevicenet", "DeviceNet Settings"),
    "tcp": ("", "wizModbusTCP", "Modbus TCP Settings"),
}

LOOP_CLASSES = [(0, "Input"), (1, "Outputs"), (2, "Control"), (4, "Alarms"), (6, "Heater Break"), (14, "Calibration"),
                (15, "Identity")]
BUS_CLASSES = [(0, "Network"), (1, "Data Exchange"), (2, "CANopen Node"), (15, "Identity")]

# Wizard item id -> "class.instance.parameter" of the driver record the item
# edits, written to data/core/<En|Eu>/wizard_address_lookup.xml. An id names
# one address for every module type; a module without a record there has no
# such field. Each wizard adds its items here.
WIZARD_ITEMS = [
    ("DBID", "15.0.9"),                       # module identity (every module)
    # heater-current wizard (loop modules with heater-break alarms)
    ("WizHC1", "6.0.6"), ("WizHC2", "6.0.7"),
    ("WizHC3", "6.0.3"), ("WizHC4", "6.0.4"), ("WizHC5", "6.0.5"),
    ("WizHC6", "6.1.3"), ("WizHC7", "6.1.4"), ("WizHC8", "6.1.5"),
    ("WizHC9", "6.2.3"), ("WizHC10", "6.2.4"), ("WizHC11", "6.2.5"),
    ("WizHC12", "6.0.8"),
    # loop calibration wizard (every loop module)
    ("WizLCB1", "14.0.24"),
    # loop configuration wizard: input block (input type, units, range high,
    # range low at consecutive records), alarms (instance 2(loop-1) and
    # 2(loop-1)+1), control bits (class.instance.parameter.bit), setpoints,
    # tuning and PID terms
    ("WizLC1", "0.0.0"), ("WizLC2", "0.0.6"), ("WizLC3", "0.0.2"), ("WizLC4", "0.0.3"),
    ("WizLC5", "4.0.0"), ("WizLC6", "4.0.3"), ("WizLC7", "4.1.0"), ("WizLC8", "4.1.3"),
    ("WizLC9", "4.0.1"), ("WizLC10", "4.0.2"), ("WizLC11", "4.1.1"), ("WizLC12", "4.1.2"),
    ("WizLC13", "2.0.10.10"), ("WizLC14", "2.0.10.11"), ("WizLC15", "2.0.10.12"), ("WizLC16", "2.0.11"),
    ("WizLC17", "2.0.10.13"), ("WizLC18", "2.0.12"), ("WizLC19", "2.0.1"), ("WizLC20", "2.0.13"),
    ("WizLC21", "2.0.2"), ("WizLC22", "2.0.10.14"), ("WizLC23", "2.0.10.15"), ("WizLC24", "2.0.3"),
    ("WizLC25", "2.0.14"), ("WizLC26", "2.0.4"), ("WizLC27", "2.0.5"), ("WizLC28", "2.0.15"),
    # output configuration wizard (every loop module): usage, loop served,
    # cycle time, the first of four alarm words, output type
    ("WizOC1", "1.0.2"), ("WizOC2", "1.0.3"), ("WizOC3", "1.0.4"), ("WizOC4", "1.0.6"), ("WizOC5", "1.0.5"),
    # The bus-module settings wizards; every bus module holds every item of
    # its wizard.
    # Modbus RTU: device address, data rate, data format, watchdog
    ("WizMB1", "0.0.0"), ("WizMB2", "0.0.1"), ("WizMB3", "0.0.2"), ("WizMB4", "0.0.3"),
    # CANopen: node address (the device-description file reads it at 2.0.3),
    # network node ID, data rate, watchdog
    ("WizCO1", "2.0.3"), ("WizCO4", "2.0.4"), ("WizCO2", "2.0.1"), ("WizCO3", "2.0.2"),
    # DeviceNet: MAC ID, data rate, watchdog
    ("WizDN1", "0.0.0"), ("WizDN2", "0.0.1"), ("WizDN3", "0.0.2"),
    # Profibus: station address, byte order, watchdog
    ("WizPB1", "0.0.0"), ("WizPB2", "0.0.3"), ("WizPB3", "0.0.4"),
    # EtherNet/IP: address halves, watchdog
    ("WizEIP1", "0.0.1"), ("WizEIP2", "0.0.2"), ("WizEIP3", "0.0.6"),
    # Modbus TCP: address halves, TCP port, watchdog
    ("WizMBTCP1", "0.0.1"), ("WizMBTCP2", "0.0.2"), ("WizMBTCP4", "0.0.7"), ("WizMBTCP3", "0.0.6"),
]

# The PLC products of data/core/<En|Eu>/vender_details.xml (made up): product,
# vendor name, catalogue text and the vendor code of each bus type, in the
# notation its device description file states it. The product wizard lists
# the products by name alone, so no two records share one.
VENDORS = [
    ("NW-500 Controller", "Northwind Automation", "NW-500-BUS", "612", "612", "0x0264", "0x00000264"),
    ("Kestrel KX-20", "Kestrel Systems", "KX-20-CAT", "1033", "1033", "0x0409", "0x00000409"),
    ("NW-510 Controller", "Northwind Automation Ltd", "NW-510-BUS", "613", "613", "0x0265", "0x00000265"),
    ("Plover PL-7", "Plover Industrial", "PL7-FB", "88", "88", "0x0058", "0x00000058"),
]

FIELDS = ["Record_Number", "Class", "Instance", "Parameter_Address", "Module_Name", "Version_Major",
          "Version_Minor", "Module_Type", "Data_Type", "Bit_Offset", "Number_of_Bits", "Attribute",
          "Storage_Location", "Expert_View_Access", "Configuration_Wizard_Access", "Data_Assembly_Access",
          "Maximum_Value", "Minimum_Value", "Default_Value", "Decimal_Points", "Control_Type", "Help_Index",
          "Relations"]


class Builder:
    """Collects the records of one module. Texts hold two placeholders that
    the variant fills in: {S} the record/field separator and {D} the decimal
    mark (both "." or ","), so one description serves both variants."""

    def __init__(self, module_id, info):
        self.id = module_id
        self.info = info
        self.records = []   # dicts of field -> text (with {S}/{D})
        self.lists = []     # (record number, descriptions, codes)
        self.texts = []     # (record number, screen text, units)

    def next_number(self):
        return len(self.records) + 1

    def add(self, cls, inst, addr, text, units="NULL", default="0", dp="0", maximum="32767", minimum="0",
            control="TEXT", data_type="WORD", attrib="RW", storage="EEPROM", expert="RW", wizard="RW",
            assembly="RW", bit_offset=0, bits=16, relations="#", values=None, help_index=None):
        n = self.next_number()
        self.records.append({
            "Record_Number": str(n), "Class": str(cls), "Instance": str(inst), "Parameter_Address": str(addr),
            # The module id: the expert grid shows a record only when its
            # Module_Name names the slot's module.
            "Module_Name": self.id, "Version_Major": "1", "Version_Minor": "2",
            "Module_Type": "LCM" if self.info["kind"] == "Loop Module" else "BCM",
            "Data_Type": data_type, "Bit_Offset": str(bit_offset), "Number_of_Bits": str(bits),
            "Attribute": attrib, "Storage_Location": storage, "Expert_View_Access": expert,
            "Configuration_Wizard_Access": wizard, "Data_Assembly_Access": assembly,
            "Maximum_Value": maximum, "Minimum_Value": minimum, "Default_Value": default,
            "Decimal_Points": dp, "Control_Type": control,
            "Help_Index": help_index if help_index is not None else str(1000 + cls * 100 + addr),
            "Relations": relations,
        })
        if values is not None:
            descriptions, codes = values
            self.lists.append((n, "".join(d + ";" for d in descriptions) + "#", "".join(c + ";" for c in codes) + "#"))
        self.texts.append((n, text, units))
        return n

    def set_relations(self, n, related):
        self.records[n - 1]["Relations"] = "".join(str(r) + ";" for r in related) + "#"


def identity(b, code, firmware, serial_later=False):
    """The identity records. With serial_later the serial number is not
    added here; the returned function adds it where the caller wants it.
    The firmware version is a text of dotted digits in both variants, not a
    number: it keeps its dots."""
    b.add(15, 0, 9, "Module Type Code", default=str(code), maximum="65535", attrib="RO", expert="RO",
          wizard="RO", assembly="RO")
    b.add(15, 0, 1, "Firmware Version", default=firmware, control="VER", attrib="RO", expert="RO",
          wizard="NA", assembly="NA", maximum="", minimum="")

    def serial():
        b.add(15, 0, 2, "Serial Number", default="0000", control="HEX", attrib="RO", expert="RO",
              wizard="NA", assembly="RO", maximum="", minimum="")
    if serial_later:
        return serial
    serial()
    return None


SENSORS = (["Type J", "Type K", "Type T", "Pt100", "Linear 4 to 20 mA"], ["0", "1", "2", "3", "4"])
SENSOR_MAX = {"Type J": "760", "Type K": "1370", "Type T": "400", "Pt100": "850", "Linear 4 to 20 mA": "9999"}
SENSOR_MIN = {"Type J": "-210", "Type K": "-200", "Type T": "-200", "Pt100": "-200", "Linear 4 to 20 mA": "-1999"}


def chain(record, pairs, op="="):
    return "".join("#IF(%d{S}Default_Value%s%s)%s" % (record, op, k, v) for k, v in pairs) + "#"


def loop_module(module_id, info):
    b = Builder(module_id, info)
    selectable = info.get("units")
    # A module with fixed units had its units records appended after all the
    # others once; they now stand in the input block, and the records whose
    # numbers they took (the serial number, the input filter of every loop
    # but the last) stand where the units records stood, so that every
    # other record keeps its number (a stored configuration names its values
    # by record number).
    displaced = []
    serial = identity(b, info["code"], "1.0.3", serial_later=not selectable)
    if serial:
        displaced.append(serial)
    loops, outputs, hb = info["loops"], info["outputs"], info["hb"]
    ranges = {}
    # Input class: resolution, sensor, units, range, offset, filter.
    # Resolution first: the range's decimal places test it. Then the sensor,
    # the units and the range, in the order the expert grid's unit rule and
    # the loop wizard read them (input type, units, range high, range low).
    for i in range(loops):
        res = b.add(0, i, 1, "Display Resolution", default="Whole Degrees", control="COMBO",
                    values=(["Whole Degrees", "Tenths"], ["0", "1"]))
        sensor = b.add(0, i, 0, "Sensor Type", default="Type K", control="COMBO", values=SENSORS)
        if selectable:
            units = b.add(0, i, 6, "Temperature Units", default="Degrees Celsius", control="COMBO",
                          values=(["Degrees Celsius", "Degrees Fahrenheit"], ["0", "1"]))
        else:
            # Fixed in degrees Celsius, read-only.
            b.add(0, i, 6, "Temperature Units", default="Degrees Celsius", control="COMBO", attrib="RO",
                  expert="RO", wizard="RO", assembly="RO", maximum="0", values=(["Degrees Celsius"], ["0"]))
            units = None
        # Decimal places follow the resolution the user chose (an "=" test on
        # the current value); default and limits follow the sensor's driver text.
        high = b.add(0, i, 2, "Range High", units="degC",
                     dp="#if(%d{S}Default_Value=Tenths)1#IF(%d{S}Default_Value=Whole Degrees)0#" % (res, res),
                     default=chain(sensor, [(s, SENSOR_MAX[s]) for s in SENSORS[0]]),
                     maximum=chain(sensor, [(s, SENSOR_MAX[s]) for s in SENSORS[0]]),
                     minimum=chain(sensor, [(s, SENSOR_MIN[s]) for s in SENSORS[0]]))
        low = b.add(0, i, 3, "Range Low", units="degC", dp="#%d{S}Decimal_Points" % high,
                    default=chain(sensor, [(s, SENSOR_MIN[s]) for s in SENSORS[0]]),
                    maximum="#%d{S}Maximum_Value-1" % high, minimum="#%d{S}Minimum_Value" % high)
        offset = b.add(0, i, 4, "Input Offset", units="degC", dp="#%d{S}Decimal_Points" % high, default="0",
                       maximum="100", minimum="-100")
        def input_filter(i=i):
            b.add(0, i, 5, "Input Filter", units="s", dp="1", default="0{D}5", maximum="60{D}0", minimum="0{D}0")
        if selectable or i == loops - 1:
            input_filter()
        else:
            displaced.append(input_filter)
        b.set_relations(sensor, [high, low])
        b.set_relations(res, [high, low, offset])
        if units:
            # Back to Celsius the range is worked out again from the sensor.
            b.set_relations(units, [high, low])
        ranges[i] = (sensor, res, high, low)
    # Outputs class: function and cycle time for each output.
    functions = (["Off", "Heat", "Cool", "Alarm"], ["0", "1", "2", "3"])
    for o in range(outputs):
        default = ["Heat", "Cool", "Alarm"][o % 3] if outputs < 6 else ["Heat", "Cool"][o % 2]
        fn = b.add(1, o, 0, "Output Function", default=default, control="COMBO", values=functions)
        # An alarm output switches on and off: it has no cycle time (0 to 0).
        cyc = b.add(1, o, 1, "Cycle Time", units="s", dp="1",
                    default="#IF(%d{S}Default_Value=Alarm)0#IF(%d{S}Default_Value<>Alarm)20#" % (fn, fn),
                    maximum="#IF(%d{S}Default_Value=Heat)120#IF(%d{S}Default_Value=Cool)60#IF(%d{S}Default_Value=Alarm)0#" % (fn, fn, fn),
                    minimum="#IF(%d{S}Default_Value=Heat)0{D}1#IF(%d{S}Default_Value=Cool)0{D}1#IF(%d{S}Default_Value=Alarm)0#" % (fn, fn, fn))
        b.set_relations(fn, [cyc])
    # Control class: mode, setpoint, PID terms, alarm enable word, latching bit.
    for i in range(loops):
        sensor, res, high, low = ranges[i]
        b.add(2, i, 0, "Control Mode", default="Heat Only", control="COMBO",
              values=(["Off", "Heat Only", "Cool Only", "Heat and Cool"], ["0", "1", "2", "3"]))
        sp = b.add(2, i, 1, "Setpoint", units="degC", dp="#%d{S}Decimal_Points" % high, default="100",
                   maximum="#%d{S}Maximum_Value" % high, minimum="#%d{S}Minimum_Value" % low)
        b.add(2, i, 2, "Setpoint Ramp Rate", units="degC/min", dp="#%d{S}Decimal_Points+1" % high,
              default="0", maximum="#%d{S}Maximum_Value" % sp, minimum="0")
        b.add(2, i, 3, "Proportional Band", units="%", dp="1", default="5", maximum="999{D}9", minimum="0{D}1")
        b.add(2, i, 4, "Integral Time", units="s", default="240", maximum="9999", minimum="0")
        b.add(2, i, 5, "Derivative Time", units="s", default="60", maximum="9999", minimum="0")
        b.add(2, i, 6, "Alarm Enable Word", control="CHECK", default="5", maximum="63", minimum="0")
        b.add(2, i, 7, "Working Output", units="%", dp="1", default="0", maximum="100", minimum="-100",
              attrib="RO", storage="VOLATILE", expert="RO", wizard="RO", assembly="RO")
        b.add(2, i, 8, "Autotune Request", data_type="BIT", bit_offset=0, bits=1, attrib="BIT", default="No",
              control="COMBO", maximum="1", values=(["No", "Yes"], ["0", "1"]), storage="VOLATILE")
        if info.get("loopwizard"):
            loop_options(b, i, high, low)
    # Alarms class: two alarms for each loop.
    kinds = (["Off", "Process High", "Process Low", "Deviation High", "Deviation Low"], ["0", "1", "2", "3", "4"])
    for a in range(2 * loops):
        sensor, res, high, low = ranges[a // 2]
        kind = b.add(4, a, 0, "Alarm Type", default=["Process High", "Deviation Low"][a % 2], control="COMBO",
                     values=kinds)
        spt = b.add(4, a, 1, "Alarm Setpoint", units="degC", dp="#%d{S}Decimal_Points" % high,
                    default="#IF(%d{S}Default_Value<>Off)10#IF(%d{S}Default_Value=Process High)%d{S}Default_Value#IF(%d{S}Default_Value=Process Low)%d{S}Default_Value#" % (kind, kind, high, kind, low),
                    maximum="#IF(%d{S}Default_Value>Deviation)%d{S}Maximum_Value#IF(%d{S}Default_Value<Process)500#" % (kind, high, kind),
                    minimum="#%d{S}Minimum_Value" % high)
        b.add(4, a, 2, "Alarm Hysteresis", units="degC", dp="1", default="2", maximum="#%d{S}Maximum_Value-0{D}5" % spt,
              minimum="0")
        b.set_relations(kind, [spt])
        if info.get("loopwizard"):
            alarm_inhibit(b, a)
    # Heater-break alarms for each loop.
    if hb:
        for i in range(loops):
            mode = b.add(6, i, 0, "Heater Break Mode", default="Off", control="COMBO",
                         values=(["Off", "Low Current", "High Current", "Both"], ["0", "1", "2", "3"]))
            b.add(6, i, 1, "Heater Current Setpoint", units="A",
                  dp="#IF(%d{S}Default_Value=Off)1#IF(%d{S}Default_Value<>Off)2#" % (mode, mode),
                  default="10", maximum="50", minimum="0")
            b.add(6, i, 2, "Heater Break Delay", units="s", default="#IF(%d{S}Default_Value=Off)5#" % mode,
                  maximum="600", minimum="1")
    # Heater-current input (records appended after the others, so the record
    # numbers above stay): the input range and its maximum, one alarm set for
    # each loop (at most three), the heater period.
    if hb:
        ranges_hc = (["0 to 25 A", "0 to 50 A", "0 to 100 A"], ["0", "1", "2"])
        rng = b.add(6, 0, 6, "Heater Current Input Range", default="0 to 50 A", control="COMBO", values=ranges_hc)
        top = chain(rng, [(t, t.split()[2]) for t in ranges_hc[0]])
        rmax = b.add(6, 0, 7, "Heater Current Range Maximum", units="A", dp="1", default=top, maximum=top,
                      minimum="1")
        b.set_relations(rng, [rmax])
        for i in range(min(loops, 3)):
            b.add(6, i, 3, "High Heater Break Alarm", units="A", dp="1", default="45", maximum="100", minimum="0")
            b.add(6, i, 4, "Low Heater Break Alarm", units="A", dp="1", default="5", maximum="100", minimum="0")
            # The third set's short-circuit alarm is fixed in the module.
            b.add(6, i, 5, "Short Circuit Alarm", default="Enabled", control="COMBO",
                  values=(["Disabled", "Enabled"], ["0", "1"]), wizard="NA" if i == 2 else "RW")
        b.add(6, 0, 8, "Heater Period", units="s", default="2", maximum="60", minimum="1")
    # Calibration phase of the loop calibration wizard: chosen in the wizard,
    # never sent with the configuration.
    b.add(14, 0, 24, "Calibration Phase", default="Input Zero", control="COMBO",
          values=(["Input Zero", "Input Span", "Cold Junction", "Output Trim"], ["1", "2", "3", "10"]),
          attrib="NA", storage="VOLATILE", expert="NA", assembly="NA", maximum="", minimum="")
    output_wizard_records(b, loops, outputs)
    if not info.get("loopwizard"):
        loop_wizard_records(b, info, ranges, displaced)
    return b


def loop_options(b, i, high, low, outputs=("Output 1", "Output 2")):
    """The loop's option bits and further control records: six bits of its
    option word (the output it drives, on/off or PID control, the output on
    a sensor break, the loop alarm, the two automatic tunings; bits 10 to 15,
    so that their coils, numbered by bit, open their run with the zero write
    on the option word's own register and never on a word parameter's), power-fail
    output, setpoint choice, second setpoint, cool band and bias. `high` and
    `low` are the loop's range records, which bound the second setpoint."""
    for bit, (text, default, values) in enumerate([
            ("Control Output", outputs[0], (list(outputs), ["0", "1"])),
            ("Control Type", "PID", (["On/Off", "PID"], ["0", "1"])),
            ("Sensor Break Output", "Outputs Off", (["Outputs Off", "Hold Output"], ["0", "1"])),
            ("Loop Alarm", "Disabled", (["Disabled", "Enabled"], ["0", "1"])),
            ("Auto Pretune", "Disabled", (["Disabled", "Enabled"], ["0", "1"])),
            ("Auto Easy Tune", "Off", (["Off", "On"], ["0", "1"]))], start=10):
        # Read and written like any setting, so a read-back brings them back.
        b.add(2, i, 10, text, data_type="BIT", bit_offset=bit, bits=1, attrib="RW", default=default,
              control="COMBO", maximum="1", values=values)
    b.add(2, i, 11, "Power Fail Output", units="%", dp="1", default="0", maximum="100", minimum="0")
    b.add(2, i, 12, "Setpoint Select", default="Setpoint 1", control="COMBO",
          values=(["Setpoint 1", "Setpoint 2"], ["0", "1"]))
    b.add(2, i, 13, "Setpoint 2", units="degC", dp="#%d{S}Decimal_Points" % high, default="50",
          maximum="#%d{S}Maximum_Value" % high, minimum="#%d{S}Minimum_Value" % low)
    b.add(2, i, 14, "Cool Proportional Band", units="%", dp="1", default="5", maximum="999{D}9",
          minimum="0{D}1")
    b.add(2, i, 15, "Output Bias", units="%", default="0", maximum="100", minimum="-100")


def alarm_inhibit(b, a):
    b.add(4, a, 3, "Alarm Inhibit", default="Off", control="COMBO", values=(["Off", "On"], ["0", "1"]))


def loop_wizard_records(b, info, ranges, displaced):
    """The loop configuration wizard's items that the module's first records
    lack, appended after all the others so that no record number moves (a
    stored configuration names its values by record number). For each loop:
    one of the records the units records displaced from the first records
    (`displaced`, one for each loop, where the units record stood before)
    and the option and control records; then the inhibit of each alarm. The
    two outputs a loop drives are its own pair on a module with an output
    pair for each loop."""
    loops, outputs = info["loops"], info["outputs"]
    assert len(displaced) in (0, loops)
    for i in range(loops):
        sensor, res, high, low = ranges[i]
        if displaced:
            displaced[i]()
        first = 2 * i + 1 if outputs >= 2 * loops else 1
        loop_options(b, i, high, low, ("Output %d" % first, "Output %d" % (first + 1)))
    for a in range(2 * loops):
        alarm_inhibit(b, a)


OUTPUT_TYPES = (["Relay", "Logic", "Analogue"], ["0", "1", "2"])
OUTPUT_USAGES = (["Off", "Heat Power", "Cool Power", "Bus Power", "Alarm", "Alarm Inverted"],
                 ["0", "1", "2", "3", "4", "5"])
OUTPUT_CYCLES = (["0{D}1 s", "0{D}5 s", "1 s", "2 s", "5 s", "10 s", "20 s", "60 s"],
                 ["1", "5", "10", "20", "50", "100", "200", "600"])


def output_wizard_records(b, loops, outputs):
    """The output configuration wizard's records (appended after the others,
    so the record numbers above stay): for each output its type, usage, the
    loop it serves, its cycle time and four alarm-assignment words (loops 1
    to 4) at consecutive records. The type decides which usages (an analogue
    output drives no alarm) and cycle times (a relay switches slowly) are
    accepted."""
    loop_names = (["Loop %d" % (k + 1) for k in range(loops)], [str(k) for k in range(loops)])
    for o in range(outputs):
        if loops == 1:
            kind, usage, cycle = [("Relay", "Heat Power", "20 s"), ("Logic", "Cool Power", "1 s"),
                                  ("Relay", "Alarm", "20 s")][o]
            served = 0
        else:
            kind, cycle = "Logic", "1 s"
            usage = "Heat Power" if o < loops else "Alarm"
            served = o % loops
        typ = b.add(1, o, 5, "Output Type", default=kind, control="COMBO", values=OUTPUT_TYPES, maximum="2")
        use = b.add(1, o, 2, "Output Usage", default=usage, control="COMBO", values=OUTPUT_USAGES,
                    maximum=chain(typ, [("Relay", "5"), ("Logic", "5"), ("Analogue", "3")]), minimum="0")
        b.add(1, o, 3, "Output Loop", default=loop_names[0][served], control="COMBO", values=loop_names,
              maximum=str(loops - 1), minimum="0")
        cyc = b.add(1, o, 4, "Output Cycle Time", default=cycle, control="COMBO", values=OUTPUT_CYCLES,
                    maximum=chain(typ, [("Relay", "600"), ("Logic", "200"), ("Analogue", "10")]),
                    minimum=chain(typ, [("Relay", "50"), ("Logic", "1"), ("Analogue", "1")]))
        for k in range(4):
            word = "5" if usage == "Alarm" and k == served else "0"
            b.add(1, o, 6 + k, "Output Alarms Loop %d" % (k + 1), default=word, control="CHECK", maximum="63",
                  minimum="0")
        b.set_relations(typ, [use, cyc])


# Watchdog times in seconds; the device gets tenths.
WATCHDOG = (["Off", "0{D}5", "1", "2", "5", "10"], ["0", "5", "10", "20", "50", "100"])
BYTE_ORDERS = (["Big-endian (high byte first)", "Little-endian (low byte first)"], ["0", "1"])


def watchdog_record(b, cls, addr):
    return b.add(cls, 0, addr, "Watchdog Time", units="s", default="1", control="COMBO", maximum="100",
                 values=WATCHDOG, assembly="NA")


def byte_order_record(b):
    return b.add(0, 0, 3, "Byte Order", default=BYTE_ORDERS[0][0], control="COMBO", maximum="1", values=BYTE_ORDERS,
                 assembly="NA")


def interface_5793(b, fieldbus):
    """The network records of a 5793 bus interface, at the addresses of its
    settings wizard's items (WIZARD_ITEMS)."""
    na = dict(assembly="NA")
    if fieldbus == "mb":
        b.add(0, 0, 0, "Device Address", default="1", maximum="247", minimum="1", **na)
        b.add(0, 0, 1, "Data Rate", units="bit/s", default="19200", control="COMBO", maximum="4",
              values=(["9600", "19200", "38400", "57600", "115200"], ["0", "1", "2", "3", "4"]), **na)
        b.add(0, 0, 2, "Data Format", default="8 data bits, no parity, 1 stop bit", control="COMBO", maximum="3",
              values=(["8 data bits, no parity, 1 stop bit", "8 data bits, even parity, 1 stop bit",
                       "8 data bits, odd parity, 1 stop bit", "8 data bits, no parity, 2 stop bits"],
                      ["0", "1", "2", "3"]), **na)
        watchdog_record(b, 0, 3)
    elif fieldbus == "co":
        rates = ["10 kbit/s", "20 kbit/s", "50 kbit/s", "125 kbit/s", "250 kbit/s", "500 kbit/s", "800 kbit/s",
                 "1000 kbit/s"]
        b.add(2, 0, 1, "Data Rate", default="125 kbit/s", control="COMBO", maximum="7",
              values=(rates, [str(k) for k in range(len(rates))]), **na)
        watchdog_record(b, 2, 2)
        b.add(2, 0, 3, "Node Address", default="5", maximum="127", minimum="1", **na)
        masters = [str(k) for k in range(1, 9)]
        master = b.add(2, 0, 4, "Network Node ID", default="1", control="COMBO", maximum="8", minimum="1",
                       values=(masters, masters), **na)
        # The heartbeat the interface watches: 0x700 plus the network node ID.
        beat = b.add(2, 0, 5, "Master Heartbeat Identifier", default=chain(master, [(m, str(0x700 + int(m))) for m in masters]),
                     maximum="2047", minimum="0", attrib="RO", expert="RO", wizard="RO", **na)
        b.set_relations(master, [beat])
    elif fieldbus == "dn":
        b.add(0, 0, 0, "MAC ID", default="63", maximum="63", minimum="0", **na)
        b.add(0, 0, 1, "Data Rate", default="125 kbit/s", control="COMBO", maximum="2",
              values=(["125 kbit/s", "250 kbit/s", "500 kbit/s"], ["0", "1", "2"]), **na)
        watchdog_record(b, 0, 2)
    elif fieldbus == "pb":
        # A DP slave takes 1 to 125; 126 is the address a station is
        # delivered with, before it is set.
        b.add(0, 0, 0, "Station Address", default="3", maximum="125", minimum="1", **na)
        byte_order_record(b)
        watchdog_record(b, 0, 4)
    else:
        # EtherNet/IP and Modbus TCP: the IP address as two halves written
        # with "." in every variant, then the watchdog and the TCP port.
        high, low = ("192.168", "1.20") if fieldbus == "eip" else ("10.0", "0.50")
        b.add(0, 0, 1, "IP Address High", default=high, control="IP", maximum="", minimum="", **na)
        b.add(0, 0, 2, "IP Address Low", default=low, control="IP", maximum="", minimum="", **na)
        b.add(0, 0, 3, "Subnet Mask High", default="255.255", control="IP", maximum="", minimum="", **na)
        b.add(0, 0, 4, "Subnet Mask Low", default="255.0", control="IP", maximum="", minimum="", **na)
        watchdog_record(b, 0, 6)
        if fieldbus == "tcp":
            b.add(0, 0, 7, "TCP Port", default="502", maximum="65535", minimum="1", **na)


def bus_module(module_id, info):
    b = Builder(module_id, info)
    identity(b, info["code"], "2.1.0")
    if info.get("series"):
        interface_5793(b, info["fieldbus"])
    elif info["fieldbus"] == "eip":
        dhcp = b.add(0, 0, 0, "Address Assignment", default="Fixed", control="COMBO",
                     values=(["Fixed", "DHCP", "BOOTP"], ["0", "1", "2"]), assembly="NA")
        # IP halves are written with "." in every variant.
        b.add(0, 0, 1, "IP Address High", default="192.168", control="IP", assembly="NA", maximum="", minimum="")
        b.add(0, 0, 2, "IP Address Low", default="1.20", control="IP", assembly="NA", maximum="", minimum="")
        b.add(0, 0, 3, "Subnet Mask High", default="255.255", control="IP", assembly="NA", maximum="", minimum="")
        b.add(0, 0, 4, "Subnet Mask Low", default="255.0", control="IP", assembly="NA", maximum="", minimum="")
        b.add(0, 0, 5, "Connection Timeout", units="ms", default="#IF(%d{S}Default_Value=Fixed)1000#IF(%d{S}Default_Value<>Fixed)2500#" % (dhcp, dhcp),
              maximum="60000", minimum="100", assembly="NA")
        b.set_relations(dhcp, [dhcp + 5])
    else:
        node = b.add(0, 0, 0, "Station Address", default="3", maximum="125", minimum="1", assembly="NA")
        b.add(0, 0, 1, "Data Control Time", units="ms", default="200", maximum="#%d{S}Maximum_Value+9875" % node,
              minimum="#%d{S}Minimum_Value+9" % node, assembly="NA")
        b.add(0, 0, 2, "Diagnostics", default="Standard", control="COMBO",
              values=(["Off", "Standard", "Extended"], ["0", "1", "2"]), assembly="NA")
    b.add(1, 0, 0, "Read Assembly Words", default="0", maximum="255", minimum="0", assembly="NA", wizard="RO")
    b.add(1, 0, 1, "Write Assembly Words", default="0", maximum="255", minimum="0", assembly="NA", wizard="RO")
    b.add(1, 0, 2, "Data Exchange Scan Time", units="ms", dp="1", default="10", maximum="1000", minimum="1",
          assembly="NA")
    if not info.get("series"):
        gateway_wizard_records(b, info["fieldbus"])
    return b


def gateway_wizard_records(b, fieldbus):
    """The gateways' records of their settings wizard's items that the
    records above do not hold (appended, so the record numbers above and the
    values stored under them stay): the EtherNet/IP gateway's watchdog list,
    the Profibus gateway's byte order and watchdog list."""
    if fieldbus == "eip":
        watchdog_record(b, 0, 6)
    else:
        byte_order_record(b)
        watchdog_record(b, 0, 4)


def fill(text, variant):
    sep = "." if variant == "En" else ","
    return text.replace("{S}", sep).replace("{D}", sep)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def xml_records(root, element, rows):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<%s>" % root]
    for row in rows:
        out.append("  <%s>" % element)
        for name, value in row:
            out.append("    <%s>%s</%s>" % (name, escape(value), name))
        out.append("  </%s>" % element)
    out.append("</%s>" % root)
    return "\n".join(out) + "\n"


def main():
    for variant in ("En", "Eu"):
        low = variant.lower()
        for module_id, info in MODULES.items():
            b = loop_module(module_id, info) if info["kind"] == "Loop Module" else bus_module(module_id, info)
            folder = os.path.join(DATA, "Drivers", module_id, variant)
            rows = [[(f, fill(r[f], variant)) for f in FIELDS] for r in b.records]
            write(os.path.join(folder, "%s_drv_%s.xml" % (module_id, variant)),
                  xml_records("dataroot", "%s_drv_%s" % (module_id, low), rows))
            rows = [[("CM_Record_Number", str(n)), ("Value_Description", fill(d, variant)), ("Value_List", c)]
                    for n, d, c in b.lists]
            write(os.path.join(folder, "%s_prmv_%s.xml" % (module_id, variant)),
                  xml_records("dataroot", "%s_prmv_%s" % (module_id, low), rows))
            rows = [[("CM_Record_Number", str(n)), ("Param_Screen_Text", t), ("Parameter_Units", u)] for n, t, u in b.texts]
            write(os.path.join(folder, "%s_pl_%s.xml" % (module_id, variant)),
                  xml_records("dataroot", "%s_pl_%s" % (module_id, low), rows))
        core = os.path.join(DATA, "core", variant)
        rows = []
        for module_id, info in MODULES.items():
            bus = info["kind"] == "Bus Module"
            file_type, wizard, title = BUS_KINDS[info["fieldbus"]] if bus else ("", "", "")
            if bus and not info.get("series"):
                file_type = ""
            rows.append([("DatabaseID", str(info["code"])), ("Module_Type", info["kind"]), ("Module_Name", module_id),
                         ("File_Type", file_type), ("Wizard_FileName", wizard), ("Module_Title", title),
                         ("Version_Major", "1"), ("Version_minor", "2")])
        write(os.path.join(core, "driver_lookup.xml"), xml_records("dataroot", "driver_lookup", rows))
        rows = [[("Module_Type", "BCM"), ("Class_Number", str(n)), ("Class_Name", t)] for n, t in BUS_CLASSES]
        rows += [[("Module_Type", "LCM"), ("Class_Number", str(n)), ("Class_Name", t)] for n, t in LOOP_CLASSES]
        write(os.path.join(core, "Class_Lookup.xml"), xml_records("dataroot", "class_lookup", rows))
        rows = [[("WizItemID", item), ("Address", address)] for item, address in WIZARD_ITEMS]
        write(os.path.join(core, "wizard_address_lookup.xml"), xml_records("dataroot", "wizard_address_lookup", rows))
        rows = [[("ProductName", p), ("VenderName", n), ("Catalog", c), ("VenderCode_dn", dn), ("VenderCode_ei", ei),
                 ("VenderCode_pb", pb), ("VenderCode_co", co)] for p, n, c, dn, ei, pb, co in VENDORS]
        write(os.path.join(core, "vender_details.xml"), xml_records("dataroot", "vender_details", rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
