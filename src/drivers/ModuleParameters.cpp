#include "drivers/ModuleParameters.h"

#include "drivers/ControlType.h"
#include "drivers/ParameterKey.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/KeptParse.h"
#include "platform/XmlFile.h"

#include <QSet>

#include <array>

namespace {

int digitFromRight(const QString& id, int place)
{
    if (id.size() < place)
        return -1;
    const QChar c = id[id.size() - place];
    return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : -1;
}

// A text read as a number, as QString::toDouble reads it trimmed (plain
// digits without making a text of them); none where it reads none.
std::optional<double> numberIn(const QString& text)
{
    if (qint64 v = 0; ReadPlainDigits(text, v))
        return double(v);
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(x) : std::nullopt;
}

// A Class text as a record query compares it with a class number: as
// numbers where both read as one, else as texts.
struct ClassText {
    QString text;
    std::optional<double> number;
    explicit ClassText(QString t) : text(std::move(t)), number(numberIn(text)) {}
    bool operator==(const ClassText& other) const
    {
        return number && other.number ? *number == *other.number : text == other.text;
    }
};

// A driver record with its Class read once for all the classes of a walk.
struct ClassedRecord {
    pugi::xml_node node;
    bool hasClass = false; // the record has a Class element
    ClassText cls;
};

// Whether a record's data-assembly access shows it.
bool accessShown(const QString& access)
{
    return AccessGrantsWrite(access) || AccessGrantsRead(access) || !IsNoAccess(access);
}

class Collector {
public:
    Collector(int slot, const ParameterListDocument& texts, ModuleParameterWalk& walk)
        : slot_(slot), texts_(texts), walk_(walk)
    {}

    // The parameter of record r in instance n of class c, when it is shown.
    void leaf(const LoopModuleClass& c, const ClassedRecord& r, int n)
    {
        if (!inClass(r, c))
            return;
        if (const QString access = RequiredChild(r.node, "Data_Assembly_Access"); accessShown(access))
            shown(c, r.node, access, n);
    }

    // The same for a record known to be in the class and shown, with its
    // access.
    void shown(const LoopModuleClass& c, const pugi::xml_node& r, const QString& access, int n)
    {
        const QString number = RequiredChild(r, "Record_Number");
        const ParameterListDocument::Entry* e = texts_.byValue(number);
        if (!e || !e->screenText)
            throw Failure::objectRequired();
        if (e->recordNumber != number)
            return;
        const bool bit = IsBitDataType(RequiredChild(r, "Data_Type"));
        const QString key = MakeParameterKey(slot_, e->recordNumber, c.name, n, bit, *e->screenText, access);
        if (keys_.contains(key))
            throw Failure(Failure::InvalidArgument, QStringLiteral("Key is not unique in collection"));
        keys_.insert(key);
        walk_.parameter({key, *e->screenText, bit});
    }

    // The record's Class is the class's number as written; a record without
    // one fails.
    static bool inClass(const ClassedRecord& r, const LoopModuleClass& c)
    {
        if (!r.hasClass)
            (void)RequiredChild(r.node, "Class");
        return r.cls.text == c.number;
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
// read as the map build reads it; none when it reads no number. text, where
// given, gets the number as the identifier writes it.
std::optional<qint64> identifierRecord(const QString& identifier, QString* text = nullptr)
{
    const qsizetype dash = identifier.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return std::nullopt;
    const QStringView written = QStringView(identifier).left(dash);
    if (text)
        *text = written.toString();
    bool ok = false;
    const int r = written.trimmed().toInt(&ok);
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
    const std::shared_ptr<XmlFileDocument> file = Xml::keptParse(path);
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
    std::vector<ClassedRecord> all;
    all.reserve(size_t(driver.records().size()));
    for (const pugi::xml_node& r : driver.records()) {
        const pugi::xml_node cls = Xml::child(r, "Class");
        all.push_back({r, bool(cls), ClassText(Xml::text(cls))});
    }
    std::vector<const ClassedRecord*> records;
    // The records of a class shown in it, with their instance, in the
    // driver's order.
    struct Placed {
        pugi::xml_node node;
        QString access;
        double instance;
    };
    std::vector<Placed> placed;
    for (const LoopModuleClass& c : classes) {
        const ClassText number(c.number);
        records.clear();
        for (const ClassedRecord& r : all)
            if (r.cls == number)
                records.push_back(&r);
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
            for (const ClassedRecord* r : records)
                collect.leaf(c, *r, 0);
            continue;
        }
        // The first instance reads each record's access and instance, in
        // the driver's order; the others take them from there.
        walk.beginInstance(0);
        placed.clear();
        for (const ClassedRecord* r : records) {
            if (!Collector::inClass(*r, c))
                continue;
            QString access = RequiredChild(r->node, "Data_Assembly_Access");
            if (!accessShown(access))
                continue;
            const std::optional<double> i = numberIn(RequiredChild(r->node, "Instance"));
            if (!i)
                throw Failure::typeMismatch();
            placed.push_back({r->node, std::move(access), *i});
            if (*i == 0)
                collect.shown(c, r->node, placed.back().access, 0);
        }
        for (int n = 1; n < instances; ++n) {
            walk.beginInstance(n);
            for (const Placed& p : placed)
                if (p.instance == n)
                    collect.shown(c, p.node, p.access, n);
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

struct ModuleParameterIndex {
    bool loaded = false;
    // By record number value: the identifier and the screen text.
    QHash<qint64, std::pair<QString, QString>> byRecord;
};

namespace {

// The files a module type's parameters are walked from, in the running
// variant: the class lookup (classLookup, ClassLookupFile), the driver and
// the parameter list, as the readers name them: resolved once within an
// operation, which read them already.
std::array<QString, 3> walkedFiles(const QString& moduleId, const QString& classLookup)
{
    return {classLookup, DriverFileRead(moduleId), ParameterListFileRead(moduleId)};
}

// The walk of a module type in the running variant, indexed by record
// number, from the parses of the files the running operation reads.
std::shared_ptr<const ModuleParameterIndex> walkedIndex(const QString& moduleId)
{
    auto made = std::make_shared<ModuleParameterIndex>();
    try {
        const std::optional<std::vector<LoopModuleClass>> classes = LoopModuleClasses(false);
        const std::shared_ptr<const DriverDocument> driver = DriverDocument::open(moduleId, false);
        const std::shared_ptr<const ParameterListDocument> texts = ParameterListDocument::open(moduleId);
        if (classes && driver->loaded() && texts->loaded()) {
            // Each parameter as the walk hands it over, in its order: a
            // later one of a record number takes its place.
            struct Index : ModuleParameterWalk {
                ModuleParameterIndex& made;
                explicit Index(ModuleParameterIndex& m) : made(m) {}
                void beginClass(const LoopModuleClass&, bool) override {}
                void beginInstance(int) override {}
                void parameter(const ModuleParameter& p) override
                {
                    QString identifier = ParameterIdentifier(p.key);
                    if (const std::optional<qint64> r = identifierRecord(identifier))
                        made.byRecord.insert(*r, {std::move(identifier), p.screenText});
                }
            } index(*made);
            // The identifier leaves the slot out: any slot gives the same.
            WalkModuleParameters(1, moduleId, *classes, *driver, *texts, index);
            made->loaded = true;
        }
    } catch (const std::exception&) {
        // A broken installation: nothing to hold an entry against (the
        // views name the failure when they build).
        *made = ModuleParameterIndex();
    }
    return made;
}

// A walk kept for the program's run, with what it was made from: the path
// each file's name resolved to, and its parse.
struct KeptWalk {
    std::array<QString, 3> files; // walkedFiles
    std::array<std::weak_ptr<const XmlFileDocument>, 3> parses;
    std::shared_ptr<const ModuleParameterIndex> index;

    // True while every file is the one the walk was made from, holding what
    // it held then. Each name resolves now (`found`, walkedFiles) to the path
    // it resolved to then: another file that a reader would open in its
    // place (one in another letter case added, renamed or written beside it)
    // is another file. And the running operation's parse of it is the very
    // one the walk was made from: the run's kept parse, which serves only
    // while the file holds the bytes it was parsed from (Xml::keptParse).
    bool holds(const std::array<QString, 3>& found) const
    {
        if (found != files)
            return false;
        for (size_t f = 0; f < files.size(); ++f)
            if (parses[f].lock() != Xml::keptParse(files[f]))
                return false;
        return true;
    }
};

// By installation folder, module id and variant.
QHash<QString, KeptWalk>& keptWalks()
{
    static QHash<QString, KeptWalk> kept;
    return kept;
}

} // namespace

const ModuleParameterIndex& ModuleParameterCheck::index(const QString& moduleId, const QString& variant)
{
    const QString key = moduleId + QLatin1Char('\n') + variant;
    if (const auto it = indices_.constFind(key); it != indices_.cend())
        return *it.value();
    std::optional<VariantSwitch> other;
    if (variant != State().locale.NumberFormatFolder)
        other.emplace(variant);
    std::shared_ptr<const ModuleParameterIndex> found;
    if (!Paths::isPlainName(moduleId)) {
        found = std::make_shared<ModuleParameterIndex>(); // names no installed file
    } else {
        KeptWalk& kept = keptWalks()[Paths::appPath() + QLatin1Char('\n') + key];
        auto lookup = classLookupFiles_.constFind(variant);
        if (lookup == classLookupFiles_.cend())
            lookup = classLookupFiles_.insert(variant, ClassLookupFile());
        std::array<QString, 3> files = walkedFiles(moduleId, *lookup);
        // One parse of each file for the kept walk's test, a new walk and its
        // sources, in the running operation or in a scope of its own.
        const FileScope scope;
        if (!kept.index || !kept.holds(files)) {
            kept = {};
            kept.files = std::move(files);
            for (size_t f = 0; f < kept.files.size(); ++f)
                kept.parses[f] = Xml::keptParse(kept.files[f]);
            kept.index = walkedIndex(moduleId);
        }
        found = kept.index;
    }
    return *indices_.insert(key, std::move(found)).value();
}

EntryParameterCheck ModuleParameterCheck::check(int slot, const QString& moduleId, const QString& identifier)
{
    EntryParameterCheck result;
    if (slot < 1 || slot > LastLoopSlot)
        return result;
    const std::optional<qint64> record = identifierRecord(identifier, &result.record);
    const QString own = State().locale.NumberFormatFolder;
    const ModuleParameterIndex& mine = index(moduleId, own);
    if (!mine.loaded)
        return result;
    if (!record) {
        result.verdict = EntryParameterCheck::Verdict::Unreadable;
        return result;
    }
    const auto it = mine.byRecord.constFind(*record);
    // A file saved with the other number-format variant names its records as
    // that variant's files do.
    const QString otherVariant = own == QLatin1String("En") ? QStringLiteral("Eu") : QStringLiteral("En");
    const auto named = [&](const ModuleParameterIndex& in, Qt::CaseSensitivity cs) -> const QString* {
        if (!in.loaded)
            return nullptr;
        const auto at = in.byRecord.constFind(*record);
        return at != in.byRecord.cend() && at->first.compare(identifier, cs) == 0 ? &at->first : nullptr;
    };
    // The identifier as a variant spells it, else in another letter case.
    const QString* spelled = named(mine, Qt::CaseSensitive);
    if (!spelled)
        spelled = named(index(moduleId, otherVariant), Qt::CaseSensitive);
    if (!spelled)
        spelled = named(mine, Qt::CaseInsensitive);
    if (!spelled)
        spelled = named(index(moduleId, otherVariant), Qt::CaseInsensitive);
    if (spelled) {
        result.verdict = EntryParameterCheck::Verdict::Named;
        result.moduleIdentifier = *spelled;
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
