#include "transfer/SendRecipe.h"

#include "assemblies/RegisterMaps.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/XmlFile.h"
#include "transfer/DeviceRegisters.h"
#include "transfer/ParameterValue.h"
#include "transfer/RecipeHeader.h"
#include "transfer/SendInstance.h"
#include "transfer/TransferState.h"

#include <QDir>

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr qint16 BusAddress = 60; // 0x60 in digit form

void log(const QString& text) { State().diagnosticsLog.write(text); }

// What the send writes of each module: its classes in the class list's
// order, each with its number of instances.
struct ClassPlan {
    qint16 classNumber = 0;
    int instances = 1;
};
struct SlotPlan {
    qint16 slot = 0;
    QVector<ClassPlan> classes;
};

bool wholeNumber(const QString& t, qint16* out)
{
    qint64 v = 0;
    if (!ScaledWholeNumber(t, u".", 0, &v) || t.contains(QLatin1Char('.')) || v < -32768 || v > 32767)
        return false;
    *out = static_cast<qint16>(v);
    return true;
}

// The bus module (all "BCM" classes, one instance each), then every used
// loop slot (all "LCM" classes with their instance counts). False, with
// why, when the class list does not load or a number cannot be read.
bool makePlan(QVector<SlotPlan>* plan, QString* why)
{
    pugi::xml_document doc;
    // The send's own report names the file: no box of its own.
    if (!Xml::load(doc, ClassLookupFile())) {
        *why = QStringLiteral("the class list could not be read: %1 does not load")
                   .arg(QDir::toNativeSeparators(ClassLookupFile()));
        return false;
    }
    struct Entry {
        QString type, number;
    };
    QVector<Entry> entries;
    for (const pugi::xpath_node& n : doc.select_nodes("//class_lookup"))
        entries.push_back({Xml::childText(n.node(), "Module_Type"), Xml::childText(n.node(), "Class_Number")});

    auto classes = [&](const QString& type, const QString& moduleId, QVector<ClassPlan>* out) {
        for (const Entry& e : entries) {
            if (e.type != type)
                continue;
            ClassPlan c;
            if (!wholeNumber(e.number, &c.classNumber)) {
                *why =
                    QStringLiteral("the class list holds the class number \"%1\", which is not a number").arg(e.number);
                return false;
            }
            c.instances = moduleId.isNull() ? 1 : LoopClassInstances(moduleId, e.number);
            if (c.instances < 0) {
                *why = QStringLiteral("the loop count cannot be read from the module id \"%1\"").arg(moduleId);
                return false;
            }
            out->push_back(c);
        }
        return true;
    };
    SlotPlan bus;
    bus.slot = BusSlot;
    if (!classes(QStringLiteral("BCM"), QString(), &bus.classes))
        return false;
    plan->push_back(bus);
    for (qint16 s = FirstSlot; s <= LastLoopSlot; ++s) {
        const QString& id = Slots().SlotModuleType[s];
        if (id == QLatin1String("NULL"))
            continue;
        SlotPlan loop;
        loop.slot = s;
        if (!classes(QStringLiteral("LCM"), id, &loop.classes)) {
            *why = QStringLiteral("slot %1: ").arg(s) + *why;
            return false;
        }
        plan->push_back(loop);
    }
    return true;
}

int descriptorsOf(qint16 slot) { return Slots().SlotLastDescriptor[slot] - Slots().SlotFirstDescriptor[slot] + 1; }

// The report line of a module kept as the file stored it: its driver files
// did not load, or (a bus module) the installation does not hold it or holds
// it as a loop module, so nothing of it can be sent. It names the module, the number of values it
// stores and every data-assembly word and bit that names it and so stays
// free on the device.
QString keptModuleLine(qint16 slot, const QVector<FreedMapEntry>& freed)
{
    const SlotTables& t = Slots();
    const QString id = ModuleIdForReport(t.SlotModuleType[slot]);
    const QString module =
        t.SlotModuleName[slot].trimmed().isEmpty() ? id : QStringLiteral("%1, %2").arg(id, t.SlotModuleName[slot]);
    const int values = t.SlotKeptValueCount[slot];
    QString why;
    switch (t.SlotKeptReason[slot]) {
    case KeptModuleReason::DriverFilesDidNotLoad: why = QStringLiteral("the module's driver files did not load"); break;
    case KeptModuleReason::NotInstalled: why = QStringLiteral("the module is not installed"); break;
    case KeptModuleReason::LoopModule: why = QStringLiteral("the module is a loop module, not a bus module"); break;
    }
    QString line = QStringLiteral("slot %1 (%2): %3; %4 kept as stored and not sent")
                       .arg(slot)
                       .arg(module, why,
                            values == 1 ? QStringLiteral("its 1 stored value is")
                                        : QStringLiteral("its %1 stored values are").arg(values));
    QStringList entries;
    for (const FreedMapEntry& e : freed)
        if (e.slot == slot)
            entries << QStringLiteral("%1 (%2)").arg(e.where, e.text);
    if (!entries.isEmpty())
        line += QStringLiteral("; the data-assembly entries that name it are left free: ")
                + entries.join(QStringLiteral(", "));
    return line;
}

} // namespace

const char* SendOutcomeName(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::Sent: return "Sent";
    case SendOutcome::Busy: return "Busy";
    case SendOutcome::LoopBackFailed: return "LoopBackFailed";
    case SendOutcome::NotPrepared: return "NotPrepared";
    case SendOutcome::IdentityNoAnswer: return "IdentityNoAnswer";
    case SendOutcome::IdentityMismatch: return "IdentityMismatch";
    case SendOutcome::NoAnswer: return "NoAnswer";
    case SendOutcome::Cancelled: return "Cancelled";
    case SendOutcome::ParametersSkipped: return "ParametersSkipped";
    case SendOutcome::Error: return "Error";
    }
    return "?";
}

int LoopClassInstances(const QString& moduleId, const QString& classNumber)
{
    if (moduleId.size() < 6 || !moduleId.at(moduleId.size() - 6).isDigit())
        return -1;
    const int loops = moduleId.at(moduleId.size() - 6).digitValue();
    if (classNumber == QLatin1String("0") || classNumber == QLatin1String("2") || classNumber == QLatin1String("3")
        || classNumber == QLatin1String("5") || classNumber == QLatin1String("6"))
        return loops;
    if (classNumber == QLatin1String("4"))
        return 2 * loops;
    if (classNumber == QLatin1String("1")) {
        if (loops == 1) {
            const QChar third = moduleId.at(moduleId.size() - 2);
            return third.isDigit() && third.digitValue() != 0 ? 3 : 2;
        }
        if (loops == 3 || loops == 4)
            return 6;
        return 2 * loops;
    }
    return 1;
}

namespace {

// One send, step by step. Each step returns true to go on, or false once
// the send has ended, with its outcome in result.
class Send {
public:
    explicit Send(TransferProgress& progress) : progress_(progress), session_(progress) {}

    SendResult run();

private:
    void start();
    bool busModuleUsable();
    bool testLink();
    bool prepare(QVector<SlotPlan>* plan);
    bool checkIdentity();
    bool signalStart();
    bool sendModule(const SlotPlan& slot);
    bool sendMaps();
    bool sendMapBlocks(const IndexedArray<qint32, 1, 518>& map, quint16 (*firstRegister)(int), bool stepFirst);
    bool signalEnd();

    // The send ends with outcome, and status on the status line unless null.
    bool end(SendOutcome outcome, const QString& status)
    {
        result_.outcome = outcome;
        result_.skipped = session_.skipped;
        result_.leftOutModules = leftOutModules_;
        if (!status.isNull())
            progress_.setStatus(status);
        return false;
    }
    // Stopped part-way, once the device took the start of the send: what
    // went out before is on the device, and its end never will be.
    static QString partlyWritten()
    {
        return QStringLiteral("The device may now hold part of the new configuration; a full send puts it right.");
    }
    bool failed(SendOutcome outcome, const ModbusReply& reply)
    {
        result_.failedReply = reply;
        // The user's cancel made the unanswered try the last: the send ends
        // by the cancel, not by the silence.
        if (session_.cancelled())
            return cancelled();
        if (!writing())
            return end(outcome, TransferText("DIAG4"));
        log(CrLf + CrLf + partlyWritten());
        return end(outcome, TransferText("DIAG4") + QLatin1Char(' ') + partlyWritten());
    }
    // The send ends as Cancelled, and the session log says so after the
    // last frames it holds: before the start of the send nothing was
    // written; with the start unanswered, no value was; after the device
    // took it, the device was told that a configuration comes and not that
    // it is complete.
    bool cancelled()
    {
        FlushPort();
        QString said;
        switch (phase_) {
        case Phase::BeforeStart:
            said = QStringLiteral("The send was cancelled before anything was written to the device.");
            break;
        case Phase::StartUnanswered:
            said = QStringLiteral("The send was cancelled while it waited for the device's answer to its start: the "
                                  "device did not confirm the start of the send, and no value of the new "
                                  "configuration was written to it.");
            break;
        case Phase::Writing:
            said = QStringLiteral("The send was cancelled after its start was signalled to the device, and its end "
                                  "was not signalled. ")
                   + partlyWritten();
            break;
        case Phase::EndUnanswered:
            said = QStringLiteral("The send was cancelled while it waited for the device's answer to its end: the "
                                  "device did not confirm the end of the send. ")
                   + partlyWritten();
            break;
        }
        log(CrLf + CrLf + said);
        return end(SendOutcome::Cancelled, QString());
    }
    bool notPrepared(const QString& why)
    {
        result_.detail = why;
        const QString status = QStringLiteral("The configuration was not sent: ") + why + QLatin1Char('.');
        log(CrLf + CrLf + status);
        return end(SendOutcome::NotPrepared, status);
    }
    // False, the send ended as Cancelled, when the dialog's Cancel was
    // pressed.
    bool notCancelled() { return !session_.cancelled() || cancelled(); }

    TransferProgress& progress_;
    SendSession session_;
    SendResult result_;
    // How far the device has come with the send: the start word out but
    // not answered, taken (the configuration is being written from here
    // on), the end word out but not answered.
    enum class Phase {
        BeforeStart,
        StartUnanswered,
        Writing,
        EndUnanswered,
    };
    Phase phase_ = Phase::BeforeStart;
    bool writing() const { return phase_ == Phase::Writing || phase_ == Phase::EndUnanswered; }
    // The map entries left free for kept modules, and those modules' lines.
    QVector<FreedMapEntry> keptFree_;
    QStringList leftOutModules_;
};

SendResult Send::run()
{
    try {
        start();
        QVector<SlotPlan> plan;
        if (!busModuleUsable() || !testLink() || !prepare(&plan) || !checkIdentity() || !signalStart())
            return result_;
        // Every module: its header, then its classes instance by instance;
        // the maps follow the bus module.
        for (const SlotPlan& slot : plan)
            if (!sendModule(slot) || (slot.slot == BusSlot && !sendMaps()))
                return result_;
        signalEnd();
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In SendRecipeSendDeviceRecipeHandler"));
        const QString status = QStringLiteral("The configuration was not completely sent: a failure stopped the send.");
        log(CrLf + CrLf + status);
        end(SendOutcome::Error, status);
    }
    return result_;
}

void Send::start()
{
    progress_.setStatus(TransferText("DIAG6"));
    int usedLoops = 0;
    for (int s = FirstSlot; s <= LastLoopSlot; ++s)
        usedLoops += Slots().SlotModuleType[s] != QLatin1String("NULL");
    progress_.setOverallMaximum(30 + 10 * usedLoops);
    progress_.setStepMaximum(3);
}

// Everything goes through the bus module: without one, or without its driver
// (its files do not load, or it is not installed) nothing can be sent, and nothing goes on
// the line, not even the loop-back test.
bool Send::busModuleUsable()
{
    if (Slots().SlotModuleType[BusSlot] == QLatin1String("NULL"))
        return notPrepared(QStringLiteral("the configuration has no bus module, and everything is sent through it"));
    if (SlotModuleKept(BusSlot))
        return notPrepared(keptModuleLine(BusSlot, {}));
    return true;
}

bool Send::testLink()
{
    if (!notCancelled())
        return false;
    if (!LoopBackTest()) {
        if (session_.cancelled())
            return cancelled();
        log(CrLf + CrLf + TransferText("DIAG4"));
        progress_.setCancelEnabled(true);
        return end(SendOutcome::LoopBackFailed, TransferText("DIAG4"));
    }
    progress_.addStep(1);
    return true;
}

// Everything the writes need, before the first of them.
bool Send::prepare(QVector<SlotPlan>* plan)
{
    const RegisterMapResult maps = SaveDataAssemblies();
    if (!maps.ok)
        return notPrepared(QStringLiteral("the data-assembly maps could not be built (%1)").arg(maps.failure));
    keptFree_ = maps.keptFree;
    const HeaderGathering gathered = CalculateRecipeHeader(Transfer().headers);
    if (!gathered.ok)
        return notPrepared(QStringLiteral("the module headers could not be gathered (%1)").arg(gathered.failure));
    log(CrLf + TransferText("DIAG8"));
    QString why;
    if (!makePlan(plan, &why))
        return notPrepared(why);
    return true;
}

// The connected bus module must be the configured one.
bool Send::checkIdentity()
{
    if (!notCancelled())
        return false;
    const ModbusReply identity = ModbusRequest(BusAddress, 3, DeviceCommands::BusModuleIdentityRegister, 1);
    if (!identity.ok())
        return failed(SendOutcome::IdentityNoAnswer, identity);
    const qint32 expected = Transfer().headers.HeaderParam9Table[BusSlot][1];
    const bool same =
        expected != NoHeaderRegister
        && (identity.value == expected || (!identity.registers.isEmpty() && identity.registers[0] == expected));
    if (!same) {
        log(CrLf + CrLf + TransferText("DIAG9"));
        return end(SendOutcome::IdentityMismatch, TransferText("DIAG9"));
    }
    progress_.addStep(1);
    return true;
}

bool Send::signalStart()
{
    log(CrLf + CrLf + TransferText("MAIN49"));
    if (!notCancelled())
        return false;
    phase_ = Phase::StartUnanswered;
    const ModbusReply start =
        ModbusRequest(BusAddress, 6, DeviceCommands::CommandRegister, DeviceCommands::StartSendCommand);
    if (!start.ok())
        return failed(SendOutcome::NoAnswer, start);
    phase_ = Phase::Writing;
    progress_.addStep(1);
    progress_.addOverall(10);
    progress_.setStatus(TransferText("DIAG61"));
    progress_.setStepValue(0);
    return true;
}

// One module's header, then its classes instance by instance.
bool Send::sendModule(const SlotPlan& slot)
{
    const qint16 s = slot.slot;
    const bool bus = s == BusSlot;
    const QString loopStatus = TransferText("DIAG63") + QString::number(s) + TransferText("DIAG59");
    if (!bus && SlotModuleKept(s)) {
        // Named and left out: the end of the send is then not signalled.
        const QString line = keptModuleLine(s, keptFree_);
        log(CrLf + CrLf + line);
        leftOutModules_ << line;
        progress_.addOverall(10);
        return true;
    }
    if (!bus) {
        progress_.setStepValue(0);
        progress_.setStepMaximum(descriptorsOf(s));
        progress_.setStatus(loopStatus);
        if (!notCancelled())
            return false;
        log(CrLf + CrLf + TransferText("DIAG12") + QLatin1Char(' ') + QString::number(s) + QStringLiteral(" - ")
            + Slots().SlotModuleType[s]);
    }
    if (!notCancelled())
        return false;
    const ModbusReply header = SendHeader(s, Transfer().headers);
    if (!header.ok())
        return failed(SendOutcome::NoAnswer, header);
    if (bus) {
        progress_.setStepValue(0);
        progress_.setStepMaximum(descriptorsOf(s));
    }
    for (const ClassPlan& c : slot.classes) {
        if (!notCancelled())
            return false;
        if (!bus)
            Delay(1);
        for (int k = 1; k <= c.instances; ++k) {
            if (!bus)
                progress_.setStatus(loopStatus);
            const StepResult r = SendCurrentInstance(session_, s, c.classNumber, static_cast<qint16>(k));
            if (r.end == StepResult::End::Cancelled)
                return cancelled();
            if (r.end == StepResult::End::Failed)
                return failed(SendOutcome::NoAnswer, r.reply);
        }
    }
    if (!notCancelled())
        return false;
    progress_.addOverall(10);
    return true;
}

// The word and bit maps, the assembly header word as entry 256.
bool Send::sendMaps()
{
    auto& a = Assemblies();
    a.DAWordMap[256] = AssemblyHeaderWordOf(a.RDALength, a.WDALength);
    log(CrLf + CrLf + QStringLiteral("Sending : Module -> Bus Module Class -> 4 Instance -> 0"));
    progress_.setStepMaximum(2 * MapBlocks);
    progress_.setStepValue(0);
    progress_.setStatus(TransferText("DIAG62"));
    if (!sendMapBlocks(a.DAWordMap, WordMapBlockRegister, false))
        return false;
    log(CrLf + CrLf + QStringLiteral("Sending : Module -> Bus Module Class -> 5 Instance -> 0"));
    if (!sendMapBlocks(a.DABitMap, BitMapBlockRegister, true))
        return false;
    progress_.addOverall(10);
    return true;
}

// A map in blocks of 64 registers, a step on the bar for each block (made
// before the reply is looked at where stepFirst, after it otherwise).
bool Send::sendMapBlocks(const IndexedArray<qint32, 1, 518>& map, quint16 (*firstRegister)(int), bool stepFirst)
{
    for (int b = 1; b <= MapBlocks; ++b) {
        if (!notCancelled())
            return false;
        for (int k = 1; k <= MapBlockRegisters; ++k)
            SerialLink().BlockWriteValues[k] = map[MapBlockRegisters * (b - 1) + k];
        const ModbusReply r =
            SendModBusString(10, BusAddress, firstRegister(b), MapBlockRegisters, QStringLiteral("temp"));
        if (stepFirst)
            progress_.addStep(1);
        if (!r.ok())
            return failed(SendOutcome::NoAnswer, r);
        if (!stepFirst)
            progress_.addStep(1);
    }
    return true;
}

// The end: only a send that wrote everything tells the device so.
bool Send::signalEnd()
{
    progress_.setStepValue(progress_.step.maximum);
    if (!session_.skipped.isEmpty() || !leftOutModules_.isEmpty()) {
        // Modules and parameters are counted apart: a kept module's values
        // are named with it, never counted as one parameter.
        QStringList what, details = leftOutModules_;
        if (const qsizetype m = leftOutModules_.size())
            what << (m == 1 ? QStringLiteral("1 module was left out without its driver files")
                            : QStringLiteral("%1 modules were left out without their driver files").arg(m));
        if (const qsizetype n = session_.skipped.size()) {
            what << (n == 1 ? QStringLiteral("1 parameter could not be sent and was left out")
                            : QStringLiteral("%1 parameters could not be sent and were left out").arg(n));
            details << session_.skipped.first();
        }
        const QString status = QStringLiteral("The configuration was not completely sent: %1 (listed in the session "
                                              "log), so the device was not told that the configuration is complete. "
                                              "%2")
                                   .arg(what.join(QStringLiteral(", and ")), details.join(QLatin1Char(' ')));
        log(CrLf + CrLf + status);
        return end(SendOutcome::ParametersSkipped, status);
    }
    log(CrLf + TransferText("MAIN50"));
    if (!notCancelled())
        return false;
    phase_ = Phase::EndUnanswered;
    const ModbusReply endSend =
        ModbusRequest(BusAddress, 6, DeviceCommands::CommandRegister, DeviceCommands::EndSendCommand);
    if (!endSend.ok())
        return failed(SendOutcome::NoAnswer, endSend);
    progress_.setCancelEnabled(false);
    end(SendOutcome::Sent, TransferText("DIAG43"));
    return true;
}

} // namespace

SendResult SendDeviceRecipe(TransferProgress& progress)
{
    // Started while the background poll's request is on the line: the send
    // waits for that request's reply and then goes out.
    const LineTurn turn;
    if (SerialLink().TransferRunning || !turn.granted()) {
        SendResult busy;
        busy.outcome = SendOutcome::Busy;
        return busy;
    }
    RunningTransfer running;
    // After the dialog's Cancel no request is tried again.
    const CancellableSequence cancellable([] { return Transfer().SendCancelled; });
    FileScope files;
    return Send(progress).run();
}
