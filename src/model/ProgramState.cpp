/*
 * Makes the one ProgramState object at the first State() call; the helpers here and the header's
 * short accessors all work on that object. ReDeclareVars empties the data areas and forgets kept
 * modules, while StartDescriptorsAfresh replaces the descriptor list and zeroes the slot ranges;
 * neither calls the other. SlotModuleKept reads both the kept element and the range, and the
 * not-installed test and the saved list names build on its answer.
 */
#include "model/ProgramState.h"

#include "model/ErrorReporting.h"

namespace {
ProgramState* g_state = nullptr;
} // namespace

ProgramState& State()
{
    if (!g_state)
        g_state = new ProgramState;
    return *g_state;
}

void ResetProgramState()
{
    // The log is closed while its owner still exists. References taken from State() before this
    // call dangle once the object is deleted.
    State().diagnosticsLog.close();
    delete g_state;
    g_state = new ProgramState;
    ResetLayerStates();
}

QString LangText(const QString& key)
{
    const auto& texts = State().LanguageTexts;
    // The key as given wins; only when it is absent is its capital form tried, "Open" before
    // "OPEN".
    auto it = texts.constFind(key);
    if (it == texts.constEnd()) // the language file's keys are held in capitals
        it = texts.constFind(key.toUpper());
    if (it == texts.constEnd())
        throw Failure::invalidArgument();
    return it.value();
}

QString LangTextOr(const QString& key)
{
    try {
        return LangText(key);
    } catch (const std::exception&) {
        return QString();
    }
}

void SetCommunicationDefaults()
{
    auto& c = State().comm;
    c.BaudRate = 57600;
    c.ParityText = QStringLiteral("None");
    c.DeviceAddress = 96;
    c.ProtocolName = QStringLiteral("Modbus");
    c.DataBits = 8;
    c.StopBits = 1;
}

void SetDecimalSeparator(const QString& separator)
{
    auto& l = State().locale;
    l.DecimalSeparator = separator;
    l.NumberFormatFolder = NumberFormatFolderOf(separator);
}

QString NumberFormatFolderOf(const QString& separator)
{
    return separator == QLatin1String(".") ? QStringLiteral("En") : QStringLiteral("Eu");
}

void ReDeclareVars()
{
    auto& s = State();
    auto& a = Assemblies();
    try {
        a.RDALength = 0;
        a.WDALength = 0;
        a.RDAHighWater = 0;
        a.WDAHighWater = 0;
        // Without a monitor list the reset stops here: the four lengths above are already 0, but
        // the tables, kept modules and SystemChanged stay untouched.
        if (!s.trvReadParams)
            throw Failure::objectRequired();
        s.trvReadParams->clear();
        a.DABitWordCount = 0;
        a.DAWordsUsed = 0;
        s.PLCType.clear();
        s.PLCProductName.clear();
        // Only what was written since the last reset is emptied (the tables
        // hold over 100,000 texts, mostly empty).
        for (auto* table : {&a.ReadWordSource, &a.WriteWordSource, &a.ReadTreeWords, &a.WriteTreeWords, &a.ReadWordKey,
                            &a.WriteWordKey, &a.ReadWordValue, &a.WriteWordValue})
            table->reset();
        // The tree bit tables run from 1 to 259, a different array type, so they cannot join the
        // loop above.
        a.WriteTreeBits.reset();
        a.ReadTreeBits.reset();
        for (auto* table : {&a.ReadBitKey, &a.ReadBitValue, &a.WriteBitKey, &a.WriteBitValue})
            table->reset();
        for (int slot = FirstSlot; slot <= BusSlot; ++slot)
            ForgetKeptModule(slot);
        s.flags.SystemChanged = true;
    } catch (const std::exception&) {
        ReportError(s.flags.ShowErrorMessages, QStringLiteral("ErrReDeclareVars"));
    }
}

void StartDescriptorsAfresh()
{
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    for (int slot = FirstSlot; slot <= BusSlot; ++slot) {
        Slots().SlotFirstDescriptor[slot] = 0;
        Slots().SlotLastDescriptor[slot] = 0;
    }
}

bool SlotModuleKept(int slot)
{
    const SlotTables& t = Slots();
    // A range is empty when first exceeds last: 1 to 0 is empty, 0 to 0 is not. After
    // StartDescriptorsAfresh no slot therefore counts as kept until its range is set again.
    return t.SlotKeptModule[slot] != nullptr && t.SlotFirstDescriptor[slot] > t.SlotLastDescriptor[slot];
}

bool SlotModuleNotInstalled(int slot)
{
    return SlotModuleKept(slot) && Slots().SlotKeptReason[slot] != KeptModuleReason::DriverFilesDidNotLoad;
}

void ForgetKeptModule(int slot)
{
    SlotTables& t = Slots();
    t.SlotKeptModule[slot].reset();
    t.SlotKeptReason[slot] = KeptModuleReason::DriverFilesDidNotLoad;
    if (slot == BusSlot) {
        t.KeptAssembliesName.reset();
        t.KeptMonitorListName.reset();
    }
}

namespace {
QString savedListName(const std::optional<QString>& kept)
{
    // A stored Name alone is not enough: once the bus slot no longer counts as kept, its module id
    // is used.
    return kept && SlotModuleKept(BusSlot) ? *kept : Slots().SlotModuleType[BusSlot];
}
} // namespace

QString SavedAssembliesName() { return savedListName(Slots().KeptAssembliesName); }

QString SavedMonitorListName() { return savedListName(Slots().KeptMonitorListName); }

QString KeptModuleHasNoValues(const QString& toDo)
{
    return QStringLiteral("The driver files of this module did not load: it has no values to %1.").arg(toDo);
}
