#include "documents/StoredEntries.h"

#include "documents/EntryTexts.h"
#include "drivers/EntryKey.h"
#include "drivers/ParameterKey.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"

QString StoredEntryCheck::unfittedSlot(int s)
{
    if (s < 0)
        return QStringLiteral(": it names no module slot");
    return s >= FirstSlot && s <= BusSlot ? QStringLiteral(": it names slot %1, which holds no module").arg(s)
                                          : QStringLiteral(": it names slot %1; slots are 1 to 9").arg(s);
}

QString StoredEntryCheck::moduleInSlot(int s)
{
    return QStringLiteral(": slot %1 (%2, %3)")
        .arg(s)
        .arg(ModuleIdForReport(Slots().SlotModuleType[s]), Slots().SlotModuleName[s]);
}

std::optional<StoredEntryCheck::Verdict> StoredEntryCheck::slotLeftOut(int s) const
{
    Verdict v;
    v.noModule = true;
    if (!fitted(s))
        v.problem = unfittedSlot(s);
    else if (s == BusSlot)
        // Nothing is ever read for it.
        v.problem = QStringLiteral(": it names slot 9, the bus module's; only loop modules' parameters are read");
    else
        return std::nullopt;
    return v;
}

bool StoredEntryCheck::asWritten(int s) const { return kept_.contains(s) || kept_.contains(BusSlot); }

StoredEntryCheck::Verdict StoredEntryCheck::parameter(int s, const QString& identifier, const QString& shown)
{
    return parameter(s, identifier, [&] { return shown; });
}

StoredEntryCheck::Verdict StoredEntryCheck::parameter(int s, const QString& identifier,
                                                      const std::function<QString()>& shown)
{
    Verdict v;
    v.identifier = identifier;
    if (s < FirstSlot || s > LastLoopSlot || kept_.contains(s) || !loaded_.contains(s))
        return v;
    const EntryParameterCheck c = parameters_.check(s, Slots().SlotModuleType[s], identifier);
    if (c.verdict == EntryParameterCheck::Verdict::Named) {
        if (!c.moduleIdentifier.isEmpty())
            v.identifier = c.moduleIdentifier;
        return v;
    }
    if (c.verdict == EntryParameterCheck::Verdict::Unchecked)
        return v;
    // Left out: the report names the module.
    const QString module = moduleInSlot(s);
    switch (c.verdict) {
    case EntryParameterCheck::Verdict::Named:
    case EntryParameterCheck::Verdict::Unchecked: break; // taken above
    case EntryParameterCheck::Verdict::NoRecord:
        // No such record, or one the module does not offer for placing (its
        // access says so, or its class is not shown).
        v.problem = module
                    + QStringLiteral(" has no record %1 that a data assembly or the monitor list can hold")
                          .arg(QuotedForReport(c.record));
        return v;
    case EntryParameterCheck::Verdict::Other: {
        const std::optional<ParameterKeyParts> named = ParseParameterKey(QStringLiteral("1-Par-") + identifier);
        v.problem =
            module
            + QStringLiteral(" has \"%1\" as record %2").arg(QuotedForReport(c.moduleHas), QuotedForReport(c.record));
        if (named && named->screenText.compare(c.moduleHas, Qt::CaseInsensitive) == 0) {
            // The same text (in any letter case, as the key is read) in
            // another class, instance, kind or access: the key the module
            // gives it says which.
            v.problem += QStringLiteral(", named \"%1\"").arg(QuotedForReport(c.moduleIdentifier));
        } else if (named && !shown().contains(named->screenText, Qt::CaseInsensitive)) {
            // The entry shows a text that is not its key's (the module's,
            // say), in any letter case: the line would read as if they
            // agreed.
            v.problem += QStringLiteral("; the key names \"%1\"").arg(QuotedForReport(named->screenText));
        }
        return v;
    }
    case EntryParameterCheck::Verdict::Unreadable: break;
    }
    v.problem = QStringLiteral(": it names no record of") + module.mid(1);
    return v;
}

StoredEntryCheck::Verdict StoredEntryCheck::monitorEntry(const QString& key, const QString& text)
{
    Verdict v;
    const std::optional<MonitorEntryKey> read = ReadMonitorKey(key);
    if (!read) {
        v.problem = QStringLiteral(": its key names no parameter (\"%1\")").arg(QuotedForReport(key));
        return v;
    }
    const std::optional<ParameterKeyParts> parts = ParseParameterKey(read->parameterKey);
    const std::optional<int> s = parts ? std::optional<int>(parts->slot) : read->slot;
    if (const std::optional<Verdict> slotOut = slotLeftOut(s.value_or(-1)))
        return *slotOut;
    // The identifier as the key writes it, held as a data-assembly entry's
    // is (in another letter case too, where the key itself does not parse).
    v = parameter(*s, ParameterIdentifier(read->parameterKey), [&] { return MonitorTextBeforeValue(key, text); });
    if (!v.used())
        return v;
    // A kept module's entry, and every entry of a kept bus module's list,
    // stays as the file wrote it; any other takes the program's spelling of
    // the fixed words and the installation's of its parameter.
    v.identifier = asWritten(*s)
                       ? key
                       : MakeMonitorKey(read->position, QString::number(*s) + QStringLiteral("-Par-") + v.identifier);
    return v;
}

StoredEntryCheck::Verdict StoredEntryCheck::deviceMapEntry(int s, const std::optional<QString>& identifier,
                                                           const QString& shown, const QString& address)
{
    if (const std::optional<Verdict> slotOut = slotLeftOut(s))
        return *slotOut;
    if (!identifier) {
        Verdict v;
        v.problem = moduleInSlot(s) + QStringLiteral(" has no parameter at %1").arg(address);
        return v;
    }
    return parameter(s, *identifier, shown);
}

QString MonitorEntryLeftOutLine(const QString& name, const QString& key, const QString& text,
                                const StoredEntryCheck::Verdict& verdict)
{
    // The text says which parameter went, whatever the reason: where the
    // slot holds no module now, nothing else does.
    return QStringLiteral("monitor entry \"%1\" \"%2\"")
               .arg(QuotedForReport(name), QuotedForReport(MonitorTextBeforeValue(key, text)))
           + verdict.problem + QStringLiteral("; the entry is left free");
}

std::optional<QString> MisplacedEntry(int slot, const QString& identifier, bool bit, bool write)
{
    const std::optional<ParameterKeyParts> named =
        ParseParameterKey(QString::number(slot) + QStringLiteral("-Par-") + identifier);
    if (!named)
        return std::nullopt;
    const QString text = QuotedForReport(named->screenText);
    if (named->bit && !bit)
        return QStringLiteral(": it names the bit parameter \"%1\", which only a bit of a bit-populated word holds")
            .arg(text);
    if (!named->bit && bit)
        return QStringLiteral(": it names the word parameter \"%1\", which a bit cannot hold").arg(text);
    if (write && IsReadOnlyParameterKey(identifier))
        return QStringLiteral(": it names the read-only parameter \"%1\", which the write data assembly cannot hold")
            .arg(text);
    return std::nullopt;
}

QString MonitorListTopText() { return Slots().SlotModuleType[BusSlot] + QStringLiteral(" Modbus Bus Module"); }

QStringList HoldMonitorList(MonitorList& list, StoredEntryCheck& check)
{
    QStringList lines;
    if (list.count() < 2)
        return lines;
    if (const QString top = MonitorListTopText(); list.nodes()[0].text != top)
        list.set(0, {list.nodes()[0].key, top});
    const QString free = LangText(QStringLiteral("DIAG54")) + QLatin1Char(' ');
    // Entry n (1 to 128) is node n + 2, counted from 1.
    for (int i = 2; i < list.count(); ++i) {
        const MonitorEntry entry = list.nodes()[i];
        if (entry.key.isEmpty() || IsFreeMonitorKey(entry.key))
            continue;
        const StoredEntryCheck::Verdict v = check.monitorEntry(entry.key, entry.text);
        if (v.used()) {
            if (v.identifier != entry.key)
                list.set(i, {v.identifier, entry.text});
            continue;
        }
        const int n = i - 2; // the entry's number, counted from 0 as its key counts
        lines << MonitorEntryLeftOutLine(QString::number(n + 1), entry.key, entry.text, v);
        list.set(i, {QString::number(n) + QStringLiteral("_MonPar"),
                     free + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))});
    }
    return lines;
}
