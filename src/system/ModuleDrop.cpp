#include "system/ModuleDrop.h"

#include "documents/EntryTexts.h"
#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/NumberText.h"
#include "drivers/Resolvers.h"
#include "drivers/ScaledNumber.h"
#include "model/Lookups.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"
#include "system/ModuleCommands.h"
#include "system/SystemSlots.h"

bool CheckDropKind(qint16 kind, int slot, const QString& busNodeText, bool& clearArm)
{
    clearArm = false;
    QString refusal;
    if (kind == DriverBus && slot != BusSlot) {
        refusal = LangText(QStringLiteral("SYSCO9"));
        clearArm = true;
    } else if (kind == DriverLoop && slot == BusSlot) {
        refusal = LangText(QStringLiteral("SYS10"));
        clearArm = true;
    } else if (kind == DriverLoop && busNodeText == SystemSlots::NoBusModuleText) {
        refusal = LangText(QStringLiteral("SYS17"));
    } else if (kind != DriverBus && kind != DriverLoop) {
        // Only driver nodes start a drag; anything else fits nothing.
        clearArm = true;
        return false;
    } else {
        return true;
    }
    Prompt::msgBox(refusal, Prompt::OKOnly);
    return false;
}

ReplaceAnswer AskReplace(const QString& moduleId, int slot, const QString& nodeText)
{
    if (SystemSlots::IsEmptySlotText(slot, nodeText))
        return ReplaceAnswer::Fit;
    // Replacing a module removes its settings: No is the default button of
    // every question here, so Enter keeps the module.
    constexpr int style = Prompt::YesNo | Prompt::DefaultButton2;
    const QString question = LangText(QStringLiteral("SYS11")) + QStringLiteral(" '") + moduleId + QStringLiteral("' ")
                             + LangText(QStringLiteral("SYS12")) + QStringLiteral(" '") + nodeText
                             + QStringLiteral("'");
    if (slot == BusSlot) {
        const auto a = Prompt::msgBox(question + QLatin1Char('?'), style, QStringLiteral("Adding A Bus Module"));
        return a == Prompt::Yes ? ReplaceAnswer::Fit : ReplaceAnswer::No;
    }
    const auto a = Prompt::msgBox(question + QLatin1Char(' ') + LangText(QStringLiteral("SYS13")) + QLatin1Char(' ')
                                      + QString::number(slot) + QLatin1Char('?'),
                                  style, QStringLiteral("Adding A Loop Module"));
    if (a != Prompt::Yes)
        return ReplaceAnswer::No;
    if (Prompt::msgBox(LangText(QStringLiteral("MAIN53")), style) != Prompt::Yes)
        return ReplaceAnswer::NoToConfirm;
    return ReplaceAnswer::Fit;
}

EvaluationOutcome EvaluateDropField(DriverField field, const pugi::xml_node& record, const QString& moduleId, int slot,
                                    const DriverDocument& driver)
{
    return EvaluateDriverFieldOutcome(field, record, moduleId, static_cast<qint16>(slot), driver, DropRules(field));
}

QString DropListCode(const ValueListIndex& valueLists, const QString& recordNumber, const QString& shown)
{
    return valueLists.codeOf(recordNumber, shown);
}

namespace {

qint16 int16Child(const pugi::xml_node& record, const char* name)
{
    try {
        return ToInt16(RequiredChild(record, name));
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral("%1 in element %2").arg(f.description(), QString::fromUtf8(name)));
    }
}

Failure inRecord(const std::exception& e, const QString& moduleId, const pugi::xml_node& record)
{
    const auto* f = dynamic_cast<const Failure*>(&e);
    const QString text = f ? f->description() : QString::fromUtf8(e.what());
    return Failure(f ? f->number() : Failure::InvalidProcedureCall,
                   QStringLiteral("record %1 of the driver file of %2 cannot be read (%3)")
                       .arg(Xml::childText(record, "Record_Number"), moduleId, text),
                   f ? f->source() : QString());
}

// Appends the descriptor of one record for the slot being fitted.
void appendRecord(const pugi::xml_node& record, const QString& moduleId, int slot, const DriverDocument& driver,
                  const ValueListIndex& valueLists, const QString& sep)
{
    const EvaluationOutcome dp = EvaluateDropField(DriverField::Decimal_Points, record, moduleId, slot, driver);
    QString defaultValue = EvaluateDropField(DriverField::Default_Value, record, moduleId, slot, driver).value;
    const QString maximum = EvaluateDropField(DriverField::Maximum_Value, record, moduleId, slot, driver).value;
    const QString minimum = EvaluateDropField(DriverField::Minimum_Value, record, moduleId, slot, driver).value;

    const QString controlType = RequiredChild(record, "Control_Type");
    const bool list = IsListControl(controlType);
    QString raw = list ? DropListCode(valueLists, RequiredChild(record, "Record_Number"), defaultValue) : defaultValue;

    // A Decimal_Points chain that matches nothing gives 0, as when the
    // module is loaded from a file: the module can always be fitted.
    const qint16 decimals = DecimalPointsOf(dp, 0);
    // One decimal for a number default written without one; a list
    // parameter keeps the text and the device code its list gave.
    if (ValueDecimalPlaces(controlType, decimals) > 0 && !defaultValue.contains(sep)) {
        defaultValue += sep + QLatin1Char('0');
        raw = defaultValue;
    }

    // The limits are kept within the register, as the load of a file keeps them.
    const DescriptorPtr added = LiveDescriptors().Add(
        static_cast<qint16>(slot), int16Child(record, "Record_Number"), int16Child(record, "Class"),
        int16Child(record, "Instance"), int16Child(record, "Parameter_Address"), RequiredChild(record, "Module_Name"),
        int16Child(record, "Version_Major"), int16Child(record, "Version_Minor"), RequiredChild(record, "Module_Type"),
        RequiredChild(record, "Data_Type"), int16Child(record, "Bit_Offset"), int16Child(record, "Number_of_Bits"),
        RequiredChild(record, "Attribute"), RequiredChild(record, "Storage_Location"),
        RequiredChild(record, "Expert_View_Access"), RequiredChild(record, "Configuration_Wizard_Access"),
        RequiredChild(record, "Data_Assembly_Access"), maximum, minimum, defaultValue, decimals, controlType, QString(),
        RequiredChild(record, "Help_Index"), raw);
    KeepLimitsInRegister(*added);
}

} // namespace

bool FitModule(const QString& driverName, int slot, DriverKind kind)
{
    if (slot < FirstSlot || slot > BusSlot)
        throw Failure::subscriptOutOfRange();
    // One parse of each file for the whole drop, the resolvers included.
    const FileScope scope;
    // The module as the installation names it, whatever the letter case of
    // the name given (its driver folder's, say).
    const QString installed = InstalledModuleName(driverName);
    const QString& moduleId = installed.isEmpty() ? driverName : installed;
    const auto driverFile = DriverDocument::open(moduleId);
    if (!driverFile->loaded())
        return false;
    const DriverDocument& driver = *driverFile;
    const auto valueLists = ValueListIndex::open(moduleId);
    if (!valueLists->loaded())
        return false;

    // The texts the slot will carry are looked up before anything changes.
    const bool bus = slot == BusSlot && kind == DriverBus;
    const bool loop = slot != BusSlot && kind == DriverLoop;
    const QString name = bus ? LangText(QStringLiteral("WZ12")) : loop ? SystemSlots::LoopModuleName(slot) : QString();
    // A module of another type frees the entries that named the slot.
    const bool replaces = (bus || loop) && ReplacesModuleType(slot, moduleId);
    const QString diag54 = replaces ? LangText(QStringLiteral("DIAG54")) : QString();
    // The lists of a bus module kept as the file stores it kept their texts.
    const bool listsWereKept = bus && SlotModuleKept(BusSlot);

    if (!State().descriptors.LiveDescriptors)
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    coll_Descriptor& live = LiveDescriptors();
    SlotTables& tables = Slots();
    const qint32 before = live.Count();
    if (before + 1 > MaxDescriptorPosition)
        throw ParameterListFull();
    const qint16 previousFirst = tables.SlotFirstDescriptor[slot];
    const QString sep = LocaleSeparator();

    // A failure part-way leaves the live set and the slot's range as they were.
    auto restore = [&] {
        while (live.Count() > before)
            live.Remove(live.Count());
        tables.SlotFirstDescriptor[slot] = previousFirst;
    };
    tables.SlotFirstDescriptor[slot] = static_cast<qint16>(before + 1);
    for (const pugi::xml_node& record : driver.records()) {
        try {
            appendRecord(record, moduleId, slot, driver, *valueLists, sep);
        } catch (const std::exception& e) {
            restore();
            throw inRecord(e, moduleId, record);
        }
    }
    if (live.Count() > MaxDescriptorPosition) {
        restore();
        throw ParameterListFull();
    }

    const bool wasFitted = SystemSlots::IsFitted(slot) && !tables.SlotModuleType[slot].isEmpty();
    tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    if (bus || loop) {
        tables.SlotModuleType[slot] = moduleId;
        tables.SlotModuleName[slot] = name;
    }
    ForgetKeptModule(slot);
    if (replaces)
        FreeSlotEntries(slot, diag54);
    // A module of the same type keeps the entries: they take its name. The
    // lists a kept bus module left as written take the names of now.
    if (listsWereKept)
        RelabelEntries();
    else
        RelabelEntries(slot);
    if (wasFitted)
        RemoveRecipeKeys(slot);
    SetRecipeKeysAfterDrop(slot);
    return true;
}

Failure ParameterListFull()
{
    return Failure(Failure::Overflow,
                   QStringLiteral("the configuration's parameter list would run past position %1, the last the "
                                  "slot tables can name (every module fitted, replaced or cloned since the "
                                  "configuration was opened adds its parameters to it); save the configuration "
                                  "and open it again, which starts the list afresh, then try again")
                       .arg(MaxDescriptorPosition));
}

QString DropFailedText(const QString& moduleId, int slot, const std::exception& failure, bool fitted)
{
    const QString cause = QString::fromUtf8(failure.what()); // a Failure's description
    if (fitted)
        return QStringLiteral("The module \"%1\" was fitted in slot %2, but the system tree could not show it: %3.")
            .arg(moduleId, QString::number(slot), cause);
    return QStringLiteral("The module \"%1\" was not fitted in slot %2: %3.\r\n\r\nThe slot keeps what it held.")
        .arg(moduleId, QString::number(slot), cause);
}
