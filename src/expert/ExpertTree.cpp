/*
 * Builds the expert tree as a flat list of keyed nodes and takes such keys apart again.
 * LoadExpertTree reads the class lookup once, then goes through the bus slot and the loop slots:
 * each fitted module gets its node, its driver is loaded, and a class is added when both the
 * lookup and the driver carry it. For loop modules the digits of the id decide how many instances
 * a class gets. Children name their parents by key, so a parent has to be added first. A failure
 * on the way ends the build but keeps the nodes made so far.
 */
#include "expert/ExpertTree.h"

#include "drivers/DriverDocument.h"
#include "drivers/ParameterListDocument.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"
#include "system/SystemSlots.h"

#include <QSet>
#include <cmath>

namespace {

// Images of the shared tree picture list.
constexpr int RootImage = 1, Collapsed = 2, Expanded = 3, EmptySlot = 4, BusUnnamed = 10, LoopUnnamed = 11;

// Position 1 is the last character. An id too short for the position is read at its first
// character, so position 6 of a four-character id reads index 0. The limit of 127 is needed
// because isDigit also accepts the digits of other scripts.
int digitAt(const QString& id, int fromRight)
{
    const int i = id.size() >= fromRight ? int(id.size()) - fromRight : 0;
    if (id.isEmpty() || !id[i].isDigit() || id[i].unicode() > 127)
        throw Failure(Failure::TypeMismatch,
                      QStringLiteral("The module id %1 has no digit where its shape is read").arg(id));
    return id[i].digitValue();
}

// The numbers the record query "[Class=n]" compares by value: n read as a
// number (NaN when it is none).
double queryNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text with an exponent counts as no number: "4.0" gives 4, while "1e1" gives NaN.
    return ok && !text.trimmed().contains(QLatin1Char('e'), Qt::CaseInsensitive) ? v : std::nan("");
}

// The number stays text because it goes into the node keys as written; only present() compares it
// by value.
struct ClassRecord {
    QString moduleType, number, name;
};

class Builder {
public:
    ExpertTree tree;

    void add(const QString& key, const QString& parent, const QString& text, int image, int selected)
    {
        // Tested before anything is stored, so the first node of a repeated key stays in the tree
        // and the second never enters it.
        if (keys_.contains(key))
            throw Failure(35602, QStringLiteral("Key is not unique in collection: ") + key);
        keys_.insert(key);
        tree.nodes.push_back({key, parent, text, image, selected});
    }

    void addModuleNode(qint16 slot, int unnamedImage)
    {
        const QString id = Slots().SlotModuleType[slot];
        const QString name = Slots().SlotModuleName[slot];
        const QString key = QString::number(slot) + QStringLiteral("_Mod");
        // A name that already holds the id is not given it twice. Otherwise the id follows in
        // brackets, and the node has the same picture selected or not.
        if (name.contains(id))
            add(key, QStringLiteral("Top"), name, Collapsed, Expanded);
        else
            add(key, QStringLiteral("Top"), name + QStringLiteral(" [ ") + id + QStringLiteral(" ]"), unnamedImage,
                unnamedImage);
    }

private:
    QSet<QString> keys_;
};

// The class numbers (by value) that a module's driver records carry.
QSet<double> classesOf(const DriverDocument& driver)
{
    QSet<double> out;
    for (const pugi::xml_node& r : driver.records()) {
        const pugi::xml_node c = r.child("Class");
        if (!c)
            continue;
        // NaN must stay out of the set: it equals nothing, itself included, so a lookup could
        // never find it.
        const double v = queryNumber(Xml::text(c));
        if (!std::isnan(v))
            out.insert(v);
    }
    return out;
}

bool present(const QSet<double>& classes, const QString& number)
{
    const double v = queryNumber(number);
    return !std::isnan(v) && classes.contains(v);
}

} // namespace

LoopModuleShape ReadLoopModuleShape(const QString& moduleId)
{
    LoopModuleShape s;
    s.loops = digitAt(moduleId, 6);
    // With one loop, an id ending in "100012" gives three outputs (second digit from the right is
    // 1) and heaterBreak 2. The last two digits are read in that case alone, so with three or four
    // loops they need not be digits.
    switch (s.loops) {
    case 1:
        s.outputs = digitAt(moduleId, 2) != 0 ? 3 : 2;
        s.heaterBreak = digitAt(moduleId, 1);
        break;
    case 3:
        s.outputs = 6;
        s.heaterBreak = 1;
        break;
    case 4:
        s.outputs = 6;
        s.heaterBreak = 0;
        break;
    default: break;
    }
    return s;
}

// The number is matched as text, so "04" is not class 4 and falls through to the single instance
// at the end. With three loops, class 1 gives 6 instances, class 4 gives 6 and class 6 gives 3.
int LoopClassInstances(const QString& n, const LoopModuleShape& s, bool& shown)
{
    shown = true;
    if (n == QLatin1String("0") || n == QLatin1String("2") || n == QLatin1String("3") || n == QLatin1String("5")) {
        shown = s.loops >= 1;
        return s.loops;
    }
    if (n == QLatin1String("1")) {
        shown = s.outputs >= 1;
        return s.outputs;
    }
    if (n == QLatin1String("4")) {
        shown = 2 * s.loops >= 1;
        return 2 * s.loops;
    }
    // heaterBreak only decides whether the class shows; the count is the loops. That count comes
    // back even when shown is false, so a caller must test shown first.
    if (n == QLatin1String("6")) {
        shown = s.heaterBreak >= 1;
        return s.loops;
    }
    if (n == QLatin1String("14")) {
        shown = false;
        return 0;
    }
    return 1;
}

ExpertTree LoadExpertTree(bool modulesExpanded)
{
    // Declared outside the try block so that the nodes survive a failure and can still be
    // returned.
    Builder b;
    try {
        b.add(QStringLiteral("Top"), QString(), LangText(QStringLiteral("MAIN40")), RootImage, RootImage);
        // Without the class lookup (named where it was first met) the
        // modules' nodes stand alone.
        pugi::xml_document lookup;
        // Stays empty when the lookup does not load, and the class loops below then add nothing.
        QVector<ClassRecord> classes;
        if (LoadLookupFile(lookup, ClassLookupFile()))
            for (const pugi::xml_node& r : Xml::elementsNamed(lookup, "class_lookup"))
                classes.push_back({RequiredChild(r, "Module_Type"), RequiredChild(r, "Class_Number"),
                                   RequiredChild(r, "Class_Name")});

        // One document serves all slots in turn, so classesOf has to run between one loadDriver
        // call and the next.
        DriverDocument driver;
        // A module left out where it was put into its slot (not installed, or
        // one of its files does not load: the open names it in its one
        // report) shows its node alone, and nothing of it is read or reported
        // again. A driver that does not load now is named; its node stands
        // alone too, and the modules after it show.
        const auto loadDriver = [&driver](qint16 slot) {
            if (SlotModuleShownAlone(slot))
                return false;
            const QString id = Slots().SlotModuleType[slot];
            if (driver.load(id, false))
                return true;
            Xml::reportLoadFailureNaming(DriverFile(id));
            return false;
        };
        const QString bus = Slots().SlotModuleType[BusSlot];
        // A module kept as the file stores it (not installed, or its driver
        // files did not load) shows as the system tree shows it, not as a
        // fitted module; it has nothing to show below it.
        if (SlotModuleKept(BusSlot))
            b.add(QStringLiteral("9_Mod"), QStringLiteral("Top"), SystemSlots::NodeText(BusSlot), EmptySlot, EmptySlot);
        else if (bus != QLatin1String("NULL"))
            b.addModuleNode(BusSlot, BusUnnamed);
        // Unlike the loop slots, a kept bus module is not skipped before this point; it is
        // loadDriver that turns it down.
        if (bus != QLatin1String("NULL") && loadDriver(BusSlot)) {
            const QSet<double> present_ = classesOf(driver);
            for (const ClassRecord& c : classes) {
                if (c.moduleType != QLatin1String("BCM") || !present(present_, c.number))
                    continue;
                // These keys must equal, character for character, what nodeKeyOf in the grid fill
                // makes of a descriptor, or the node's grid has no rows.
                b.add(QStringLiteral("9_Cls") + c.number, QStringLiteral("9_Mod"), c.name, Collapsed, Expanded);
                b.add(QStringLiteral("9_Ins") + c.number, QStringLiteral("9_Cls") + c.number, QStringLiteral("1"),
                      Collapsed, Expanded);
            }
        }
        for (qint16 s = FirstSlot; s <= LastLoopSlot; ++s) {
            const QString id = Slots().SlotModuleType[s];
            const QString slotKey = QString::number(s);
            if (id == QLatin1String("NULL") || id.isEmpty()) {
                b.add(slotKey + QStringLiteral("_Mod"), QStringLiteral("Top"), LangText(QStringLiteral("MAIN26")),
                      EmptySlot, EmptySlot);
                continue;
            }
            if (SlotModuleKept(s)) {
                b.add(slotKey + QStringLiteral("_Mod"), QStringLiteral("Top"), SystemSlots::NodeText(s), EmptySlot,
                      EmptySlot);
                continue;
            }
            b.addModuleNode(s, LoopUnnamed);
            if (!loadDriver(s))
                continue;
            // An id without the expected digits throws here, after its module node was added; the
            // slots after it then get no nodes.
            const LoopModuleShape shape = ReadLoopModuleShape(id);
            const QSet<double> present_ = classesOf(driver);
            for (const ClassRecord& c : classes) {
                if (c.moduleType != QLatin1String("LCM") || !present(present_, c.number))
                    continue;
                bool shown = false;
                const int count = LoopClassInstances(c.number, shape, shown);
                if (!shown)
                    continue;
                const QString classKey = slotKey + QStringLiteral("_Cls") + c.number;
                b.add(classKey, slotKey + QStringLiteral("_Mod"), c.name, Collapsed, Expanded);
                // Keys count from 0 and labels from 1: class 4 of a one-loop module in slot 3
                // gives "3_Ins4-0" shown as "1" and "3_Ins4-1" shown as "2".
                for (int i = 0; i < count; ++i)
                    b.add(slotKey + QStringLiteral("_Ins") + c.number + QLatin1Char('-') + QString::number(i), classKey,
                          QString::number(i + 1), Collapsed, Expanded);
            }
        }
        // Set last, so both flags stay false when a failure ended the build.
        b.tree.expandRoot = true;
        b.tree.expandModules = modulesExpanded;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("RecipeLoadExpertTreeHandler"));
    }
    return b.tree;
}

ExpertNodeKey ExpertNodeKey::parse(const QString& key)
{
    ExpertNodeKey k;
    if (key == QLatin1String("Top")) {
        k.kind = Root;
        return k;
    }
    // Five characters are the slot digit and the four of the kind, which makes the cuts below
    // valid.
    if (key.size() < 5 || !key[0].isDigit())
        return k;
    // One digit only, and not checked against the slot range here; callers that index the slot
    // tables do that themselves.
    k.slot = static_cast<qint16>(key[0].digitValue());
    const QStringView kind = QStringView(key).mid(1, 4);
    const QString rest = key.mid(5);
    if (kind == u"_Mod") {
        k.kind = Module;
    } else if (kind == u"_Cls") {
        k.kind = Class;
        k.classNumber = rest;
    } else if (kind == u"_Ins") {
        k.kind = Instance;
        // "3_Ins4-1" gives class "4" and instance 1; "9_Ins4" has no dash and gives instance 0.
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        k.classNumber = dash < 0 ? rest : rest.left(dash);
        k.instance = dash < 0 ? 0 : rest.mid(dash + 1).toInt();
    }
    return k;
}

bool ModuleNodeShowsNothing(const QString& key)
{
    const ExpertNodeKey k = ExpertNodeKey::parse(key);
    // The range test has to come before SlotModuleType is indexed, since a key may carry slot 0.
    return k.kind == ExpertNodeKey::Module && k.slot >= FirstSlot && k.slot <= BusSlot
           && Slots().SlotModuleType[k.slot] != QLatin1String("NULL") && SlotModuleShownAlone(k.slot);
}
