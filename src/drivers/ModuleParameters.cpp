#include "drivers/ModuleParameters.h"

#include "drivers/ControlType.h"
#include "drivers/ParameterKey.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"

#include <QSet>

namespace {

int digitFromRight(const QString& id, int place)
{
    if (id.size() < place)
        return -1;
    const QChar c = id[id.size() - place];
    return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : -1;
}

// The number a record query compares with a Class text (digits only here;
// any other text is compared as text).
bool sameClass(const QString& recordClass, const QString& classNumber)
{
    bool a = false, b = false;
    const double x = recordClass.trimmed().toDouble(&a);
    const double y = classNumber.trimmed().toDouble(&b);
    if (a && b)
        return x == y;
    return recordClass == classNumber;
}

bool accessShown(const pugi::xml_node& r)
{
    const QString access = RequiredChild(r, "Data_Assembly_Access");
    return AccessGrantsWrite(access) || AccessGrantsRead(access) || !IsNoAccess(access);
}

class Collector {
public:
    Collector(int slot, const ParameterListDocument& texts, ModuleParameterWalk& walk)
        : slot_(slot), texts_(texts), walk_(walk)
    {}

    // The parameter of record r in instance n of class c, when it is shown.
    void leaf(const LoopModuleClass& c, const pugi::xml_node& r, int n)
    {
        if (RequiredChild(r, "Class") != c.number || !accessShown(r))
            return;
        const QString number = RequiredChild(r, "Record_Number");
        const ParameterListDocument::Entry* e = texts_.byValue(number);
        if (!e || !e->screenText)
            throw Failure::objectRequired();
        if (e->recordNumber != number)
            return;
        const bool bit = IsBitDataType(RequiredChild(r, "Data_Type"));
        const QString key = MakeParameterKey(slot_, e->recordNumber, c.name, n, bit, *e->screenText,
                                             RequiredChild(r, "Data_Assembly_Access"));
        if (keys_.contains(key))
            throw Failure(Failure::InvalidArgument, QStringLiteral("Key is not unique in collection"));
        keys_.insert(key);
        walk_.parameter({key, *e->screenText, bit});
    }

private:
    int slot_;
    const ParameterListDocument& texts_;
    ModuleParameterWalk& walk_;
    QSet<QString> keys_;
};

// Switches the locale variant's folder for as long as it lives: the files
// of the other number-format variant are read as that variant reads them.
class VariantSwitch {
public:
    explicit VariantSwitch(const QString& variant) : before_(State().locale.NumberFormatFolder)
    {
        State().locale.NumberFormatFolder = variant;
    }
    ~VariantSwitch() { State().locale.NumberFormatFolder = before_; }
    VariantSwitch(const VariantSwitch&) = delete;
    VariantSwitch& operator=(const VariantSwitch&) = delete;

private:
    QString before_;
};

// The record number an identifier names ("45" of "45-Control-0#T-..."),
// read as the map build reads it; none when it reads no number.
std::optional<qint64> identifierRecord(const QString& identifier, QString& text)
{
    const qsizetype dash = identifier.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return std::nullopt;
    text = identifier.left(dash);
    bool ok = false;
    const int r = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint64>(r) : std::nullopt;
}

} // namespace

LoopCounts LoopCountsOf(const QString& moduleId)
{
    LoopCounts c;
    c.loops = qMax(0, digitFromRight(moduleId, 6));
    if (c.loops == 1) {
        c.outputs = digitFromRight(moduleId, 2) > 0 ? 3 : 2;
        c.heaterBreak = qMax(0, digitFromRight(moduleId, 1));
    } else if (c.loops == 3) {
        c.outputs = 6;
        c.heaterBreak = 1;
    } else if (c.loops == 4) {
        c.outputs = 6;
        c.heaterBreak = 0;
    }
    return c;
}

std::optional<std::vector<LoopModuleClass>> LoopModuleClasses(bool report)
{
    const QString path = ClassLookupFile();
    const std::shared_ptr<XmlFileDocument> file = Xml::parsedFile(path);
    if (!file->loaded()) {
        if (report) {
            pugi::xml_document doc;
            LoadLookupFile(doc, path);
        }
        return std::nullopt;
    }
    std::vector<LoopModuleClass> classes;
    for (const pugi::xml_node& r : Xml::elementsNamed(file->doc.document_element(), "class_lookup")) {
        const QString type = RequiredChild(r, "Module_Type");
        const QString number = RequiredChild(r, "Class_Number");
        const QString name = RequiredChild(r, "Class_Name");
        if (type == QLatin1String("LCM"))
            classes.push_back({number, name});
    }
    return classes;
}

void WalkModuleParameters(int slot, const QString& moduleId, const std::vector<LoopModuleClass>& classes,
                          const DriverDocument& driver, const ParameterListDocument& texts, ModuleParameterWalk& walk)
{
    const LoopCounts counts = LoopCountsOf(moduleId);
    Collector collect(slot, texts, walk);
    for (const LoopModuleClass& c : classes) {
        std::vector<pugi::xml_node> records;
        for (const pugi::xml_node& r : driver.records())
            if (sameClass(Xml::childText(r, "Class"), c.number))
                records.push_back(r);
        if (records.empty() || c.number == QLatin1String("14"))
            continue;
        int instances = 1;
        bool multi = true;
        bool classShown = true;
        if (c.number == QLatin1String("0") || c.number == QLatin1String("2") || c.number == QLatin1String("3")
            || c.number == QLatin1String("5")) {
            instances = counts.loops;
        } else if (c.number == QLatin1String("1")) {
            instances = counts.outputs;
        } else if (c.number == QLatin1String("4")) {
            instances = 2 * counts.loops;
        } else if (c.number == QLatin1String("6")) {
            instances = counts.loops;
            classShown = counts.heaterBreak >= 1;
        } else {
            multi = false;
        }
        if (multi && (!classShown || instances < 1))
            continue; // nothing of the class is shown
        walk.beginClass(c, !multi);
        if (!multi) {
            walk.beginInstance(0);
            for (const pugi::xml_node& r : records)
                collect.leaf(c, r, 0);
            continue;
        }
        for (int n = 0; n < instances; ++n) {
            walk.beginInstance(n);
            for (const pugi::xml_node& r : records) {
                if (RequiredChild(r, "Class") != c.number || !accessShown(r))
                    continue;
                bool ok = false;
                const double i = RequiredChild(r, "Instance").trimmed().toDouble(&ok);
                if (!ok)
                    throw Failure::typeMismatch();
                if (i == n)
                    collect.leaf(c, r, n);
            }
        }
    }
}

std::vector<ModuleParameterClass> ModuleParameters(int slot, const QString& moduleId,
                                                   const std::vector<LoopModuleClass>& classes,
                                                   const DriverDocument& driver, const ParameterListDocument& texts)
{
    struct Gather : ModuleParameterWalk {
        std::vector<ModuleParameterClass> shown;
        void beginClass(const LoopModuleClass& cls, bool single) override { shown.push_back({cls, single, {}}); }
        void beginInstance(int index) override { shown.back().instances.push_back({index, {}}); }
        void parameter(const ModuleParameter& p) override { shown.back().instances.back().parameters.push_back(p); }
    } gather;
    WalkModuleParameters(slot, moduleId, classes, driver, texts, gather);
    return std::move(gather.shown);
}

const ModuleParameterCheck::Index& ModuleParameterCheck::index(int slot, const QString& moduleId,
                                                               const QString& variant)
{
    auto& byVariant = indices_[std::size_t(slot)];
    if (const auto it = byVariant.find(variant); it != byVariant.end() && it->second.first == moduleId)
        return it->second.second;
    Index made;
    {
        std::optional<VariantSwitch> other;
        if (variant != State().locale.NumberFormatFolder)
            other.emplace(variant);
        try {
            const std::optional<std::vector<LoopModuleClass>> classes = LoopModuleClasses(false);
            const std::shared_ptr<const DriverDocument> driver = DriverDocument::open(moduleId, false);
            const std::shared_ptr<const ParameterListDocument> texts = ParameterListDocument::open(moduleId);
            if (classes && driver->loaded() && texts->loaded()) {
                for (const ModuleParameterClass& c : ModuleParameters(slot, moduleId, *classes, *driver, *texts))
                    for (const ModuleParameterInstance& i : c.instances)
                        for (const ModuleParameter& p : i.parameters) {
                            QString text;
                            const QString identifier = ParameterIdentifier(p.key);
                            if (const std::optional<qint64> r = identifierRecord(identifier, text))
                                made.byRecord.insert(*r, {identifier, p.screenText});
                        }
                made.loaded = true;
            }
        } catch (const std::exception&) {
            // A broken installation: nothing to hold an entry against (the
            // views name the failure when they build).
            made = Index();
        }
    }
    auto& entry = byVariant[variant];
    entry = {moduleId, std::move(made)};
    return entry.second;
}

EntryParameterCheck ModuleParameterCheck::check(int slot, const QString& moduleId, const QString& identifier)
{
    EntryParameterCheck result;
    if (slot < 1 || slot > LastLoopSlot)
        return result;
    const std::optional<qint64> record = identifierRecord(identifier, result.record);
    const QString own = State().locale.NumberFormatFolder;
    const Index& mine = index(slot, moduleId, own);
    if (!mine.loaded)
        return result;
    if (!record) {
        result.verdict = EntryParameterCheck::Verdict::Unreadable;
        return result;
    }
    const auto it = mine.byRecord.constFind(*record);
    if (it != mine.byRecord.cend() && it->first == identifier) {
        result.verdict = EntryParameterCheck::Verdict::Named;
        return result;
    }
    // A file saved with the other number-format variant names its records as
    // that variant's files do.
    const QString otherVariant = own == QLatin1String("En") ? QStringLiteral("Eu") : QStringLiteral("En");
    const Index& other = index(slot, moduleId, otherVariant);
    if (other.loaded)
        if (const auto o = other.byRecord.constFind(*record); o != other.byRecord.cend() && o->first == identifier) {
            result.verdict = EntryParameterCheck::Verdict::Named;
            return result;
        }
    if (it == mine.byRecord.cend()) {
        result.verdict = EntryParameterCheck::Verdict::NoRecord;
    } else {
        result.verdict = EntryParameterCheck::Verdict::Other;
        result.moduleIdentifier = it->first;
        result.moduleHas = it->second;
    }
    return result;
}

QString AssemblyKeyIdentifier(const QString& key, bool bitKey)
{
    qsizetype start = key.indexOf(QLatin1Char('_'));
    if (start < 0)
        return QString();
    if (bitKey) {
        start = key.indexOf(QLatin1Char('_'), start + 1);
        if (start < 0)
            return QString();
    }
    const QString tail = bitKey ? QStringLiteral("_ChangedBit_") : QStringLiteral("_ChangedWord");
    const qsizetype end = key.lastIndexOf(tail);
    if (end <= start)
        return QString();
    return key.mid(start + 1, end - start - 1);
}
