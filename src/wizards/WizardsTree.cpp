/*
 * Turns the slot tables and the driver lookup into the flat node list of the wizards tree, and
 * reads the meaning back out of the node keys. BuildWizardNodes writes slot number, module id and
 * wizard token into the keys; WizardKindOfKey, SlotOfNode and ModuleIdOfKey take them apart again,
 * so a key format changed on one side has to change on the other. A node names its parent by
 * index, so a parent is appended before its children. Between calls nothing is kept here but
 * constant word tables.
 */
#include "wizards/WizardsTree.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "system/SystemSlots.h"

#include <pugixml.hpp>

namespace {

// Pictures of the shared 16 x 16 image list.
constexpr int RootPicture = 1;
constexpr int EmptySlotPicture = 4;
constexpr int WizardPicture = 5;
constexpr int BusModulePicture = 10;
constexpr int LoopModulePicture = 11;

// Takes ASCII 0 to 9 alone, so a digit of another script throws instead of giving a number outside
// 0 to 9.
int digitOf(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw Failure::typeMismatch();
    return c.unicode() - '0';
}

bool isEmptySlot(const QString& moduleType) { return moduleType.isEmpty() || moduleType == QLatin1String("NULL"); }

// The driver lookup, loaded once for one build or one summary.
class DriverLookup {
public:
    DriverLookup()
    {
        // When the file does not load, records_ stays empty: lastField then gives empty texts and
        // first a null node.
        if (LoadLookupFile(doc_, DriverLookupFile()))
            records_ = Xml::elementsNamed(doc_.document_element(), "driver_lookup");
    }
    // The field of the last record of the id (Load_Driver_Lookup's rule).
    QString lastField(const QString& moduleId, const char* field) const
    {
        // The search does not stop at a match, so with two records of one id the second one's
        // field is returned, even when it is empty.
        QString result;
        for (const pugi::xml_node& r : records_)
            if (Xml::childText(r, "Module_Name") == moduleId)
                result = Xml::childText(r, field);
        return result;
    }
    // The first record of the id (the summary's rule); null when none.
    pugi::xml_node first(const QString& moduleId) const
    {
        for (const pugi::xml_node& r : records_)
            if (Xml::childText(r, "Module_Name") == moduleId)
                return r;
        return {};
    }

private:
    // The nodes in records_ are handles into this document and own nothing, so it has to live as
    // long as they are used.
    pugi::xml_document doc_;
    QVector<pugi::xml_node> records_;
};

} // namespace

int ModuleLoopCount(const QString& moduleId)
{
    if (moduleId.isEmpty())
        throw Failure::invalidArgument();
    // Counting from the end makes the length of the id's front part irrelevant: eight characters
    // give index 2. The empty id was refused above, so index 0 exists for a short one.
    const int at = moduleId.size() >= 6 ? int(moduleId.size()) - 6 : 0;
    return digitOf(moduleId[at]);
}

int HeaterCurrentFlag(const QString& moduleId)
{
    switch (ModuleLoopCount(moduleId)) {
    // The last character has to be a digit too, or this throws. An id ending in "100002" has loop
    // count 1 and gives 2.
    case 1: return digitOf(moduleId.back());
    case 3: return 1;
    default: return 0; // 4, and the kinds the wizards do not tell apart
    }
}

void BuildWizardNodes(QVector<WizardNode>& out)
{
    // Returns the index of the node just appended, which its children take as parent. It counts
    // what `out` already held, so the links also hold when the list was not empty at the start.
    const auto add = [&out](const QString& key, const QString& text, int picture, int parent) {
        out.append(WizardNode {key, text, picture, parent});
        return int(out.size()) - 1;
    };
    const DriverLookup lookup;
    const SlotTables& table = Slots();

    const int root = add(QStringLiteral("Top"), LangText(QStringLiteral("MAIN40")), RootPicture, -1);
    const QString busId = table.SlotModuleType[BusSlot];
    // A bus module that is not installed shows as the system tree shows it;
    // it has no settings, only the send (which says why it cannot run) and
    // the read-back.
    const bool busNotInstalled = SlotModuleNotInstalled(BusSlot);
    // One whose driver files did not load is named so too; its settings
    // wizard says why it cannot run.
    const bool busKept = SlotModuleKept(BusSlot);
    // SlotOfNode reads the leading 9 back as the slot, for this node and, through the parent key,
    // for the nodes under it.
    const int bus = add(QStringLiteral("9_Mod_") + busId,
                        busKept ? SystemSlots::NodeText(BusSlot)
                                : table.SlotModuleName[BusSlot] + QStringLiteral(" [ ") + busId + QStringLiteral(" ]"),
                        busKept ? EmptySlotPicture : BusModulePicture, root);
    if (!busNotInstalled)
        add(QStringLiteral("9WIZ_BCM"), lookup.lastField(busId, "Module_Title"), WizardPicture, bus);
    add(QStringLiteral("9WIZ_SR"), LangText(QStringLiteral("ME51")), WizardPicture, bus);
    add(QStringLiteral("9WIZ_RR"), LangText(QStringLiteral("ME52")), WizardPicture, bus);
    if (!busNotInstalled && !lookup.lastField(busId, "File_Type").isEmpty())
        add(QStringLiteral("9WIZ_PLC"), LangText(QStringLiteral("PLC5")), WizardPicture, bus);

    for (int s = FirstSlot; s <= LastLoopSlot; ++s) {
        const QString slot = QString::number(s);
        const QString id = table.SlotModuleType[s];
        // Has to come before HeaterCurrentFlag, which throws on an empty id and also on "NULL",
        // whose first character is no digit.
        if (isEmptySlot(id)) {
            add(slot + QStringLiteral("_Mod"), LangText(QStringLiteral("MAIN26")), EmptySlotPicture, root);
            continue;
        }
        // Worked out before the module node is appended, so an id that throws here leaves no
        // half-built slot in `out`.
        const int heater = HeaterCurrentFlag(id);
        // A module kept as the file stores it shows as the system tree shows
        // it; its wizards say why they cannot run.
        const bool kept = SlotModuleKept(s);
        const int module = add(slot + QStringLiteral("_Mod_") + id,
                               kept ? SystemSlots::NodeText(s)
                                    : table.SlotModuleName[s] + QStringLiteral(" [ ") + id + QStringLiteral(" ]"),
                               kept ? EmptySlotPicture : LoopModulePicture, root);
        // For id X in slot 3 the clone key is "X_WIZ_CLONE-3": ModuleIdOfKey reads the X and
        // WizardKindOfKey the CLONE. SlotOfNode does not use the 3 but the parent's key,
        // "3_Mod_X".
        const auto wizard = [&](const char* kind, const char* textKey) {
            add(id + QStringLiteral("_WIZ_") + QLatin1String(kind) + QLatin1Char('-') + slot,
                LangText(QString::fromLatin1(textKey)), WizardPicture, module);
        };
        wizard("LOOPCONFIG", "LCWZ1");
        wizard("OUTPUTCONFIG", "OCWZ1");
        if (heater > 0)
            wizard("HEATCONFIG", "HCCWZ2");
        wizard("LOOPCALIB", "LCBWZ1");
        wizard("CLONE", "CWZ1");
    }
}

WizardKind WizardKindOfKey(const QString& key)
{
    const int at = key.indexOf(QLatin1String("WIZ_"));
    if (at < 0)
        return WizardKind::None;
    // The 4 is the length of "WIZ_": "9WIZ_SR" leaves "SR", and "X_WIZ_CLONE-3" leaves "CLONE-3",
    // which is then cut at the dash.
    QString token = key.mid(at + 4);
    const int dash = token.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        token.truncate(dash);
    // These words have to match the tokens BuildWizardNodes puts into its keys; a token without an
    // entry here opens nothing.
    static const std::pair<const char*, WizardKind> kinds[] = {
        {"BCM", WizardKind::BusSettings},
        {"SR", WizardKind::SendRecipe},
        {"RR", WizardKind::ReadRecipe},
        {"LOOPCONFIG", WizardKind::LoopConfiguration},
        {"HEATCONFIG", WizardKind::HeaterCurrent},
        {"OUTPUTCONFIG", WizardKind::OutputConfiguration},
        {"LOOPCALIB", WizardKind::LoopCalibration},
        {"CLONE", WizardKind::CloneModule},
        {"PLC", WizardKind::PLCDetails},
    };
    for (const auto& [word, kind] : kinds)
        if (token == QLatin1String(word))
            return kind;
    return WizardKind::None;
}

BusSettingsWizard BusSettingsWizardOf(const QString& wizardFileName)
{
    // Whole names are compared, so "wizModbus" does not catch "wizModbusTCP" and the order of the
    // entries is free.
    static const std::pair<const char*, BusSettingsWizard> forms[] = {
        {"wizModbus", BusSettingsWizard::Modbus},         {"wizCanopen", BusSettingsWizard::Canopen},
        {"wizDevicenet", BusSettingsWizard::DeviceNet},   {"wizProfibus", BusSettingsWizard::Profibus},
        {"wizEthernetIP", BusSettingsWizard::EthernetIP}, {"wizModbusTCP", BusSettingsWizard::ModbusTCP},
    };
    for (const auto& [name, form] : forms)
        if (wizardFileName == QLatin1String(name))
            return form;
    return BusSettingsWizard::None;
}

int SlotOfNode(const QString& key, const QString& parentKey)
{
    // Loop wizard keys begin with the module id, not the slot, hence the parent's key. "9WIZ_SR"
    // has its "WIZ" at index 1 and goes the same way to "9_Mod_...".
    const QString& from = key.indexOf(QLatin1String("WIZ"), 1) >= 0 ? parentKey : key;
    if (from.isEmpty())
        return 0;
    const QChar c = from[0];
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

QString ModuleIdOfKey(const QString& key)
{
    const int at = key.indexOf(QLatin1Char('_'));
    // Gives an id only for loop wizard keys; "9WIZ_SR" gives "9WIZ", and "Top", having no
    // underscore, comes back whole.
    return at < 0 ? key : key.left(at);
}

ModuleSummary SummaryOfSlot(int slot, const QString& nodeText)
{
    ModuleSummary summary;
    // The slot indexes the tables below, so the range is tested first; the root's slot 0 ends
    // here.
    if (slot < FirstSlot || slot > BusSlot || nodeText == QLatin1String("No Module"))
        return summary;
    const DriverLookup lookup;
    const QString id = Slots().SlotModuleType[slot];
    const pugi::xml_node record = lookup.first(id);
    // Leaves before the name is set, so a summary is not half filled when the slot table has a
    // name but the lookup has no record.
    if (!record)
        return summary;
    summary.name = Slots().SlotModuleName[slot];
    summary.type = Xml::childText(record, "Module_Type") + QStringLiteral(" [") + id + QLatin1Char(']');
    summary.version = Xml::childText(record, "Version_Major") + State().locale.DecimalSeparator
                      + Xml::childText(record, "Version_minor");
    return summary;
}

QString KeptModuleWizardText(WizardKind kind, int slot)
{
    if (slot < FirstSlot || slot > BusSlot || !SlotModuleKept(slot))
        return QString();
    // A new wizard kind that shows module values has to be listed here; under the default it would
    // open on a kept module.
    switch (kind) {
    case WizardKind::BusSettings:
    case WizardKind::LoopConfiguration:
    case WizardKind::HeaterCurrent:
    case WizardKind::OutputConfiguration: return KeptModuleHasNoValues(QStringLiteral("configure"));
    case WizardKind::LoopCalibration: return KeptModuleHasNoValues(QStringLiteral("calibrate"));
    default: return QString(); // the clone wizard says so itself; the others need no module values
    }
}
