#include "transfer/ReadRecipe.h"

#include "documents/EntryTexts.h"
#include "documents/StoredEntries.h"

#include "drivers/ParameterKey.h"
#include "documents/ValuesReport.h"
#include "drivers/ControlType.h"
#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverLoader.h"
#include "drivers/EntryKey.h"
#include "drivers/DriverRecordFields.h"
#include "drivers/ExpressionEngine.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "drivers/ValueLists.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "model/Conversions.h"
#include "model/Delay.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"
#include "system/ModuleCommands.h"
#include "transfer/ReadValue.h"
#include "transfer/TransferState.h"

#include <QDir>
#include <QHash>
#include <memory>
#include <optional>

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr qint16 BusAddress = 60; // 0x60 in digit form

void log(const QString& text) { State().diagnosticsLog.write(text); }

QString hex4(quint16 w) { return QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper(); }

// Everything a read-back replaces, kept so that a read that does not
// complete leaves the configuration as it was.
class Snapshot {
public:
    Snapshot()
        : slots_(Slots()), live_(State().descriptors.LiveDescriptors),
          assemblies_(std::make_unique<DataAssemblyTables>(Assemblies())),
          identities_(Transfer().headers.HeaderParam9Table)
    {}
    void restore()
    {
        Slots() = slots_;
        State().descriptors.LiveDescriptors = live_;
        Assemblies() = *assemblies_;
        Transfer().headers.HeaderParam9Table = identities_;
    }

private:
    SlotTables slots_;
    DescriptorCollectionPtr live_;
    std::unique_ptr<DataAssemblyTables> assemblies_;
    decltype(RecipeHeaderTables::HeaderParam9Table) identities_;
};

// Ends a read early: the outcome and what the user is told.
struct ReadFailed {
    ReadOutcome outcome;
    QString detail;
    ModbusReply reply;
};

bool isEmptySlot(const QString& id) { return id.isEmpty() || id == QLatin1String("NULL"); }

// A module type the driver lookup gives no driver for: none is installed,
// or the lookup file does not load.
ReadFailed unknownModule(const QString& module, const QString& kind)
{
    const QStringList unloaded = LookupFilesThatDoNotLoad();
    if (!unloaded.isEmpty() && unloaded.first() == DriverLookupFile())
        return {ReadOutcome::UnknownModule,
                QStringLiteral("%1, whose driver cannot be found: the driver lookup file %2 does not load.")
                    .arg(module, QDir::toNativeSeparators(unloaded.first())),
                {}};
    return {
        ReadOutcome::UnknownModule, QStringLiteral("%1, for which no %2 driver is installed.").arg(module, kind), {}};
}

// The module slot s holds by its identity code: the name the driver lookup
// gives that type as a module of the slot's kind, unless the installation
// holds that name as a module of the other kind. Else the read stops and
// says why: the lookup does not load, the type is a module of the other
// kind (and which), or no driver of the slot's kind is installed for it. A
// name the installation does not hold goes on to its driver files, which
// then do not load.
QString moduleOfIdentity(int s, quint16 code)
{
    const bool bus = s == BusSlot;
    const ModuleKind other = bus ? ModuleKind::Loop : ModuleKind::Bus;
    const QString id = GetModuleNameFromLookup(static_cast<qint16>(code), bus);
    if (!isEmptySlot(id) && InstalledModuleKind(id) != other)
        return id;
    const QString module = bus ? QStringLiteral("The bus module is of type %1").arg(code)
                               : QStringLiteral("Slot %1 holds a module of type %2").arg(s).arg(code);
    const QString otherId = isEmptySlot(id) ? GetModuleNameFromLookup(static_cast<qint16>(code), !bus) : id;
    if (!isEmptySlot(otherId) && InstalledModuleKind(otherId) == other)
        throw ReadFailed {ReadOutcome::UnknownModule,
                          bus ? QStringLiteral("%1, which is the loop module %2; a loop module goes in slots %3 to %4.")
                                    .arg(module, ModuleIdForReport(otherId))
                                    .arg(FirstSlot)
                                    .arg(LastLoopSlot)
                              : QStringLiteral("%1, which is the bus module %2; the bus module goes in slot %3.")
                                    .arg(module, ModuleIdForReport(otherId))
                                    .arg(BusSlot),
                          {}};
    throw unknownModule(module, bus ? QStringLiteral("bus-module") : QStringLiteral("loop-module"));
}

// The monitor list, which no device holds, stays across a read: it is held
// against the modules read as the open holds a file's entries, and what it
// keeps is labelled with their names (as the data-assembly entries are).
QStringList holdMonitorList(StoredEntryCheck& check)
{
    QStringList lines;
    if (const auto& list = State().trvReadParams)
        lines = HoldMonitorList(*list, check);
    RelabelEntries();
    return lines;
}

class ReadBack {
public:
    explicit ReadBack(TransferProgress& progress) : progress_(progress), sep_(LocaleSeparator()) {}

    // The identification of the slots (the slot tables and identities).
    void identify()
    {
        log(CrLf + TransferText("DIAG5"));
        progress_.setStatus(TransferText("DIAG5"));
        progress_.setOverallMaximum(20);
        // The device's modules take the slots: nothing kept from a file stays.
        for (int s = FirstSlot; s <= BusSlot; ++s)
            ForgetKeptModule(s);
        for (qint16 s = FirstSlot; s <= LastLoopSlot; ++s) {
            Slots().SlotModuleType[s] = QStringLiteral("NULL");
            Slots().SlotModuleName[s] = QStringLiteral("NULL");
            const quint16 code = identity(BusAddress, s * 4096 + 0x0F09, s);
            if (code == 0)
                continue;
            const QString id = moduleOfIdentity(s, code);
            Slots().SlotModuleType[s] = id;
            Slots().SlotModuleName[s] = TransferText("MAIN44") + QLatin1Char(' ') + QString::number(s);
            Transfer().headers.HeaderParam9Table[s][0] = code;
            progress_.setOverallMaximum(progress_.overall.maximum + 10);
        }
        Delay(1);
        cancelPoint();
        const quint16 bus = identity(BusAddress, DeviceCommands::BusModuleIdentityRegister, BusSlot);
        // Everything goes through the bus module: a device without one has
        // no configuration that could be held or sent back.
        if (bus == 0)
            throw ReadFailed {ReadOutcome::NoBusModule,
                              QStringLiteral("The device reports no bus module in slot %1: without one there is no "
                                             "configuration to read.")
                                  .arg(BusSlot),
                              {}};
        const QString busId = moduleOfIdentity(BusSlot, bus);
        Slots().SlotModuleType[BusSlot] = busId;
        Slots().SlotModuleName[BusSlot] = TransferText("WZ12");
        Transfer().headers.HeaderParam9Table[BusSlot][0] = bus;
    }

    // The descriptors of every fitted module, the bus module first.
    void readModules()
    {
        log(CrLf + TimeOfDayText() + QLatin1Char(' ') + TransferText("DIAG45"));
        progress_.setStatus(TransferText("DIAG45"));
        StartDescriptorsAfresh();
        for (qint16 s : {9, 1, 2, 3, 4, 5, 6, 7, 8}) {
            progress_.setStatus(s == BusSlot ? TransferText("DIAG57")
                                             : TransferText("DIAG58") + QString::number(s) + TransferText("DIAG59"));
            Delay(1);
            cancelPoint();
            const QString id = Slots().SlotModuleType[s];
            if (isEmptySlot(id))
                continue;
            readModule(s, id);
            progress_.addOverall(10);
            progress_.setStepValue(0);
        }
    }

    // The data-assembly tables from the maps held by the bus module. An
    // entry that names no parameter of the modules read (a slot whose module
    // has gone, say) is left out and named, as the open leaves out a file's.
    void readAssemblies()
    {
        DataAssemblyTables& a = Assemblies();
        clearAssemblyTables(a);
        for (int s = FirstSlot; s <= BusSlot; ++s)
            if (!isEmptySlot(Slots().SlotModuleType[s]))
                entries_.loaded(s);
        progress_.setStatus(TransferText("DIAG60"));
        log(CrLf + TransferText("DIAG42"));
        loadClassNames();

        const ModbusReply header = request(BusAddress, 3, 0x04FF, 1);
        if (!header.ok())
            throw noAnswer(QStringLiteral("the data-assembly header"), header);
        const quint16 h = word(header);
        const int readWords = h >> 8;
        const int totalWords = h & 0xFF;
        progress_.setStepMaximum(totalWords + 1);
        progress_.setStepValue(0);
        for (int i = 0; i < totalWords; ++i) {
            const bool readArea = i < readWords;
            const int k = readArea ? i : i - readWords;
            const ModbusReply r = mapEntry(0x0400 + i);
            const quint16 w = word(r);
            if ((w >> 8) == 0xAA)
                bitWord(readArea, k, w & 0xFF);
            else if (w != 0xFFFF)
                wordEntry(readArea, k, w);
            progress_.addStep(1);
        }
    }

    // The entries of the modules read: the data-assembly map's were held
    // against them, and the monitor list is held by the same check.
    StoredEntryCheck& entryCheck() { return entries_; }
    const QStringList& mapEntriesLeftOut() const { return mapEntriesLeftOut_; }
    const QStringList& defaulted() const { return defaulted_; }
    // The records that took their default: their line says all there is.
    const QSet<const clsDescriptor*>& defaultedRecords() const { return defaultedRecords_; }

private:
    void cancelPoint() const
    {
        if (Transfer().ReadCancelled)
            throw ReadFailed {ReadOutcome::Cancelled, QString(), {}};
    }

    // Every request of the read: none goes out once the user has cancelled,
    // and a cancel made while it waits for its answer ends the read there,
    // answered or not.
    ModbusReply request(qint16 address, qint16 function, qint32 reg, qint32 value) const
    {
        cancelPoint();
        const ModbusReply r = ModbusRequest(address, function, reg, value);
        cancelPoint();
        return r;
    }

    static ReadFailed noAnswer(const QString& what, const ModbusReply& reply)
    {
        QString why = TransferText("DIAG4");
        if (reply.kind == ModbusReply::Kind::Exception)
            why = QStringLiteral("The device refused the request (exception %1).").arg(reply.exceptionCode);
        return ReadFailed {ReadOutcome::NoAnswer, why + QStringLiteral(" (reading %1)").arg(what), reply};
    }

    static quint16 word(const ModbusReply& r)
    {
        return r.registers.isEmpty() ? static_cast<quint16>(r.value) : r.registers.first();
    }

    quint16 identity(qint16 address, qint32 reg, qint16 slot)
    {
        const ModbusReply r = request(address, 3, reg, 1);
        if (!r.ok())
            throw noAnswer(slot == BusSlot ? QStringLiteral("the identity of the bus module")
                                           : QStringLiteral("the identity of slot %1").arg(slot),
                           r);
        return word(r);
    }

    // ---- Modules -----------------------------------------------------------

    void readModule(qint16 slot, const QString& id)
    {
        // The read's own report names the file that does not load, as the
        // open's does: no box of its own.
        const auto driverFile = DriverDocument::open(id, false);
        const auto lists = ValueListIndex::open(id, false);
        if (!driverFile->loaded() || !lists->loaded())
            throw ReadFailed {ReadOutcome::DriverFailed,
                              QStringLiteral("The driver files of module %1 (slot %2) could not be read: %3 does not "
                                             "load.")
                                  .arg(id)
                                  .arg(slot)
                                  .arg(QDir::toNativeSeparators(ModuleFileThatDoesNotLoad(id))),
                              {}};
        const auto comboTexts = ValueListDocument::open(id);
        const DriverDocument& driver = *driverFile;
        coll_Descriptor& live = LiveDescriptors();
        const auto& records = driver.records();
        progress_.setStepMaximum(static_cast<int>(records.size()));
        progress_.setStepValue(0);
        Slots().SlotFirstDescriptor[slot] = static_cast<qint16>(live.Count() + 1);

        const EvaluationContext context = DriverFieldContext(driver, id, slot);
        static const EvaluationRules dpRules = ReadBackRules(DriverField::Decimal_Points);
        static const EvaluationRules defaultRules = ReadBackRules(DriverField::Default_Value);
        using F = RecordFields;
        // The records whose value the device gave cannot be held, and why.
        QVector<std::pair<qint32, QString>> unheld;
        RecordNumberSet held;
        // The number words read with the top bit set, decoded signed until
        // the limits tell which records are unsigned words.
        QVector<TopBitWord> topBitWords;
        for (const pugi::xml_node& record : records) {
            try {
                const RecordFields f(record);
                const qint16 dp = DecimalPointsOf(
                    EvaluateExpression(DriverField::Decimal_Points, f.text(F::Decimal_Points), dpRules, context), 0);
                const QString control = f.text(F::Control_Type);
                const bool list = IsListControl(control);
                const QString attribute = f.text(F::Attribute);
                const QString access = f.text(F::Configuration_Wizard_Access);
                // The driver's default and its device code, as a load gives
                // them.
                const auto driverDefault = [&](QString& value, QString& raw) {
                    value =
                        EvaluateExpression(DriverField::Default_Value, f.text(F::Default_Value), defaultRules, context)
                            .value;
                    raw = list ? lists->codeOf(f.text(F::Record_Number), value) : value;
                };
                QString value, raw;
                if (AccessGrantsRead(attribute) && !IsWriteOnlyAccess(access) && !IsNoAccess(access)) {
                    std::optional<quint16> word;
                    if (const QString why = readValue(slot, f, dp, *comboTexts, value, raw, word); !why.isEmpty()) {
                        // Worked out again below for the values read.
                        unheld.push_back({f.int16(F::Record_Number), why});
                        driverDefault(value, raw);
                    } else {
                        held.insert(f.int16(F::Record_Number));
                        // Which of them are unsigned words is the record's
                        // own rule, asked once its limits are worked out.
                        if (word && *word >= 0x8000)
                            topBitWords.push_back({f.int16(F::Record_Number), *word, dp, control});
                    }
                } else {
                    // A record the read does not read (write-only, or not
                    // read at all) holds the driver's default and its device
                    // code, as a load gives them: a write-only parameter goes
                    // out with it in the next send.
                    driverDefault(value, raw);
                    held.insert(f.int16(F::Record_Number));
                }
                // One decimal for a number without one; a list entry's text
                // and code stay as the list gives them.
                const qsizetype length = value.size();
                AddDecimalWhereMissing(value, control, dp, sep_);
                if (value.size() != length)
                    raw = value;
                live.Add(slot, f.int16(F::Record_Number), f.int16(F::Class), f.int16(F::Instance),
                         f.int16(F::Parameter_Address), f.text(F::Module_Name), f.int16(F::Version_Major),
                         f.int16(F::Version_Minor), f.text(F::Module_Type), f.text(F::Data_Type),
                         f.int16(F::Bit_Offset), f.int16(F::Number_of_Bits), attribute, f.text(F::Storage_Location),
                         f.text(F::Expert_View_Access), access, f.text(F::Data_Assembly_Access), QString(), QString(),
                         value, dp, control, QString(), f.text(F::Help_Index), raw);
            } catch (const ReadFailed&) {
                throw;
            } catch (const std::exception& e) {
                Prompt::msgBox(QStringLiteral("Error ErrReadRecipeModuleHandler"));
                throw ReadFailed {ReadOutcome::DriverFailed,
                                  QStringLiteral("Record %1 of module %2 (slot %3) could not be worked out: %4")
                                      .arg(Xml::childText(record, "Record_Number"), id)
                                      .arg(slot)
                                      .arg(QString::fromUtf8(e.what())),
                                  {}};
            }
            progress_.addStep(1);
            cancelPoint();
        }
        Slots().SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
        // The limits of the values read, worked out as an open works them
        // out from the values it applies (a Fahrenheit loop's in Fahrenheit).
        // A record whose value cannot be held takes the default the driver
        // gives for the values read, as an open gives a value it cannot read.
        // A word read with its top bit set is then decoded again where its
        // record's limits make it an unsigned word (50000, not -15536), and
        // the limits are worked out once more from the values so read.
        try {
            const RecordNumberSet* given = unheld.isEmpty() ? nullptr : &held;
            ReloadDriverLimits(id, slot, nullptr, given);
            if (decodeUnsignedWords(slot, topBitWords))
                ReloadDriverLimits(id, slot, nullptr, given);
        } catch (const std::exception& e) {
            throw ReadFailed {ReadOutcome::DriverFailed,
                              QStringLiteral("The limits of module %1 (slot %2) could not be worked out: %3")
                                  .arg(id)
                                  .arg(slot)
                                  .arg(QString::fromUtf8(e.what())),
                              {}};
        }
        ParameterNames names;
        const DescriptorView view = DescriptorView::live(slot);
        for (const auto& [r, why] : unheld) {
            const DescriptorPtr d = view.at(r);
            defaulted_ << names.of(slot, *d) + QStringLiteral(": ") + why + DefaultTakenText(*d);
            defaultedRecords_.insert(d.get());
        }
    }

    // A number record's word read with its top bit set.
    struct TopBitWord {
        qint32 record = 0;
        quint16 word = 0;
        qint16 decimalPoints = 0;
        QString control;
    };

    // Decodes again, as unsigned words, the words of the records whose
    // limits (worked out for the values read) make them so. True when a
    // value changed.
    bool decodeUnsignedWords(qint16 slot, const QVector<TopBitWord>& words) const
    {
        bool changed = false;
        const DescriptorView view = DescriptorView::live(slot);
        for (const TopBitWord& w : words) {
            const DescriptorPtr d = view.at(w.record);
            if (!d || !IsUnsignedWord(*d))
                continue;
            const ReadValueText t = DecodeReadValue(w.control, false, w.word, w.decimalPoints, sep_, {}, true);
            d->default_value = t.value;
            d->raw_Value = t.raw;
            changed = true;
        }
        return changed;
    }

    // The value of one record from the device, decoded by its control type;
    // `word` the register or coil read (none for the stand-in bytes).
    // Empty, or why the record cannot hold what the device gave (its value
    // is then left to the caller).
    QString readValue(qint16 slot, const RecordFields& f, qint16 dp, const ValueListDocument& comboTexts,
                      QString& value, QString& raw, std::optional<quint16>& w)
    {
        using F = RecordFields;
        const qint16 cls = f.int16(F::Class), instance = f.int16(F::Instance), param = f.int16(F::Parameter_Address);
        const bool bit = IsBitDataType(f.text(F::Data_Type));
        const qint32 reg = Calc_Address(cls, instance, param, slot);
        const qint32 coil = Calc_Address(cls, instance, f.int16(F::Bit_Offset) + (param >= 16 ? 16 : 0), slot);
        const qint16 direct = static_cast<qint16>(60 + slot); // 0x60 + slot in digit form
        const QString what = QStringLiteral("record %1 of slot %2").arg(f.text(F::Record_Number)).arg(slot);
        const qint32 expected = slot == BusSlot ? 0 : Transfer().headers.HeaderParam9Table[slot][0];

        qint16 address = BusAddress;
        bool zeros = false; // a volatile record of a module that is not the one identified
        if (slot != BusSlot && f.text(F::Class) == QLatin1String("15")) {
            const bool identityRecord =
                f.text(F::Instance) == QLatin1String("0") && f.text(F::Parameter_Address) == QLatin1String("9");
            address = identityRecord ? BusAddress : direct;
            const ModbusReply id = request(address, 3, slot * 4096 + 0x0F09, 1);
            if (!id.ok())
                throw noAnswer(QStringLiteral("the identity of slot %1").arg(slot), id);
            if (word(id) != expected)
                return QStringLiteral("the slot no longer holds the module identified (type %1)").arg(word(id));
        } else if (slot != BusSlot && IsVolatileStorage(f.text(F::Storage_Location))
                   && !IsReadOnlyAccess(f.text(F::Attribute))) {
            address = direct;
            const ModbusReply id = request(direct, 3, 0x0F09, 1);
            zeros = !id.ok() || word(id) != expected;
        }

        w.reset();
        if (!zeros) {
            const ModbusReply r = request(address, bit ? 1 : 3, bit ? coil : reg, 1);
            if (!r.ok())
                throw noAnswer(what, r);
            // A one-coil read answers the requested coil in bit 0.
            w = bit ? static_cast<quint16>(r.value & 1) : word(r);
        }
        const QString record = f.text(F::Record_Number);
        const ReadValueText t = DecodeReadValue(f.text(F::Control_Type), bit, w, dp, sep_,
                                                [&](const QString& code) { return comboTexts.value(record, code); });
        value = t.value;
        raw = t.raw;
        // A list code that no entry of the module's value list names.
        if (IsListControl(f.text(F::Control_Type)) && value.isEmpty())
            return QStringLiteral("the device's code %1 is no entry of the record's list").arg(raw);
        return {};
    }

    // ---- Data assemblies ---------------------------------------------------

    static void clearAssemblyTables(DataAssemblyTables& a)
    {
        for (int n = 1; n <= 600; ++n) {
            a.ReadWordKey[n].clear(), a.ReadWordSource[n].clear(), a.ReadWordValue[n].clear();
            a.WriteWordKey[n].clear(), a.WriteWordSource[n].clear(), a.WriteWordValue[n].clear();
        }
        for (int n = 1; n <= 25616; ++n) {
            a.ReadBitKey[n].clear(), a.ReadBitValue[n].clear();
            a.WriteBitKey[n].clear(), a.WriteBitValue[n].clear();
        }
        a.RDALength = 0;
        a.WDALength = 0;
    }

    void loadClassNames()
    {
        pugi::xml_document doc;
        // The read's own report names the file: no box of its own.
        if (!Xml::load(doc, ClassLookupFile()))
            throw ReadFailed {ReadOutcome::DriverFailed,
                              QStringLiteral("The class list could not be read: %1 does not load.")
                                  .arg(QDir::toNativeSeparators(ClassLookupFile())),
                              {}};
        for (const pugi::xpath_node& n : doc.select_nodes("//class_lookup")) {
            if (Xml::childText(n.node(), "Module_Type") != QLatin1String("LCM"))
                continue;
            bool ok = false;
            const int number = Xml::childText(n.node(), "Class_Number").toInt(&ok);
            if (ok && !classNames_.contains(number))
                classNames_.insert(number, Xml::childText(n.node(), "Class_Name"));
        }
    }

    ModbusReply mapEntry(qint32 reg)
    {
        log(CrLf + QStringLiteral("60,3,%1,1,1").arg(reg));
        const ModbusReply r = request(BusAddress, 3, reg, 1);
        if (!r.ok())
            throw noAnswer(QStringLiteral("the data-assembly map at register %1").arg(hex4(static_cast<quint16>(reg))),
                           r);
        return r;
    }

    // The parameters of a loop slot by what a map entry names: word
    // parameters by class, instance and parameter address; bit parameters by
    // class, instance, bit offset and half (parameter address below 16 or not).
    struct SlotIndex {
        QHash<quint32, DescriptorPtr> words, bits;
        std::shared_ptr<ParameterListDocument> texts;
    };
    static quint32 wordKey(int cls, int instance, int param) { return (cls << 16) | (instance << 8) | param; }
    static quint32 bitKey(int cls, int instance, int offset, bool upper)
    {
        return (cls << 16) | (instance << 8) | (offset << 1) | (upper ? 1 : 0);
    }

    const SlotIndex* slotIndex(int slot)
    {
        if (slot < FirstSlot || slot > LastLoopSlot || isEmptySlot(Slots().SlotModuleType[slot]))
            return nullptr;
        auto it = index_.find(slot);
        if (it != index_.end())
            return &*it;
        SlotIndex idx;
        const coll_Descriptor& live = LiveDescriptors();
        for (int p = Slots().SlotFirstDescriptor[slot]; p >= 1 && p <= Slots().SlotLastDescriptor[slot]; ++p) {
            const DescriptorPtr d = live.Item(p);
            if (IsBitDataType(d->data_type)) {
                const quint32 k = bitKey(d->Class, d->Instance, d->bit_offset, d->parameter_address >= 16);
                if (!idx.bits.contains(k))
                    idx.bits.insert(k, d);
            } else {
                const quint32 k = wordKey(d->Class, d->Instance, d->parameter_address);
                if (!idx.words.contains(k))
                    idx.words.insert(k, d);
            }
        }
        idx.texts = std::make_shared<ParameterListDocument>();
        // The read's own report names the file: no box of its own.
        if (!idx.texts->load(Slots().SlotModuleType[slot], false))
            throw ReadFailed {ReadOutcome::DriverFailed,
                              QStringLiteral("The parameter list of module %1 (slot %2) could not be read: %3 does "
                                             "not load.")
                                  .arg(Slots().SlotModuleType[slot])
                                  .arg(slot)
                                  .arg(QDir::toNativeSeparators(ParameterListFile(Slots().SlotModuleType[slot]))),
                              {}};
        return &*index_.insert(slot, std::move(idx));
    }

    // The parameter identifier and display text of what a map word names;
    // none (and the entry named among those left out) where it names no
    // parameter of the module read in its slot.
    struct Named {
        int slot = 0;
        QString identifier, display;
    };
    std::optional<Named> name(quint16 w, bool bit, bool write, const QString& where)
    {
        const int slot = w >> 12, cls = (w >> 8) & 0x0F, instance = (w >> 5) & 0x07, field = w & 0x1F;
        QString address = QStringLiteral("class %1, instance %2, %3 %4")
                              .arg(cls)
                              .arg(instance)
                              .arg(bit ? QStringLiteral("bit") : QStringLiteral("parameter"))
                              .arg(bit ? field & 0x0F : field);
        const SlotIndex* idx = slotIndex(slot);
        DescriptorPtr d;
        if (idx) {
            d = bit ? idx->bits.value(bitKey(cls, instance, field & 0x0F, field >= 16))
                    : idx->words.value(wordKey(cls, instance, field));
        }
        const ParameterListDocument::Entry* e = d ? idx->texts->byValue(double(d->Record_number)) : nullptr;
        std::optional<QString> identifier;
        Named n;
        n.slot = slot;
        if (e && e->screenText) {
            const QString className = classNames_.value(cls, QString::number(cls));
            const QString key = MakeParameterKey(slot, e->recordNumber, className, instance,
                                                 IsBitDataType(d->data_type), *e->screenText, d->data_assembly_access);
            const auto parts = ParseParameterKey(key);
            identifier = ParameterIdentifier(key);
            n.display = parts ? AssemblyDisplayText(*parts, Slots().SlotModuleName[slot]) : QString();
        } else if (d) {
            address +=
                QStringLiteral(" (record %1 there has no text in the module's parameter list)").arg(d->Record_number);
        }
        StoredEntryCheck::Verdict v = entries_.deviceMapEntry(slot, identifier, n.display, address);
        // What the device's map holds where no drop puts it is left out as
        // the open leaves it out of a file.
        if (v.used() && !entries_.asWritten(slot))
            if (std::optional<QString> why = MisplacedEntry(slot, v.identifier, bit, write))
                v.problem = *std::move(why);
        if (v.used()) {
            n.identifier = v.identifier;
            return n;
        }
        // Where the slot alone leaves the entry out, the line says what the
        // entry names there.
        const QString entry =
            v.noModule ? QStringLiteral("%1, map entry %2 (slot %3, %4)").arg(where, hex4(w)).arg(slot).arg(address)
                       : QStringLiteral("%1, map entry %2").arg(where, hex4(w));
        const QString line =
            entry + v.problem
            + (bit ? QStringLiteral("; the bit is left free") : QStringLiteral("; the word is left free"));
        mapEntriesLeftOut_ << line;
        log(CrLf + QStringLiteral("Left out: ") + line);
        return std::nullopt;
    }

    static QString three(int k) { return QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')); }

    void storeWord(bool readArea, int k, const QString& key, const QString& display)
    {
        DataAssemblyTables& a = Assemblies();
        auto& keys = readArea ? a.ReadWordKey : a.WriteWordKey;
        auto& sources = readArea ? a.ReadWordSource : a.WriteWordSource;
        auto& values = readArea ? a.ReadWordValue : a.WriteWordValue;
        keys[k + 1] = key;
        sources[k + 1] = key;
        values[k + 1] = display;
        // The length follows the last word held: a word left out leaves its
        // place free.
        qint16& length = readArea ? a.RDALength : a.WDALength;
        length = std::max(length, static_cast<qint16>(k + 1));
    }

    void wordEntry(bool readArea, int k, quint16 w)
    {
        const auto n =
            name(w, false, !readArea, QStringLiteral("%1 word %2").arg(readArea ? "read" : "write").arg(k + 1));
        if (!n)
            return;
        storeWord(readArea, k, MakeWordKey(QString::number(n->slot), n->identifier, three(k)), n->display);
    }

    // A bit-populated word. Its word holds bit 00's key, or the free-bit-00
    // key where bit 00 is free or was left out; a word whose every bit that
    // named a parameter was left out goes with them, as a delete of their
    // module frees it.
    void bitWord(bool readArea, int k, int n)
    {
        DataAssemblyTables& a = Assemblies();
        std::optional<std::pair<QString, QString>> zero; // bit 00's key and display text
        bool bitHeld = false, leftOut = false;
        for (int b = 0; b < 16; ++b) {
            const quint16 w = word(mapEntry(0x0500 + 16 * n + b));
            if (w == 0xFFFF)
                continue;
            const auto named =
                name(w, true, !readArea,
                     QStringLiteral("%1 word %2 bit %3").arg(readArea ? "read" : "write").arg(k + 1).arg(b));
            if (!named) {
                leftOut = true;
                continue;
            }
            const QString key = MakeBitKey(three(k), QString::number(named->slot), named->identifier,
                                           three(k) + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0')));
            if (b == 0) {
                zero = {key, named->display};
            } else {
                (readArea ? a.ReadBitKey : a.WriteBitKey)[(k + 1) * 100 + b] = key;
                (readArea ? a.ReadBitValue : a.WriteBitValue)[(k + 1) * 100 + b] = named->display;
                bitHeld = true;
            }
        }
        if (zero)
            storeWord(readArea, k, zero->first, zero->second);
        else if (bitHeld || !leftOut)
            storeWord(readArea, k, FreeBitZeroKey(k + 1), FreeBitZeroText());
    }

    TransferProgress& progress_;
    const QString sep_;
    QHash<int, QString> classNames_;
    QHash<int, SlotIndex> index_;
    // The entries are held against the modules read by the open's rule.
    StoredEntryCheck entries_;
    QStringList mapEntriesLeftOut_;
    QStringList defaulted_;
    QSet<const clsDescriptor*> defaultedRecords_;
};

// The status line and the log line of a read that stopped, why included;
// Cancel is on again (the dialog turns it off while a cancel is taken), to
// close the dialog.
void showReadStopped(ReadResult& result, TransferProgress& progress)
{
    if (result.outcome == ReadOutcome::Cancelled) {
        FlushPort();
        result.detail = QStringLiteral("The read was cancelled.");
    }
    QString status = TransferText("DIAG55");
    if (!result.detail.isEmpty())
        status += QLatin1Char(' ') + result.detail;
    log(CrLf + CrLf + status);
    progress.setStatus(status);
    progress.setCancelEnabled(true);
}

} // namespace

const char* ReadOutcomeName(ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::Completed: return "Completed";
    case ReadOutcome::Busy: return "Busy";
    case ReadOutcome::LoopBackFailed: return "LoopBackFailed";
    case ReadOutcome::NoAnswer: return "NoAnswer";
    case ReadOutcome::UnknownModule: return "UnknownModule";
    case ReadOutcome::NoBusModule: return "NoBusModule";
    case ReadOutcome::DriverFailed: return "DriverFailed";
    case ReadOutcome::Cancelled: return "Cancelled";
    }
    return "?";
}

ReadResult ReadDeviceRecipe(TransferProgress& progress)
{
    ReadResult result;
    TransferState& t = Transfer();
    t.ReadCompleted = false;
    // Started while the background poll's request is on the line: the
    // read-back waits for that request's reply and then goes out.
    const LineTurn turn;
    if (SerialLink().TransferRunning || !turn.granted()) {
        result.outcome = ReadOutcome::Busy;
        return result;
    }
    RunningTransfer running;
    // After the dialog's Cancel no request is tried again.
    const CancellableSequence cancellable([] { return Transfer().ReadCancelled; });
    FileScope files;
    progress.setEnding(false);

    // Cancelled before the device has taken the start of the read: there is
    // no read phase to end.
    const auto cancelledBeforeTheStart = [&] {
        result.outcome = ReadOutcome::Cancelled;
        showReadStopped(result, progress);
        return result;
    };
    if (!LoopBackTest()) {
        if (t.ReadCancelled)
            return cancelledBeforeTheStart();
        log(CrLf + TransferText("DIAG4"));
        progress.setStatus(TransferText("DIAG4"));
        progress.setCancelEnabled(true);
        result.outcome = ReadOutcome::LoopBackFailed;
        return result;
    }
    if (t.ReadCancelled)
        return cancelledBeforeTheStart();
    const ModbusReply start =
        ModbusRequest(BusAddress, 6, DeviceCommands::CommandRegister, DeviceCommands::StartReadCommand);
    if (!start.ok()) {
        if (t.ReadCancelled)
            return cancelledBeforeTheStart();
        progress.setStatus(TransferText("DIAG4"));
        result.outcome = ReadOutcome::NoAnswer;
        result.failedReply = start;
        return result;
    }

    // From here on the device is in its read phase: every way out ends it.
    Snapshot before;
    ReadBack read(progress);
    try {
        read.identify();
        read.readModules();
        read.readAssemblies();
        result.outcome = ReadOutcome::Completed;
    } catch (const ReadFailed& f) {
        result.outcome = f.outcome;
        result.detail = f.detail;
        result.failedReply = f.reply;
    } catch (const std::exception& e) {
        Prompt::msgBox(QStringLiteral("Error in READ RECIPE Module"));
        result.outcome = ReadOutcome::DriverFailed;
        result.detail = QString::fromUtf8(e.what());
    }
    if (result.ok()) {
        result.mapEntriesLeftOut = read.mapEntriesLeftOut();
        result.report.add(ValuesReport::Kind::Skipped, result.mapEntriesLeftOut);
        result.defaulted = read.defaulted();
        result.report.add(ValuesReport::Kind::Defaulted, result.defaulted);
        result.monitorEntriesLeftOut = holdMonitorList(read.entryCheck());
        result.report.add(ValuesReport::Kind::EntriesLeftOut, result.monitorEntriesLeftOut);
        for (qint16 s = FirstSlot; s <= BusSlot; ++s) {
            QStringList rounded;
            const QStringList withheld = NamedStoredValues(s, &rounded, &read.defaultedRecords());
            result.named << withheld << rounded;
            result.report.add(ValuesReport::Kind::Withheld, withheld);
            result.report.add(ValuesReport::Kind::SentRounded, rounded);
        }
        t.ReadCompleted = true;
        Flags().ConfigurationModified = true;
        Flags().SystemChanged = true;
        progress.setStatus(TransferText("DIAG44"));
    } else {
        before.restore();
        showReadStopped(result, progress);
    }

    // The read has stopped: what is left is to tell the device, which may
    // take every try of the end command (one after a cancel). A completed
    // read has nothing left to cancel; a failed one may be left at once.
    if (result.ok())
        progress.setCancelEnabled(false);
    progress.setEnding(true);
    const ModbusReply end =
        ModbusRequest(BusAddress, 6, DeviceCommands::CommandRegister, DeviceCommands::EndReadCommand);
    result.endAcknowledged = end.ok();
    if (!end.ok()) {
        const QString status = result.ok() ? TransferText("DIAG44") + QLatin1Char(' ') + TransferText("DIAG4")
                                                 + QStringLiteral(" (the device did not confirm the end of the read)")
                                           : progress.status;
        progress.setStatus(status);
        return result;
    }
    // The read phase is over. A completed read has turned Cancel off; after
    // a failed one Cancel stays on and closes the dialog.
    if (result.ok())
        progress.fill();
    return result;
}
