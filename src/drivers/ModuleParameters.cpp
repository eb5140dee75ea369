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
#include <cstring>
#include <deque>
#include <limits>
#include <string>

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

// The same for a text as a file holds it (UTF-8), read in place where it is
// plain digits.
std::optional<double> numberIn(const char* stored)
{
    if (qint64 v = 0; ReadPlainDigits(stored, v))
        return double(v);
    return numberIn(QString::fromUtf8(stored));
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

// The children of a driver record that the walk reads, found in one pass
// over its children: the first child of each name (as Xml::child finds it),
// null where there is none.
struct RecordParts {
    enum Part {
        Record_Number,
        Class,
        Instance,
        Data_Type,
        Data_Assembly_Access,
        Count
    };
    pugi::xml_node parts[Count];

    explicit RecordParts(const pugi::xml_node& record)
    {
        int missing = Count;
        for (pugi::xml_node c = record.first_child(); c && missing > 0; c = c.next_sibling()) {
            const char* n = c.name();
            // Few names start with the letters of the parts: most children
            // are passed over at their first letter.
            int part = -1;
            switch (n[0]) {
            case 'R': part = std::strcmp(n, names[Record_Number]) == 0 ? Record_Number : -1; break;
            case 'C': part = std::strcmp(n, names[Class]) == 0 ? Class : -1; break;
            case 'I': part = std::strcmp(n, names[Instance]) == 0 ? Instance : -1; break;
            case 'D':
                part = std::strcmp(n, names[Data_Type]) == 0              ? Data_Type
                       : std::strcmp(n, names[Data_Assembly_Access]) == 0 ? Data_Assembly_Access
                                                                          : -1;
                break;
            default: break;
            }
            if (part >= 0 && !parts[part]) {
                parts[part] = c;
                --missing;
            }
        }
    }

    // The text of a part, as RequiredChildValue reads it: a record without
    // it fails.
    const char* required(Part part) const
    {
        if (!parts[part])
            throw Failure(Failure::ObjectRequired,
                          QStringLiteral("Record without element %1").arg(QString::fromUtf8(names[part])));
        return parts[part].child_value();
    }

private:
    static constexpr const char* names[Count] = {"Record_Number", "Class", "Instance", "Data_Type",
                                                 "Data_Assembly_Access"};
};

// A driver record with its Class read once for all the classes of a walk.
struct ClassedRecord {
    RecordParts parts;
    bool hasClass = false; // the record has a Class element
    ClassText cls;
};

// Whether a record's data-assembly access shows it.
bool accessShown(const QString& access)
{
    return AccessGrantsWrite(access) || AccessGrantsRead(access) || !IsNoAccess(access);
}

// A data-assembly access code as a driver writes it, read once for all the
// records that write it so.
struct Access {
    std::string stored;
    QString text;
    QString upper;       // as the key writes it
    bool dashed = false; // upper holds a "-"
    bool shown = false;
};

// The parts a parameter key is made of but the slot, the record number and
// the screen text: within one walk the slot is the same, and one record
// number is written one way and has one screen text (those of the record
// of the parameter list that has that number and text). Where no part but
// the screen text holds a "-" or a "#" that a key could be read apart at
// otherwise, two keys are the same exactly when their records of the list
// and these are.
struct KeyParts {
    QString cls;
    int instance = 0;
    bool bit = false;
    QString access; // in capitals
    bool operator==(const KeyParts& o) const
    {
        return instance == o.instance && bit == o.bit && cls == o.cls && access == o.access;
    }
};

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
        if (const Access& access = accessOf(r.parts.required(RecordParts::Data_Assembly_Access)); access.shown)
            shown(c, r, access, n);
    }

    // The same for a record known to be in the class and shown, with its
    // access.
    void shown(const LoopModuleClass& c, const ClassedRecord& r, const Access& access, int n)
    {
        const char* number = r.parts.required(RecordParts::Record_Number);
        const std::optional<ParameterListDocument::StoredEntry> e = texts_.storedByValue(number);
        if (!e || !e->screenText)
            throw Failure::objectRequired();
        if (std::strcmp(e->recordNumber, number) != 0
            && QString::fromUtf8(e->recordNumber) != QString::fromUtf8(number))
            return;
        const bool bit = bitOf(r.parts.required(RecordParts::Data_Type));
        const QString record = QString::fromUtf8(number);
        const WalkedParameter p {slot_, record, c, n, bit, e->screenText, access.text};
        // The number text holds a "-" or a "#" where its text does.
        unique(p, access, e->position, !std::strpbrk(number, "-#"));
        walk_.parameter(p);
    }

    // The record's Class is the class's number as written; a record without
    // one fails.
    static bool inClass(const ClassedRecord& r, const LoopModuleClass& c)
    {
        if (!r.hasClass)
            (void)r.parts.required(RecordParts::Class);
        return r.cls.text == c.number;
    }

    const Access& accessOf(const char* stored)
    {
        for (const Access& a : accesses_)
            if (a.stored == stored)
                return a;
        Access& a = accesses_.emplace_back();
        a.stored = stored;
        a.text = QString::fromUtf8(stored);
        a.upper = a.text.toUpper();
        a.dashed = a.upper.contains(QLatin1Char('-'));
        a.shown = accessShown(a.text);
        return a;
    }

private:
    bool bitOf(const char* dataType)
    {
        for (const auto& [stored, bit] : dataTypes_)
            if (stored == dataType)
                return bit;
        const bool bit = IsBitDataType(QString::fromUtf8(dataType));
        dataTypes_.emplace_back(dataType, bit);
        return bit;
    }

    // A key twice is a broken installation. The keys are compared by their
    // parts while those cannot be read apart otherwise (KeyParts), else
    // whole.
    void unique(const WalkedParameter& p, const Access& a, int position, bool plainNumber)
    {
        const auto plain = [](const QString& t) {
            return !t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char('#'));
        };
        const bool wasWhole = whole_;
        // A class's name is tested once for all its parameters, an access
        // code once for all the records that write it so.
        if (!whole_ && &p.cls != plainClass_) {
            if (plain(p.cls.name))
                plainClass_ = &p.cls;
            else
                whole_ = true;
        }
        if (!whole_ && (!plainNumber || a.dashed))
            whole_ = true;
        if (whole_ && !wasWhole)
            for (const Handed& h : handed_)
                keys_.insert(MakeParameterKey(slot_, h.record, h.parts.cls, h.parts.instance, h.parts.bit,
                                              QString::fromUtf8(h.screenText), h.access));
        if (whole_) {
            const QString key = p.key();
            if (keys_.contains(key))
                throw notUnique();
            keys_.insert(key);
            return;
        }
        // The parameters handed over of each record of the list, chained.
        if (handedAt_.size() <= size_t(position))
            handedAt_.resize(size_t(position) + 1, -1);
        Handed h {{p.cls.name, p.instance, p.bit, a.upper},
                  p.recordNumber,
                  p.storedScreenText,
                  a.text,
                  handedAt_[size_t(position)]};
        for (int at = h.next; at >= 0; at = handed_[size_t(at)].next)
            if (handed_[size_t(at)].parts == h.parts)
                throw notUnique();
        handedAt_[size_t(position)] = int(handed_.size());
        handed_.push_back(std::move(h));
    }
    static Failure notUnique()
    {
        return Failure(Failure::InvalidArgument, QStringLiteral("Key is not unique in collection"));
    }

    struct Handed {
        KeyParts parts;
        QString record;
        const char* screenText;
        QString access;
        int next; // the one handed over before of the same record of the list; -1 for none
    };

    int slot_;
    const ParameterListDocument& texts_;
    ModuleParameterWalk& walk_;
    std::deque<Access> accesses_;
    std::vector<std::pair<std::string, bool>> dataTypes_;
    std::vector<int> handedAt_; // by position in the list, the last of handed_; -1 for none
    std::vector<Handed> handed_;
    bool whole_ = false;                          // the keys are compared whole
    const LoopModuleClass* plainClass_ = nullptr; // the class last found with a plain name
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

// The same for an identifier that starts with `record` and a "-".
std::optional<qint64> leadingRecord(const QString& record)
{
    // Plain digits, the common case, are read without a search.
    if (qint64 v = 0; ReadPlainDigits(record, v) && v <= std::numeric_limits<int>::max())
        return v;
    const qsizetype dash = record.indexOf(QLatin1Char('-'));
    if (dash == 0)
        return std::nullopt;
    bool ok = false;
    const int r = QStringView(record).left(dash < 0 ? record.size() : dash).trimmed().toInt(&ok);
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
    const char* previous = nullptr; // the Class text of the record before
    for (const pugi::xml_node& r : driver.records()) {
        const RecordParts parts(r);
        const pugi::xml_node& cls = parts.parts[RecordParts::Class];
        const char* stored = cls.child_value();
        // Records of a class mostly stand together: their Class is read once.
        if (previous && std::strcmp(stored, previous) == 0)
            all.push_back({parts, bool(cls), all.back().cls});
        else
            all.push_back({parts, bool(cls), ClassText(QString::fromUtf8(stored))});
        previous = stored;
    }
    std::vector<const ClassedRecord*> records;
    // The records of a class shown in it, with their instance, in the
    // driver's order.
    struct Placed {
        const ClassedRecord* record;
        const Access* access;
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
            const Access& access = collect.accessOf(r->parts.required(RecordParts::Data_Assembly_Access));
            if (!access.shown)
                continue;
            const std::optional<double> i = numberIn(r->parts.required(RecordParts::Instance));
            if (!i)
                throw Failure::typeMismatch();
            placed.push_back({r, &access, *i});
            if (*i == 0)
                collect.shown(c, *r, access, 0);
        }
        for (int n = 1; n < instances; ++n) {
            walk.beginInstance(n);
            for (const Placed& p : placed)
                if (p.instance == n)
                    collect.shown(c, *p.record, *p.access, n);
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
        void parameter(const WalkedParameter& p) override
        {
            shown.back().instances.back().parameters.push_back({p.key(), p.screenText(), p.bit});
        }
    } gather;
    WalkModuleParameters(slot, moduleId, classes, driver, texts, gather);
    return std::move(gather.shown);
}

QString WalkedParameter::key() const
{
    return MakeParameterKey(slot, recordNumber, cls.name, instance, bit, screenText(), access);
}

struct ModuleParameterIndex {
    // A parameter as the walk handed it over; its identifier is made where
    // an entry is held against it.
    struct Named {
        QString recordNumber;
        QString className;
        int instance = 0;
        bool bit = false;
        const char* storedScreenText; // in the parameter list's parse, which the index holds
        QString access;
        mutable std::optional<QString> made;

        QString screenText() const { return QString::fromUtf8(storedScreenText); }
        const QString& identifier() const
        {
            if (!made)
                made = ParameterIdentifier(
                    MakeParameterKey(1, recordNumber, className, instance, bit, screenText(), access));
            return *made;
        }
    };
    bool loaded = false;
    // The parameter list the screen texts stand in.
    std::shared_ptr<const ParameterListDocument> texts;
    // By record number value.
    QHash<qint64, Named> byRecord;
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

} // namespace

// The loop-module classes of one parse of the class lookup, read once for
// all the module types a check walks from it.
struct LoopClassesRead {
    std::weak_ptr<const XmlFileDocument> from;
    std::optional<std::vector<LoopModuleClass>> classes;
    bool failed = false; // the lookup has a broken record

    explicit LoopClassesRead(const std::shared_ptr<const XmlFileDocument>& parse) : from(parse)
    {
        try {
            classes = LoopModuleClasses(false);
        } catch (const std::exception&) {
            failed = true;
        }
    }
};

namespace {

// The walk of a module type in the running variant, indexed by record
// number, from the parses of the files the running operation reads.
std::shared_ptr<const ModuleParameterIndex> walkedIndex(const QString& moduleId, const LoopClassesRead& read)
{
    auto made = std::make_shared<ModuleParameterIndex>();
    if (read.failed)
        return made;
    try {
        const std::optional<std::vector<LoopModuleClass>>& classes = read.classes;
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
                void parameter(const WalkedParameter& p) override
                {
                    // The identifier starts with the record number and a "-".
                    if (const std::optional<qint64> r = leadingRecord(p.recordNumber))
                        made.byRecord.insert(*r, {p.recordNumber, p.cls.name, p.instance, p.bit, p.storedScreenText,
                                                  p.access, std::nullopt});
                }
            } index(*made);
            made->texts = texts;
            made->byRecord.reserve(driver->records().size());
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
            // The class lookup's classes, read again where its parse is
            // another.
            const std::shared_ptr<const XmlFileDocument> lookupParse = kept.parses[0].lock();
            std::shared_ptr<const LoopClassesRead>& classes = classes_[variant];
            if (!classes || classes->from.lock() != lookupParse)
                classes = std::make_shared<const LoopClassesRead>(lookupParse);
            kept.index = walkedIndex(moduleId, *classes);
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
        return at != in.byRecord.cend() && at->identifier().compare(identifier, cs) == 0 ? &at->identifier() : nullptr;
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
        result.moduleIdentifier = it->identifier();
        result.moduleHas = it->screenText();
    }
    return result;
}
