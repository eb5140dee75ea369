/*
 * Builds the table of bus wizard descriptions and answers lookups in it by form name, item id or
 * control name. The table is made on the first request and then kept for the rest of the run, so
 * the references and pointers handed out stay valid; the launchers installed for the wizards hold
 * references to its entries. Within a description the parts are tied together by plain strings and
 * positions: a screen shows controls by name, an item gives its screen's place counted from 1, and
 * some flags are set by item index. The compiler checks none of these ties.
 */
#include "fieldbus/BusWizards.h"

namespace {

using K = BusItemKind;

// Fields not set here keep the defaults of BusItem, so the second control and the list tag stay
// empty. An address of true makes the dialog give the box its number keys and its check on
// leaving.
BusItem text(const char* id, const char* control, int screen, bool address)
{
    BusItem i;
    i.id = QString::fromLatin1(id);
    i.kind = K::Text;
    i.control = QString::fromLatin1(control);
    i.screen = screen;
    i.addressBox = address;
    return i;
}

// The tag is given apart from the screen because it doesn't follow from it: in CANopen the list on
// screen 2 has screen21 and the one on screen 3 has screen12.
BusItem list(const char* id, const char* control, const char* tag, int screen)
{
    BusItem i;
    i.id = QString::fromLatin1(id);
    i.kind = K::List;
    i.control = QString::fromLatin1(control);
    i.screenTag = QString::fromLatin1(tag);
    i.screen = screen;
    return i;
}

BusItem ipHalf(const char* id, const char* first, const char* second)
{
    BusItem i;
    i.id = QString::fromLatin1(id);
    i.kind = K::IpHalf;
    i.control = QString::fromLatin1(first);
    i.secondControl = QString::fromLatin1(second);
    // Both halves of an address lie on the first screen, so a wizard that uses them must put the
    // octet row first in its screens.
    i.screen = 1;
    return i;
}

BusScreen screen(const char* description, const char* name, QStringList shown)
{
    // The order must be that of the fields in BusScreen. The first two are both strings, so
    // swapping them would still compile and would exchange the description and the field label.
    return {QString::fromLatin1(description), QString::fromLatin1(name), std::move(shown)};
}

// Gives seven names, the four boxes and then the three dots. The boxes must come first: the dialog
// selects the text of the first name at the opening, which is IP1 here.
QStringList octetRow() { return OctetBoxes() + OctetDotLabels(); }

// The location texts of a wizard's traps: the opening's, the screen
// change's and the list load's as given; those of Next, Back, Cancel and
// Finish made from the form's name and the handler's.
BusLocations locations(const char* form, const char* opening, const char* screenChange, const char* loadCombo)
{
    const QString f = QString::fromLatin1(form);
    // The address buffer's text is left empty, which stands for the opening's text.
    BusLocations l;
    l.opening = QString::fromLatin1(opening);
    l.screenChange = QString::fromLatin1(screenChange);
    l.loadCombo = QString::fromLatin1(loadCombo);
    // With the form "WizModbus" this gives "ErrWizModbusNextClickHandler". The form's letter case
    // is carried over unchanged, and the back text says Prev.
    l.next = QStringLiteral("Err") + f + QStringLiteral("NextClickHandler");
    l.back = QStringLiteral("Err") + f + QStringLiteral("PrevClickHandler");
    l.cancel = QStringLiteral("Err") + f + QStringLiteral("CancelClickHandler");
    l.finish = QStringLiteral("Err") + f + QStringLiteral("FinishClickHandler");
    return l;
}

// Builds the descriptions one by one and appends a copy of each, so a description has to be
// complete before it is appended.
QVector<BusWizardDescription> makeDescriptions()
{
    QVector<BusWizardDescription> all;

    BusWizardDescription mb;
    mb.form = QStringLiteral("WizModbus");
    mb.wizardFileName = QStringLiteral("wizModbus");
    mb.titleKey = QStringLiteral("WZMB1");
    mb.titleLabel = QStringLiteral("WizMBlabel1");
    mb.screens = {screen("WZMB2", "WZMB6", {"modAddress"}), screen("WZMB3", "WZMB7", {"DataRate"}),
                  screen("WZMB4", "WZMB8", {"DataFormat"}), screen("WZMB5", "WZMB9", {"WatchDog"})};
    // The control names must match those in the screens letter for letter, since a field is made
    // visible only when its screen lists its name.
    mb.items = {text("WizMB1", "modAddress", 1, true), list("WizMB2", "DataRate", "screen12", 2),
                list("WizMB3", "DataFormat", "screen13", 3), list("WizMB4", "WatchDog", "screen14", 4)};
    // The opening has no trap of its own: the launcher's reports it.
    mb.locations = locations("WizModbus", "ErrMaintrvWizardsdblClickHandler", "ErrModbusWizardsScreenChangeHandler",
                             "ErrmodbusWizLoadComboHandler");
    all << mb;

    BusWizardDescription co;
    co.form = QStringLiteral("wizCanopen");
    co.wizardFileName = QStringLiteral("wizCanopen");
    co.titleKey = QStringLiteral("WZCO1");
    co.titleLabel = QStringLiteral("WizCOlabel1");
    co.screens = {screen("WZCO2", "WZCO5", {"NodeAddress"}), screen("WZCO9", "WZCO8", {"networkNodeID"}),
                  screen("WZCO3", "WZCO6", {"DataRate"}), screen("WZCO4", "WZCO7", {"Watchdog"})};
    // The items follow the screens and not their ids: WizCO4 comes second because its list is on
    // screen 2.
    co.items = {text("WizCO1", "NodeAddress", 1, true), list("WizCO4", "networkNodeID", "screen21", 2),
                list("WizCO2", "DataRate", "screen12", 3), list("WizCO3", "Watchdog", "screen13", 4)};
    // Index 1 is the networkNodeID list, so this line has to change with the order of the items
    // above.
    co.items[1].recomputeAtFinish = true;
    co.addressLimitsInLocale = true;
    co.locations = locations("wizCanopen", "ErrwizCANopenWizardFormLoad", "ErrCANopneWizardsScreenChangeHandler",
                             "ErrWizCanOpenWizLoadComboHandler");
    // These texts must be set after the call above, which replaces the whole structure. The form's
    // name would have given "ErrwizCanopenNextClickHandler", which differs from the text wanted
    // here, and so do the other three.
    co.locations.addressBuffer = QStringLiteral("ErrWizCanOpenGet_Address_BufferHandler");
    co.locations.next = QStringLiteral("ErrWizCanOpenNextClickHandler");
    co.locations.back = QStringLiteral("errWizCanOpenPrecClickHandler");
    co.locations.cancel = QStringLiteral("ErrWizCanOPenCancelClickHandler");
    co.locations.finish = QStringLiteral("ErrWizCanOpenFinishClickHandler");
    all << co;

    BusWizardDescription dn;
    dn.form = QStringLiteral("WizDeviceNet");
    dn.wizardFileName = QStringLiteral("wizDevicenet");
    dn.titleKey = QStringLiteral("WZDN1");
    dn.titleLabel = QStringLiteral("WizDNlabel1");
    dn.screens = {screen("WZDN2", "WZDN5", {"Macid"}), screen("WZDN3", "WZDN6", {"DataRate"}),
                  screen("WZDN4", "WZDN7", {"Watchdog"})};
    dn.items = {text("WizDN1", "Macid", 1, true), list("WizDN2", "DataRate", "screen12", 2),
                list("WizDN3", "Watchdog", "screen13", 3)};
    dn.locations = locations("WizDeviceNet", "ErrwizDeviceNetWizardFormLoad", "ErrDeviceNetWizardsScreenChangeHandler",
                             "ErrDeviceNetWizLoadComboHandler");
    all << dn;

    BusWizardDescription pb;
    pb.form = QStringLiteral("wizprofibus");
    pb.wizardFileName = QStringLiteral("wizProfibus");
    pb.titleKey = QStringLiteral("WZPB1");
    pb.titleLabel = QStringLiteral("WizPBlabel1");
    pb.screens = {screen("WZPB2", "WZPB5", {"PBAddress"}), screen("WZPB3", "WZPB6", {"ByteOrder"}),
                  screen("WZPB4", "WZPB7", {"Watchdog"})};
    pb.items = {text("WizPB1", "PBAddress", 1, true), list("WizPB2", "ByteOrder", "screen12", 2),
                list("WizPB3", "Watchdog", "screen13", 3)};
    // The form's name is in lower case here, so the Next text becomes
    // "ErrwizprofibusNextClickHandler".
    pb.locations = locations("wizprofibus", "ErrwizProfibusWizardFormLoad", "ErrProfibusWizardsScreenChangeHandler",
                             "ErrProfiBusWizLoadComboHandler");
    all << pb;

    BusWizardDescription eip;
    eip.form = QStringLiteral("WizEthernetIP");
    eip.wizardFileName = QStringLiteral("wizEthernetIP");
    eip.titleKey = QStringLiteral("WZEIP1");
    eip.titleLabel = QStringLiteral("WizEIPlabel1");
    eip.screens = {screen("WZEIP2", "WZEIP4", octetRow()), screen("WZEIP3", "WZEIP5", {"Watchdog"})};
    // Two items share the one octet screen, each covering two neighbouring boxes, so the watchdog
    // list is the third item but lies on screen 2.
    eip.items = {ipHalf("WizEIP1", "IP1", "IP2"), ipHalf("WizEIP2", "IP3", "IP4"),
                 list("WizEIP3", "Watchdog", "screen12", 2)};
    eip.locations = locations("WizEthernetIP", "ErrwizEthernetIPWizardFormLoad",
                              "ErrEthernetIPWizardsScreenChangeHandler", "ErrEthernetIPWizLoadComboHandler");
    all << eip;

    BusWizardDescription tcp;
    tcp.form = QStringLiteral("WizModbusTCP");
    tcp.wizardFileName = QStringLiteral("wizModbusTCP");
    tcp.titleKey = QStringLiteral("WZMBTCP1");
    tcp.titleLabel = QStringLiteral("WizMBTCPlabel1");
    tcp.screens = {screen("WZMBTCP2", "WZMBTCP4", octetRow()), screen("WZMBTCP6", "WZMBTCP7", {"PortAddress"}),
                   screen("WZMBTCP3", "WZMBTCP5", {"Watchdog"})};
    // The port comes before the watchdog although its id is the higher one.
    tcp.items = {ipHalf("WizMBTCP1", "IP1", "IP2"), ipHalf("WizMBTCP2", "IP3", "IP4"),
                 text("WizMBTCP4", "PortAddress", 2, false), list("WizMBTCP3", "Watchdog", "screen12", 3)};
    // Index 2 is the port, as the two address halves take 0 and 1. The port isn't an address box,
    // so the dialog doesn't check it on leaving; the whole number is asked for at Finish.
    tcp.items[2].wholePort = true;
    tcp.wholeFirstOctetWithoutPoint = true;
    tcp.locations = locations("WizModbusTCP", "ErrWizModbusTCPWizardFormLoad", "ErrModbusTCPWizardsScreenChangeHandler",
                              "ErrModbusTCPWizLoadComboHandler");
    all << tcp;

    return all;
}

} // namespace

const QStringList& OctetBoxes()
{
    // The order is the order of typing: the dialog finds the next box by its position here, and
    // after the last one goes on to the Next button.
    static const QStringList boxes = {QStringLiteral("IP1"), QStringLiteral("IP2"), QStringLiteral("IP3"),
                                      QStringLiteral("IP4")};
    return boxes;
}

const QStringList& OctetDotLabels()
{
    // The entry at a position is the dot that follows the box at that position, so Label3 stands
    // between IP2 and IP3. There is one fewer than the boxes, which leaves no dot after IP4.
    static const QStringList labels = {QStringLiteral("Label1"), QStringLiteral("Label3"), QStringLiteral("Label2")};
    return labels;
}

QStringList BusWizardDescription::fieldControls() const
{
    QStringList controls;
    // A flag rather than appending at once, because an address has two halves and the dot labels
    // must be listed once. EtherNet/IP gives IP1, IP2, IP3, IP4, Watchdog, Label1, Label3, Label2.
    bool octets = false;
    for (const BusItem& i : items) {
        controls << i.control;
        if (i.kind == BusItemKind::IpHalf) {
            controls << i.secondControl;
            octets = true;
        }
    }
    if (octets)
        controls << OctetDotLabels();
    return controls;
}

// The match is exact, letter case included, and the result is null when no item has the id. The
// pointer leads into this description's own items, so it must not outlive them or a change to the
// list.
const BusItem* BusWizardDescription::item(const QString& id) const
{
    for (const BusItem& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

const BusItem* BusWizardDescription::itemOfControl(const QString& control) const
{
    // An empty second control is skipped, or an empty name would match the first item that has
    // just one control. IP4 finds the item of IP3 and IP4, while a dot label belongs to no item
    // and gives null.
    for (const BusItem& i : items)
        if (i.control == control || (!i.secondControl.isEmpty() && i.secondControl == control))
            return &i;
    return nullptr;
}

const QVector<BusWizardDescription>& BusWizardDescriptions()
{
    // Built once, on the first call. The table is constant because adding to it later could move
    // its entries away from the pointers and references already given out.
    static const QVector<BusWizardDescription> all = makeDescriptions();
    return all;
}

// The form's name is compared with its letter case, and it isn't always the same as the wizard
// file name: "WizModbus" is found, "wizModbus" gives null.
const BusWizardDescription* BusWizardByForm(const QString& form)
{
    for (const BusWizardDescription& d : BusWizardDescriptions())
        if (d.form == form)
            return &d;
    return nullptr;
}
