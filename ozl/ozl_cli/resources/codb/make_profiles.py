#!/usr/bin/env python3
# Writes the compiled-in CODB profile texts and codb.qrc of this folder.
# Run it after changing a profile here: python3 make_profiles.py
import os
OUT = os.path.dirname(os.path.abspath(__file__))
ALL = "const,ro,rw,wo,rww,rwr"
RO = "const,ro"

def hexd(v, digits):
    return "0x%0*X" % (digits, v)

def line(fields):
    while fields and fields[-1] == "":
        fields.pop()
    return ":".join(fields)

def f23():
    return [""] * 23

class P:
    def __init__(self, title, notes):
        self.out = ["# " + "-" * 70, "# " + title, "# " + "-" * 70]
        self.out += ["# " + n for n in notes]
        self.out.append("#")
        self.out.append("# Fields: index:sub:name:category::kind::datatype::access:flag[allowed]::::"
                        "low::high::default::pdo:")
        self.out.append("")

    def comment(self, text):
        self.out.append("")
        self.out.append("# " + text)

    def var(self, idx, name, cat, dtype, access, default, pdo=False, allowed=ALL):
        f = f23()
        f[0] = "%04X" % idx; f[2] = name; f[3] = cat; f[5] = "VAR"; f[7] = dtype
        f[9] = access; f[10] = "a[%s]" % allowed; f[19] = default; f[21] = "y" if pdo else "n"
        self.out.append(line(f))

    def container(self, idx, name, kind, cat="O"):
        f = f23()
        f[0] = "%04X" % idx; f[2] = name; f[3] = cat; f[5] = kind
        self.out.append(line(f))

    def sub(self, idx, s, name, dtype, access, default, pdo=False, allowed=ALL, low="", high=""):
        f = f23()
        f[0] = "%04X" % idx; f[1] = "%X" % s; f[2] = name; f[7] = dtype; f[9] = access
        f[10] = "a[%s]" % allowed; f[15] = low; f[17] = high; f[19] = default; f[21] = "y" if pdo else "n"
        self.out.append(line(f))

    def copies(self, first, last, source):
        for t in range(first, last + 1):
            self.out.append("$%04X=%04X" % (t, source))

    # An ARRAY whose sub-index 0 is the number of entries and whose entries
    # share one data type.
    def array(self, idx, name, dtype, access, default, count, entry, pdo=False, cat="O",
              sub0name="Highest sub-index supported", sub0access="ro", allowed=ALL, first=1):
        self.container(idx, name, "ARRAY", cat)
        self.sub(idx, 0, sub0name, "UNSIGNED8", sub0access, hexd(count + first - 1, 2), allowed=RO if sub0access != "rw" else ALL)
        for s in range(first, first + count):
            self.sub(idx, s, entry(s) if callable(entry) else "%s %d" % (entry, s), dtype, access, default, pdo, allowed)

    def record(self, idx, name, subs, cat="O", sub0access="const"):
        self.container(idx, name, "RECORD", cat)
        highest = max(s[0] for s in subs)
        self.sub(idx, 0, "Highest sub-index supported", "UNSIGNED8", sub0access, hexd(highest, 2), allowed=RO)
        for s in subs:
            n, sname, dtype, access, default = s[:5]
            pdo = s[5] if len(s) > 5 else False
            self.sub(idx, n, sname, dtype, access, default, pdo)

    def write(self, name):
        with open(os.path.join(OUT, name), "w", newline="\n") as fh:
            fh.write("\n".join(self.out) + "\n")

U8, U16, U32, U64 = "UNSIGNED8", "UNSIGNED16", "UNSIGNED32", "UNSIGNED64"
I8, I16, I32 = "INTEGER8", "INTEGER16", "INTEGER32"
R32, VS, OS, DOM, BOOL = "REAL32", "VISIBLE_STRING", "OCTET_STRING", "DOMAIN", "BOOLEAN"

def cia301(p):
    p.comment("General communication objects")
    p.var(0x1000, "Device type", "M", U32, "ro", "0x00000000", allowed=RO)
    p.var(0x1001, "Error register", "M", U8, "ro", "0x00", pdo=True, allowed=RO)
    p.var(0x1002, "Manufacturer status register", "O", U32, "ro", "0x00000000", pdo=True)
    p.container(0x1003, "Pre-defined error field", "ARRAY")
    p.sub(0x1003, 0, "Number of errors", U8, "rw", "0x00", low="0x00", high="0xFE")
    for s in range(1, 255):
        p.sub(0x1003, s, "Standard error field %d" % s, U32, "ro", "0x00000000", allowed=RO)
    p.var(0x1005, "COB-ID SYNC", "C", U32, "rw", "0x00000080")
    p.var(0x1006, "Communication cycle period", "C", U32, "rw", "0x00000000")
    p.var(0x1007, "Synchronous window length", "O", U32, "rw", "0x00000000")
    p.var(0x1008, "Manufacturer device name", "O", VS, "const", "", allowed=RO)
    p.var(0x1009, "Manufacturer hardware version", "O", VS, "const", "", allowed=RO)
    p.var(0x100A, "Manufacturer software version", "O", VS, "const", "", allowed=RO)
    p.var(0x100C, "Guard time", "C", U16, "rw", "0x0000")
    p.var(0x100D, "Life time factor", "C", U8, "rw", "0x00")
    p.array(0x1010, "Store parameters", U32, "rw", "0x00000001", 3,
            lambda s: ["", "Save all parameters", "Save communication parameters", "Save application parameters"][s])
    p.array(0x1011, "Restore default parameters", U32, "rw", "0x00000001", 3,
            lambda s: ["", "Restore all default parameters", "Restore communication default parameters",
                       "Restore application default parameters"][s])
    p.var(0x1012, "COB-ID time stamp object", "C", U32, "rw", "0x00000100")
    p.var(0x1013, "High resolution time stamp", "O", U32, "rw", "0x00000000", pdo=True)
    p.var(0x1014, "COB-ID EMCY", "C", U32, "rw", "$NODEID+0x80")
    p.var(0x1015, "Inhibit time EMCY", "O", U16, "rw", "0x0000")
    p.array(0x1016, "Consumer heartbeat time", U32, "rw", "0x00000000", 127, "Consumer heartbeat time")
    p.var(0x1017, "Producer heartbeat time", "C", U16, "rw", "0x0000")
    p.record(0x1018, "Identity object", [
        (1, "Vendor-ID", U32, "ro", "0x00000000"),
        (2, "Product code", U32, "ro", "0x00000000"),
        (3, "Revision number", U32, "ro", "0x00000000"),
        (4, "Serial number", U32, "ro", "0x00000000")], cat="M")
    p.var(0x1019, "Synchronous counter overflow value", "C", U8, "rw", "0x00")
    p.array(0x1020, "Verify configuration", U32, "rw", "0x00000000", 2,
            lambda s: ["", "Configuration date", "Configuration time"][s])
    p.var(0x1021, "Store EDS", "O", DOM, "ro", "")
    p.var(0x1022, "Store format", "O", U8, "ro", "0x00")
    p.record(0x1023, "OS command", [
        (1, "Command", OS, "rw", ""), (2, "Status", U8, "ro", "0x00"), (3, "Reply", OS, "ro", "")])
    p.var(0x1024, "OS command mode", "O", U8, "wo", "0x00")
    p.record(0x1025, "OS debugger interface", [
        (1, "Command", OS, "rw", ""), (2, "Status", U8, "ro", "0x00"), (3, "Reply", OS, "ro", "")])
    p.container(0x1026, "OS prompt", "ARRAY")
    p.sub(0x1026, 0, "Highest sub-index supported", U8, "ro", "0x03", allowed=RO)
    p.sub(0x1026, 1, "StdIn", U8, "wo", "0x00", pdo=True)
    p.sub(0x1026, 2, "StdOut", U8, "ro", "0x00", pdo=True)
    p.sub(0x1026, 3, "StdErr", U8, "ro", "0x00", pdo=True)
    p.array(0x1027, "Module list", U16, "ro", "0x0000", 254, "Module", sub0name="Number of connected modules")
    p.array(0x1028, "Emergency consumer object", U32, "rw", "0x80000000", 127, "Emergency consumer")
    p.array(0x1029, "Error behavior object", U8, "rw", "0x00", 1, lambda s: "Communication error")

    p.comment("SDO parameters")
    p.record(0x1200, "SDO server parameter", [
        (1, "COB-ID client to server (rx)", U32, "ro", "$NODEID+0x600"),
        (2, "COB-ID server to client (tx)", U32, "ro", "$NODEID+0x580")])
    p.record(0x1201, "SDO server parameter", [
        (1, "COB-ID client to server (rx)", U32, "rw", "0x80000000"),
        (2, "COB-ID server to client (tx)", U32, "rw", "0x80000000"),
        (3, "Node-ID of the SDO client", U8, "rw", "0x00")])
    p.copies(0x1202, 0x127F, 0x1201)
    p.record(0x1280, "SDO client parameter", [
        (1, "COB-ID client to server (tx)", U32, "rw", "0x80000000"),
        (2, "COB-ID server to client (rx)", U32, "rw", "0x80000000"),
        (3, "Node-ID of the SDO server", U8, "rw", "0x00")])
    p.copies(0x1281, 0x12FF, 0x1280)

    p.comment("PDO parameters: the pre-defined connection set for PDOs 1 to 4, further PDOs not valid")
    rpdo = ["$NODEID+0x200", "$NODEID+0x300", "$NODEID+0x400", "$NODEID+0x500", "0x80000000"]
    tpdo = ["$NODEID+0x180", "$NODEID+0x280", "$NODEID+0x380", "$NODEID+0x480", "0x80000000"]
    for n, cob in enumerate(rpdo):
        p.record(0x1400 + n, "RPDO communication parameter", [
            (1, "COB-ID used by RPDO", U32, "rw", cob),
            (2, "Transmission type", U8, "rw", "0xFF"),
            (3, "Inhibit time", U16, "rw", "0x0000"),
            (5, "Event timer", U16, "rw", "0x0000")])
    p.copies(0x1405, 0x15FF, 0x1404)
    for n in range(4):
        mapping(p, 0x1600 + n, "RPDO mapping parameter")
    p.copies(0x1604, 0x17FF, 0x1603)
    for n, cob in enumerate(tpdo):
        p.record(0x1800 + n, "TPDO communication parameter", [
            (1, "COB-ID used by TPDO", U32, "rw", cob),
            (2, "Transmission type", U8, "rw", "0xFF"),
            (3, "Inhibit time", U16, "rw", "0x0000"),
            (5, "Event timer", U16, "rw", "0x0000"),
            (6, "SYNC start value", U8, "rw", "0x00")])
    p.copies(0x1805, 0x19FF, 0x1804)
    for n in range(4):
        mapping(p, 0x1A00 + n, "TPDO mapping parameter")
    p.copies(0x1A04, 0x1BFF, 0x1A03)

    p.comment("Multiplexed PDOs")
    p.array(0x1FA0, "Object scanner list", U32, "rw", "0x00000000", 254, "Scan")
    p.copies(0x1FA1, 0x1FCF, 0x1FA0)
    p.array(0x1FD0, "Object dispatching list", U64, "rw", "0x0000000000000000", 254, "Dispatch")
    p.copies(0x1FD1, 0x1FFF, 0x1FD0)

def mapping(p, idx, name):
    p.container(idx, name, "RECORD")
    p.sub(idx, 0, "Number of mapped application objects in PDO", U8, "rw", "0x00", low="0x00", high="0x40")
    for s in range(1, 65):
        p.sub(idx, s, "Application object %d" % s, U32, "rw", "0x00000000")

def cia302(p):
    p.comment("Configuration and program download (network management)")
    nodes = lambda prefix: (lambda s: "%s %d" % (prefix, s))
    p.array(0x1F20, "Store DCF", DOM, "rw", "", 127, nodes("Store DCF node"))
    p.array(0x1F21, "Storage format", U8, "rw", "0x00", 127, nodes("Storage format node"))
    p.array(0x1F22, "Concise DCF", DOM, "rw", "", 127, nodes("Concise DCF node"))
    p.array(0x1F25, "Configure slave", U32, "wo", "", 128,
            lambda s: "Reconfigure all nodes" if s == 128 else "Reconfigure node %d" % s)
    p.array(0x1F26, "Expected configuration date", U32, "rw", "0x00000000", 127, nodes("Expected configuration date node"))
    p.array(0x1F27, "Expected configuration time", U32, "rw", "0x00000000", 127, nodes("Expected configuration time node"))
    p.array(0x1F50, "Program data", DOM, "wo", "", 1, nodes("Program number"))
    p.array(0x1F51, "Program control", U8, "rw", "0x00", 1, nodes("Program number"))
    p.array(0x1F52, "Verify application software", U32, "rw", "0x00000000", 2,
            lambda s: ["", "Application software date", "Application software time"][s])
    p.array(0x1F53, "Expected application software date", U32, "rw", "0x00000000", 127, nodes("Program number node"))
    p.array(0x1F54, "Expected application software time", U32, "rw", "0x00000000", 127, nodes("Program number node"))
    p.array(0x1F55, "Expected software identification", U32, "rw", "0x00000000", 127, nodes("Software identification node"))
    p.array(0x1F56, "Program software identification", U32, "ro", "0x00000000", 1, nodes("Program number"))
    p.array(0x1F57, "Flash status identification", U32, "ro", "0x00000000", 1, nodes("Program number"))
    p.comment("NMT master")
    p.var(0x1F80, "NMT startup", "O", U32, "rw", "0x00000000")
    p.array(0x1F81, "NMT slave assignment", U32, "rw", "0x00000000", 127, nodes("Node"))
    p.array(0x1F82, "Request NMT", U8, "rw", "", 128,
            lambda s: "Request NMT all nodes" if s == 128 else "Request NMT node %d" % s)
    p.array(0x1F83, "Request node guarding", U8, "rw", "", 128,
            lambda s: "Request node guarding all nodes" if s == 128 else "Request node guarding node %d" % s)
    p.array(0x1F84, "Device type identification", U32, "rw", "0x00000000", 127, nodes("Device type node"))
    p.array(0x1F85, "Vendor identification", U32, "rw", "0x00000000", 127, nodes("Vendor-ID node"))
    p.array(0x1F86, "Product code", U32, "rw", "0x00000000", 127, nodes("Product code node"))
    p.array(0x1F87, "Revision number", U32, "rw", "0x00000000", 127, nodes("Revision number node"))
    p.array(0x1F88, "Serial number", U32, "rw", "0x00000000", 127, nodes("Serial number node"))
    p.var(0x1F89, "Boot time", "O", U32, "rw", "0x00000000")
    p.array(0x1F90, "NMT flying master timing parameters", U16, "rw", "0x0000", 6,
            lambda s: ["", "NMT master timeout", "NMT master negotiation time delay", "NMT master priority",
                       "Priority time slot", "CANopen device time slot",
                       "Multiple NMT master detect cycle time"][s])

def channels(p, idx, name, dtype, access, default, count, entry, pdo=False, cat="O"):
    p.array(idx, name, dtype, access, default, count, entry, pdo=pdo, cat=cat)

P301 = P("CiA 301 - CANopen application layer and communication profile",
         ["Communication objects 0x1000 to 0x1FFF. Object ranges of identical objects (SDO, PDO, MPDO lists)",
          "list their first objects and copy lines for the rest."])
cia301(P301)
P301.write("v301.codb")

P302 = P("CiA 302 - Additional application layer functions, with the CiA 301 objects",
         ["Communication objects of CiA 301 followed by the network management objects of CiA 302."])
cia301(P302)
cia302(P302)
P302.write("v302.codb")

# ---- device profiles: their main objects ---------------------------------
p = P("CiA 401 - Device profile for generic I/O modules", ["Digital and analogue inputs and outputs, 8 channels each."])
channels(p, 0x6000, "Read input 8-bit", U8, "ro", "0x00", 8, "Read input 8-bit", pdo=True, cat="C")
channels(p, 0x6002, "Polarity input 8-bit", U8, "rw", "0x00", 8, "Polarity input 8-bit")
channels(p, 0x6003, "Filter constant input 8-bit", U8, "rw", "0x00", 8, "Filter constant input 8-bit")
p.var(0x6005, "Global interrupt enable digital 8-bit", "O", BOOL, "rw", "1")
channels(p, 0x6006, "Interrupt mask any change 8-bit", U8, "rw", "0xFF", 8, "Interrupt mask any change 8-bit")
channels(p, 0x6007, "Interrupt mask low-to-high 8-bit", U8, "rw", "0x00", 8, "Interrupt mask low-to-high 8-bit")
channels(p, 0x6008, "Interrupt mask high-to-low 8-bit", U8, "rw", "0x00", 8, "Interrupt mask high-to-low 8-bit")
channels(p, 0x6200, "Write output 8-bit", U8, "rww", "0x00", 8, "Write output 8-bit", pdo=True, cat="C")
channels(p, 0x6202, "Change polarity output 8-bit", U8, "rw", "0x00", 8, "Change polarity output 8-bit")
channels(p, 0x6206, "Error mode output 8-bit", U8, "rw", "0xFF", 8, "Error mode output 8-bit")
channels(p, 0x6207, "Error value output 8-bit", U8, "rw", "0x00", 8, "Error value output 8-bit")
channels(p, 0x6208, "Filter mask output 8-bit", U8, "rw", "0xFF", 8, "Filter mask output 8-bit")
channels(p, 0x6401, "Read analogue input 16-bit", I16, "ro", "0", 8, "Analogue input", pdo=True, cat="C")
channels(p, 0x6411, "Write analogue output 16-bit", I16, "rww", "0", 8, "Analogue output", pdo=True, cat="C")
channels(p, 0x6421, "Analogue input interrupt trigger selection", U8, "rw", "0x07", 8, "Analogue input")
p.var(0x6423, "Analogue input global interrupt enable", "O", BOOL, "rw", "0")
channels(p, 0x6424, "Analogue input interrupt upper limit integer", I32, "rw", "0", 8, "Analogue input")
channels(p, 0x6425, "Analogue input interrupt lower limit integer", I32, "rw", "0", 8, "Analogue input")
channels(p, 0x6426, "Analogue input interrupt delta unsigned", U32, "rw", "0x00000000", 8, "Analogue input")
channels(p, 0x6443, "Analogue output error mode", U8, "rw", "0x01", 8, "Analogue output")
channels(p, 0x6444, "Analogue output error value integer", I32, "rw", "0", 8, "Analogue output")
p.write("v401.codb")

def drive_core(p):
    p.var(0x603F, "Error code", "O", U16, "ro", "0x0000", pdo=True)
    p.var(0x6040, "Controlword", "M", U16, "rww", "0x0000", pdo=True)
    p.var(0x6041, "Statusword", "M", U16, "ro", "0x0000", pdo=True)
    p.var(0x6042, "vl target velocity", "O", I16, "rww", "0", pdo=True)
    p.var(0x6043, "vl velocity demand", "O", I16, "ro", "0", pdo=True)
    p.var(0x6044, "vl velocity actual value", "O", I16, "ro", "0", pdo=True)
    p.array(0x6046, "vl velocity min max amount", U32, "rw", "0x00000000", 2,
            lambda s: ["", "vl velocity min amount", "vl velocity max amount"][s])
    p.record(0x6048, "vl velocity acceleration", [(1, "Delta speed", U32, "rw", "0x00000000"),
                                                   (2, "Delta time", U16, "rw", "0x0000")])
    p.record(0x6049, "vl velocity deceleration", [(1, "Delta speed", U32, "rw", "0x00000000"),
                                                   (2, "Delta time", U16, "rw", "0x0000")])
    p.var(0x605A, "Quick stop option code", "O", I16, "rw", "2")
    p.var(0x605B, "Shutdown option code", "O", I16, "rw", "0")
    p.var(0x605C, "Disable operation option code", "O", I16, "rw", "1")
    p.var(0x605D, "Halt option code", "O", I16, "rw", "1")
    p.var(0x605E, "Fault reaction option code", "O", I16, "rw", "2")
    p.var(0x6060, "Modes of operation", "O", I8, "rww", "0", pdo=True)
    p.var(0x6061, "Modes of operation display", "O", I8, "ro", "0", pdo=True)
    p.var(0x6062, "Position demand value", "O", I32, "ro", "0", pdo=True)
    p.var(0x6063, "Position actual internal value", "O", I32, "ro", "0", pdo=True)
    p.var(0x6064, "Position actual value", "O", I32, "ro", "0", pdo=True)
    p.var(0x6065, "Following error window", "O", U32, "rw", "0x00000000")
    p.var(0x6066, "Following error time out", "O", U16, "rw", "0x0000")
    p.var(0x6067, "Position window", "O", U32, "rw", "0x00000000")
    p.var(0x6068, "Position window time", "O", U16, "rw", "0x0000")
    p.var(0x606C, "Velocity actual value", "O", I32, "ro", "0", pdo=True)
    p.var(0x6071, "Target torque", "O", I16, "rww", "0", pdo=True)
    p.var(0x6072, "Max torque", "O", U16, "rw", "0x0000", pdo=True)
    p.var(0x6077, "Torque actual value", "O", I16, "ro", "0", pdo=True)
    p.var(0x607A, "Target position", "O", I32, "rww", "0", pdo=True)
    p.var(0x607C, "Home offset", "O", I32, "rw", "0")
    p.array(0x607D, "Software position limit", I32, "rw", "0", 2,
            lambda s: ["", "Min position limit", "Max position limit"][s])
    p.var(0x6081, "Profile velocity", "O", U32, "rw", "0x00000000", pdo=True)
    p.var(0x6083, "Profile acceleration", "O", U32, "rw", "0x00000000", pdo=True)
    p.var(0x6084, "Profile deceleration", "O", U32, "rw", "0x00000000", pdo=True)
    p.var(0x6085, "Quick stop deceleration", "O", U32, "rw", "0x00000000")
    p.var(0x6086, "Motion profile type", "O", I16, "rw", "0")
    p.var(0x6098, "Homing method", "O", I8, "rw", "0")
    p.array(0x6099, "Homing speeds", U32, "rw", "0x00000000", 2,
            lambda s: ["", "Speed during search for switch", "Speed during search for zero"][s])
    p.var(0x609A, "Homing acceleration", "O", U32, "rw", "0x00000000")
    p.var(0x60FF, "Target velocity", "O", I32, "rww", "0", pdo=True)
    p.var(0x6502, "Supported drive modes", "O", U32, "ro", "0x00000000", allowed=RO)

p = P("CiA 402 - Device profile for drives and motion control", ["Objects of the first axis (0x6000 to 0x67FF)."])
drive_core(p)
p.write("v402.codb")

p = P("CiA 402 - Drives and motion control, later edition",
      ["The objects of the earlier edition with offsets, touch probes, interpolation and digital I/O."])
drive_core(p)
p.var(0x6007, "Abort connection option code", "O", I16, "rw", "1")
p.var(0x60B0, "Position offset", "O", I32, "rww", "0", pdo=True)
p.var(0x60B1, "Velocity offset", "O", I32, "rww", "0", pdo=True)
p.var(0x60B2, "Torque offset", "O", I16, "rww", "0", pdo=True)
p.var(0x60B8, "Touch probe function", "O", U16, "rww", "0x0000", pdo=True)
p.var(0x60B9, "Touch probe status", "O", U16, "ro", "0x0000", pdo=True)
p.var(0x60BA, "Touch probe 1 positive edge", "O", I32, "ro", "0", pdo=True)
p.var(0x60BB, "Touch probe 1 negative edge", "O", I32, "ro", "0", pdo=True)
p.record(0x60C2, "Interpolation time period", [(1, "Interpolation time period value", U8, "rw", "0x01"),
                                                (2, "Interpolation time index", I8, "rw", "-3")])
p.var(0x60E0, "Positive torque limit value", "O", U16, "rw", "0x0000", pdo=True)
p.var(0x60E1, "Negative torque limit value", "O", U16, "rw", "0x0000", pdo=True)
p.var(0x60F4, "Following error actual value", "O", I32, "ro", "0", pdo=True)
p.var(0x60FD, "Digital inputs", "O", U32, "ro", "0x00000000", pdo=True)
p.array(0x60FE, "Digital outputs", U32, "rww", "0x00000000", 2, lambda s: ["", "Physical outputs", "Bit mask"][s], pdo=True)
p.write("v402_v3.codb")

p = P("CiA 404 - Device profile for measuring devices and closed-loop controllers",
      ["Analogue input function blocks, 4 channels."])
channels(p, 0x6110, "AI sensor type", U16, "rw", "0x0000", 4, "AI sensor type")
channels(p, 0x6112, "AI operating mode", U8, "rw", "0x01", 4, "AI operating mode")
channels(p, 0x6124, "AI input offset", R32, "rw", "0", 4, "AI input offset")
channels(p, 0x6126, "AI input scaling 1 FV", R32, "rw", "0", 4, "AI input scaling 1 FV")
channels(p, 0x6130, "AI input PV", R32, "ro", "0", 4, "AI input PV", pdo=True)
channels(p, 0x6131, "AI physical unit PV", U32, "rw", "0x00000000", 4, "AI physical unit PV")
channels(p, 0x6132, "AI decimal digits PV", U8, "rw", "0x00", 4, "AI decimal digits PV")
channels(p, 0x6150, "AI status", U8, "ro", "0x00", 4, "AI status", pdo=True)
channels(p, 0x7100, "AI input FV", I16, "ro", "0", 4, "AI input FV", pdo=True)
channels(p, 0x7130, "AI input PV 16-bit", I16, "ro", "0", 4, "AI input PV", pdo=True)
p.write("v404.codb")

p = P("CiA 405 - Interface and device profile for IEC 61131-3 programmable devices",
      ["Network variables, 8 of each kind."])
for base, name, dtype, default in [(0xA000, "Integer8", I8, "0"), (0xA040, "Unsigned8", U8, "0x00"),
                                   (0xA0C0, "Integer16", I16, "0"), (0xA100, "Unsigned16", U16, "0x0000"),
                                   (0xA1C0, "Integer32", I32, "0"), (0xA200, "Unsigned32", U32, "0x00000000"),
                                   (0xA240, "Real32", R32, "0")]:
    channels(p, base, "Dynamic %s input" % name, dtype, "ro", default, 8, "%s input" % name, pdo=True)
    channels(p, base + 0x400, "Dynamic %s output" % name, dtype, "rww", default, 8, "%s output" % name, pdo=True)
p.write("v405.codb")

p = P("CiA 406 - Device profile for encoders", ["Single-turn and multi-turn encoders, one position channel."])
p.var(0x6000, "Operating parameters", "O", U16, "rw", "0x0000")
p.var(0x6001, "Measuring units per revolution", "O", U32, "rw", "0x00001000")
p.var(0x6002, "Total measuring range in measuring units", "O", U32, "rw", "0x01000000")
p.var(0x6003, "Preset value", "O", U32, "rw", "0x00000000")
p.var(0x6004, "Position value", "M", U32, "ro", "0x00000000", pdo=True)
channels(p, 0x6030, "Speed value", I16, "ro", "0", 1, "Speed value channel", pdo=True)
p.var(0x6200, "Cyclic timer", "O", U16, "rw", "0x0000")
p.var(0x6500, "Operating status", "O", U16, "ro", "0x0000")
p.var(0x6501, "Singleturn resolution", "O", U32, "const", "0x00001000", allowed=RO)
p.var(0x6502, "Number of distinguishable revolutions", "O", U16, "const", "0x1000", allowed=RO)
p.var(0x6503, "Alarms", "O", U16, "ro", "0x0000", pdo=True)
p.var(0x6504, "Supported alarms", "O", U16, "const", "0x0000", allowed=RO)
p.var(0x6505, "Warnings", "O", U16, "ro", "0x0000", pdo=True)
p.var(0x6506, "Supported warnings", "O", U16, "const", "0x0000", allowed=RO)
p.var(0x6507, "Profile and software version", "O", U32, "const", "0x00000000", allowed=RO)
p.var(0x6508, "Operating time", "O", U32, "ro", "0x00000000")
p.var(0x6509, "Offset value", "O", I32, "ro", "0")
p.var(0x650B, "Serial number", "O", U32, "ro", "0x00000000")
p.write("v406.codb")

p = P("CiA 408 - Device profile for fluid power technology",
      ["Proportional valves and hydrostatic transmissions: device and valve position objects."])
p.var(0x6040, "Device control word", "M", U16, "rww", "0x0000", pdo=True)
p.var(0x6041, "Device status word", "M", U16, "ro", "0x0000", pdo=True)
p.var(0x6042, "Device mode", "O", I8, "rww", "1", pdo=True)
p.var(0x6043, "Device control mode", "O", I8, "rww", "1", pdo=True)
p.var(0x6051, "Device version", "O", VS, "const", "", allowed=RO)
p.var(0x6052, "Device code number", "O", VS, "const", "", allowed=RO)
p.var(0x6053, "Device serial number", "O", VS, "const", "", allowed=RO)
p.var(0x6300, "Valve spool position set-point", "O", I16, "rww", "0", pdo=True)
p.var(0x6301, "Valve spool position actual value", "O", I16, "ro", "0", pdo=True)
p.write("v408.codb")

p = P("CiA 410 - Device profile for inclinometers", ["Longitudinal and lateral slope, 16-bit and 32-bit."])
p.var(0x6000, "Resolution", "O", U16, "rw", "0x000A")
for base, axis in [(0x6010, "long16"), (0x6020, "lateral16")]:
    p.var(base, "Slope %s" % axis, "C", I16, "ro", "0", pdo=True)
    p.var(base + 1, "Slope %s operating parameter" % axis, "O", U8, "rw", "0x00")
    p.var(base + 2, "Slope %s preset value" % axis, "O", I16, "rw", "0")
    p.var(base + 3, "Slope %s offset" % axis, "O", I16, "ro", "0")
    p.var(base + 4, "Differential slope %s offset" % axis, "O", I16, "rw", "0")
p.var(0x6110, "Slope long32", "C", I32, "ro", "0", pdo=True)
p.var(0x6120, "Slope lateral32", "C", I32, "ro", "0", pdo=True)
p.write("v410.codb")

def simple_profile(fname, title, notes, objects):
    p = P(title, notes)
    for o in objects:
        if o[0] == "var":
            p.var(*o[1:])
        else:
            channels(p, *o[1:])
    p.write(fname)

simple_profile("v413.codb", "CiA 413 - Device profile for truck gateways",
    ["Gateway status and the data of the vehicle interface."],
    [("var", 0x6000, "Gateway status", "M", U16, "ro", "0x0000", True),
     ("var", 0x6001, "Gateway control", "O", U16, "rww", "0x0000", True),
     ("var", 0x6010, "Vehicle speed", "O", U16, "ro", "0x0000", True),
     ("var", 0x6011, "Engine speed", "O", U16, "ro", "0x0000", True),
     ("var", 0x6020, "Brake status", "O", U8, "ro", "0x00", True),
     ("arr", 0x6030, "Trailer lamp status", U8, "ro", "0x00", 4, "Lamp group", True)])
simple_profile("v415.codb", "CiA 415 - Application profile for sensors in road construction machinery",
    ["Height and slope sensors of a paver."],
    [("var", 0x6000, "Sensor type", "M", U16, "ro", "0x0000"),
     ("var", 0x6001, "Sensor status", "M", U16, "ro", "0x0000", True),
     ("var", 0x6010, "Distance value", "O", I32, "ro", "0", True),
     ("var", 0x6011, "Distance offset", "O", I32, "rw", "0"),
     ("var", 0x6020, "Slope value", "O", I16, "ro", "0", True),
     ("var", 0x6021, "Slope offset", "O", I16, "rw", "0")])
simple_profile("v416.codb", "CiA 416 - Application profile for building door control",
    ["Door control and door status of one door."],
    [("var", 0x6000, "Door control word", "M", U16, "rww", "0x0000", True),
     ("var", 0x6001, "Door status word", "M", U16, "ro", "0x0000", True),
     ("var", 0x6010, "Door position", "O", U16, "ro", "0x0000", True),
     ("var", 0x6020, "Opening speed", "O", U16, "rw", "0x0000"),
     ("var", 0x6021, "Closing speed", "O", U16, "rw", "0x0000"),
     ("arr", 0x6030, "Door sensor status", U8, "ro", "0x00", 4, "Sensor", True)])
simple_profile("v417.codb", "CiA 417 - Application profile for lift control systems",
    ["Virtual inputs and outputs and the car position of one lift."],
    [("arr", 0x6000, "Virtual input mapping", U32, "rw", "0x00000000", 8, "Virtual input"),
     ("arr", 0x6001, "Virtual output mapping", U32, "rw", "0x00000000", 8, "Virtual output"),
     ("var", 0x6383, "Position value", "O", U32, "ro", "0x00000000", True),
     ("var", 0x6390, "Speed value car", "O", I16, "ro", "0", True),
     ("var", 0x6391, "Acceleration value car", "O", I16, "ro", "0", True),
     ("arr", 0x6400, "Door control word", U16, "rww", "0x0000", 4, "Door", True),
     ("arr", 0x6401, "Door status word", U16, "ro", "0x0000", 4, "Door", True)])
simple_profile("v418.codb", "CiA 418 - Device profile for battery modules",
    ["Battery status, capacity, temperature and charge state."],
    [("var", 0x6000, "Battery status", "M", U8, "ro", "0x00", True),
     ("var", 0x6001, "Battery type", "O", U8, "ro", "0x00"),
     ("var", 0x6002, "Ah capacity", "O", U16, "ro", "0x0000"),
     ("var", 0x6003, "Maximum charge current", "O", U16, "ro", "0x0000"),
     ("var", 0x6010, "Temperature", "O", I16, "ro", "0", True),
     ("var", 0x6060, "Battery voltage", "M", U32, "ro", "0x00000000", True),
     ("var", 0x6070, "Charge current requested", "O", U16, "ro", "0x0000", True),
     ("var", 0x6081, "State of charge", "O", U8, "ro", "0x00", True)])
simple_profile("v419.codb", "CiA 419 - Device profile for battery chargers",
    ["Charger status and the charge values it works with."],
    [("var", 0x6000, "Battery status", "O", U8, "rww", "0x00", True),
     ("var", 0x6010, "Temperature", "O", I16, "rww", "0", True),
     ("var", 0x6050, "Charger status word", "M", U16, "ro", "0x0000", True),
     ("var", 0x6052, "Charger current", "O", U16, "ro", "0x0000", True),
     ("var", 0x6060, "Battery voltage", "O", U32, "rww", "0x00000000", True),
     ("var", 0x6070, "Charge current requested", "O", U16, "rww", "0x0000", True),
     ("var", 0x6081, "State of charge", "O", U8, "rww", "0x00", True)])
simple_profile("v447.codb", "CiA 447 - Application profile for special-purpose car add-on devices",
    ["Vehicle state information that add-on devices share."],
    [("var", 0x6000, "Vehicle state", "M", U16, "ro", "0x0000", True),
     ("var", 0x6001, "Ignition status", "O", U8, "ro", "0x00", True),
     ("var", 0x6010, "Vehicle speed", "O", U16, "ro", "0x0000", True),
     ("var", 0x6020, "Battery voltage", "O", U16, "ro", "0x0000", True),
     ("arr", 0x6100, "Light control", U8, "rww", "0x00", 8, "Light", True),
     ("arr", 0x6101, "Light status", U8, "ro", "0x00", 8, "Light", True)])

eb = {
    "454-2": ("battery virtual device", [
        ("var", 0x6000, "Battery status", "M", U16, "ro", "0x0000", True),
        ("var", 0x6010, "Battery voltage", "M", U32, "ro", "0x00000000", True),
        ("var", 0x6011, "Battery current", "O", I32, "ro", "0", True),
        ("var", 0x6020, "State of charge", "O", U8, "ro", "0x00", True),
        ("var", 0x6030, "Battery temperature", "O", I16, "ro", "0", True)]),
    "454-4": ("voltage converter virtual device", [
        ("var", 0x6000, "Converter status", "M", U16, "ro", "0x0000", True),
        ("var", 0x6001, "Converter control", "M", U16, "rww", "0x0000", True),
        ("var", 0x6010, "Output voltage set-point", "O", U32, "rww", "0x00000000", True),
        ("var", 0x6011, "Output current limit", "O", U32, "rww", "0x00000000", True),
        ("var", 0x6020, "Output voltage actual value", "O", U32, "ro", "0x00000000", True)]),
    "454-5": ("motor controller virtual device", [
        ("var", 0x6000, "Motor controller status", "M", U16, "ro", "0x0000", True),
        ("var", 0x6001, "Motor controller control", "M", U16, "rww", "0x0000", True),
        ("var", 0x6010, "Assistance level", "O", U8, "rww", "0x00", True),
        ("var", 0x6020, "Vehicle speed", "O", U16, "ro", "0x0000", True),
        ("var", 0x6030, "Motor temperature", "O", I16, "ro", "0", True)]),
    "454-6": ("display virtual device", [
        ("var", 0x6000, "Display status", "M", U16, "ro", "0x0000", True),
        ("var", 0x6010, "Selected assistance level", "O", U8, "ro", "0x00", True),
        ("var", 0x6020, "Trip distance", "O", U32, "rw", "0x00000000"),
        ("var", 0x6021, "Total distance", "O", U32, "ro", "0x00000000")]),
    "454-7": ("security device virtual device", [
        ("var", 0x6000, "Security status", "M", U16, "ro", "0x0000", True),
        ("var", 0x6001, "Security control", "M", U16, "rww", "0x0000", True),
        ("var", 0x6010, "Lock state", "O", U8, "ro", "0x00", True)]),
}
for part, (what, objs) in eb.items():
    simple_profile("v%s.codb" % part, "CiA %s - Energy management systems, %s" % (part, what),
                   ["Objects of the %s." % what], objs)

files = sorted(f for f in os.listdir(OUT) if f.endswith(".codb"))
with open(os.path.join(OUT, "codb.qrc"), "w", newline="\n") as fh:
    fh.write('<RCC>\n    <qresource prefix="/codb">\n')
    for f in files:
        fh.write("        <file>%s</file>\n" % f)
    fh.write("    </qresource>\n</RCC>\n")
print(len(files), files)
