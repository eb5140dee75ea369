#include "drivers/ModuleParameters.h"

#include "drivers/ControlType.h"
#include "drivers/DriverRecordFields.h"
#include "drivers/ParameterKey.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "model/RecordNumberMap.h"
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

// The children of a driver record that the walk reads: the text of the
// first child of each name (as Xml::child finds it), null where there is
// none.
struct RecordParts {
    enum Part {
        Record_Number,
        Class,
        Instance,
        Data_Type,
        Data_Assembly_Access,
        Count
    };
    const char* texts[Count] = {};

    // Read from the record in one pass over its children.
    explicit RecordParts(const pugi::xml_node& record) { read(record); }

    // From the fields its document read of the record where those are the
    // first children of their names (RecordFields::onlyElementsNamed), else
    // read from the record.
    RecordParts(const RecordFields& fields, const pugi::xml_node& record)
    {
        if (!fields.onlyElementsNamed()) {
            read(record);
            return;
        }
        texts[Record_Number] = fields.valueOrNull(RecordFields::Record_Number);
        texts[Class] = fields.valueOrNull(RecordFields::Class);
        texts[Instance] = fields.valueOrNull(RecordFields::Instance);
        texts[Data_Type] = fields.valueOrNull(RecordFields::Data_Type);
        texts[Data_Assembly_Access] = fields.valueOrNull(RecordFields::Data_Assembly_Access);
    }

    // The text of a part, as RequiredChildValue reads it: a record without
    // it fails.
    const char* required(Part part) const
    {
        if (!texts[part])
            throw Failure(Failure::ObjectRequired,
                          QStringLiteral("Record without element %1").arg(QString::fromUtf8(names[part])));
        return texts[part];
    }

private:
    void read(const pugi::xml_node& record)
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
            if (part >= 0 && !texts[part]) {
                texts[part] = c.child_value();
                --missing;
            }
        }
    }

    static constexpr const char* names[Count] = {"Record_Number", "Class", "Instance", "Data_Type",
                                                 "Data_Assembly_Access"};
};

// A driver record with its Class read once for all the classes of a walk.
struct ClassedRecord {
    RecordParts parts;
    const ClassText* cls; // shared by a run of records that write it alike
    bool hasClass() const { return parts.texts[RecordParts::Class] != nullptr; }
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
    const LoopModuleClass* cls;
    int instance = 0;
    bool bit = false;
    const Access* access; // its upper is the key's
    bool operator==(const KeyParts& o) const
    {
        return instance == o.instance && bit == o.bit && (cls == o.cls || cls->name == o.cls->name)
               && (access == o.access || access->upper == o.access->upper);
    }
};

class Collector {
public:
    // For a walk of about `records` parameters.
    Collector(int slot, const ParameterListDocument& texts, ModuleParameterWalk& walk, size_t records)
        : slot_(slot), texts_(texts), walk_(walk)
    {
        handedAt_.reserve(records);
        handed_.reserve(records);
    }

    // The parameter of record r in instance n of class c, when it is shown
    // (sameText: r's Class text is c's number, inClass).
    void leaf(const LoopModuleClass& c, const ClassedRecord& r, bool sameText, int n)
    {
        if (!inClass(r, sameText))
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
        const WalkedParameter p {slot_, number, c, n, bit, e->screenText, access.text};
        // The number text holds a "-" or a "#" where its text does.
        bool plainNumber = true;
        for (const char* t = number; *t && plainNumber; ++t)
            plainNumber = *t != '-' && *t != '#';
        unique(p, access, e->position, plainNumber);
        walk_.parameter(p);
    }

    // The record's Class is the class's number as written (sameText, the
    // same for every record that writes its Class alike); a record without
    // one fails.
    static bool inClass(const ClassedRecord& r, bool sameText)
    {
        if (!r.hasClass())
            (void)r.parts.required(RecordParts::Class);
        return sameText;
    }

    const Access& accessOf(const char* stored)
    {
        // Records that write one code mostly stand together, and codes that
        // differ mostly differ in their first character.
        if (last_ && std::strcmp(last_->stored.c_str(), stored) == 0)
            return *last_;
        for (const Access& a : accesses_)
            if (a.stored[0] == stored[0] && std::strcmp(a.stored.c_str(), stored) == 0)
                return *(last_ = &a);
        Access& a = accesses_.emplace_back();
        last_ = &a;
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
            if (stored[0] == dataType[0] && std::strcmp(stored.c_str(), dataType) == 0)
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
                keys_.insert(MakeParameterKey(slot_, QString::fromUtf8(h.record), h.parts.cls->name, h.parts.instance,
                                              h.parts.bit, QString::fromUtf8(h.screenText), h.parts.access->text));
        if (whole_) {
            const QString key = p.key();
            if (keys_.contains(key))
                throw notUnique();
            keys_.insert(key);
            return;
        }
        // The parameters handed over of each record of the list, chained.
        if (handedAt_.size() <= size_t(position))
            handedAt_.resize(std::max(size_t(position) + 1, 2 * handedAt_.size()), -1);
        const Handed h {
            {&p.cls, p.instance, p.bit, &a}, p.storedRecordNumber, p.storedScreenText, handedAt_[size_t(position)]};
        for (int at = h.next; at >= 0; at = handed_[size_t(at)].next)
            if (handed_[size_t(at)].parts == h.parts)
                throw notUnique();
        handedAt_[size_t(position)] = int(handed_.size());
        handed_.push_back(h);
    }
    static Failure notUnique()
    {
        return Failure(Failure::InvalidArgument, QStringLiteral("Key is not unique in collection"));
    }

    // Its parts lie in the walk's classes, the collector's access codes and
    // the files' parses, which outlive it.
    struct Handed {
        KeyParts parts;
        const char* record;
        const char* screenText;
        int next; // the one handed over before of the same record of the list; -1 for none
    };

    int slot_;
    const ParameterListDocument& texts_;
    ModuleParameterWalk& walk_;
    std::deque<Access> accesses_;
    const Access* last_ = nullptr; // the one accessOf gave last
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

// The same for a record number as a file holds it (UTF-8).
std::optional<qint64> leadingRecord(const char* stored)
{
    if (qint64 v = 0; ReadPlainDigits(stored, v) && v <= std::numeric_limits<int>::max())
        return v;
    return leadingRecord(QString::fromUtf8(stored));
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

namespace {

// The loop-module classes of a parse of the class lookup that loaded.
std::vector<LoopModuleClass> loopModuleClassesIn(const XmlFileDocument& file)
{
    std::vector<LoopModuleClass> classes;
    for (const pugi::xml_node& r : Xml::elementsNamed(file.doc.document_element(), "class_lookup")) {
        const char* type = RequiredChildValue(r, "Module_Type");
        const char* number = RequiredChildValue(r, "Class_Number");
        const char* name = RequiredChildValue(r, "Class_Name");
        if (QString::fromUtf8(type) == QLatin1String("LCM"))
            classes.push_back({QString::fromUtf8(number), QString::fromUtf8(name)});
    }
    return classes;
}

} // namespace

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
    return loopModuleClassesIn(*file);
}

void WalkModuleParameters(int slot, const QString& moduleId, const std::vector<LoopModuleClass>& classes,
                          const DriverDocument& driver, const ParameterListDocument& texts, ModuleParameterWalk& walk)
{
    const LoopCounts counts = LoopCountsOf(moduleId);
    const QVector<pugi::xml_node>& driverRecords = driver.records();
    Collector collect(slot, texts, walk, size_t(driverRecords.size()));
    std::vector<ClassedRecord> all;
    all.reserve(size_t(driverRecords.size()));
    // Records of a class mostly stand together: the Class of a run of
    // records that write it alike is read once, and held against each class
    // once.
    struct Run {
        ClassText cls;
        size_t end; // in all, past its last record
    };
    std::deque<Run> runs;
    const char* previous = nullptr; // the Class text of the record before
    // The fields the loader read of the records where it read them (an
    // open loads the modules it checks), else the record's own parts.
    const RecordFields* fields = driver.recordFieldsRead();
    for (qsizetype i = 0; i < driverRecords.size(); ++i) {
        const RecordParts parts = fields ? RecordParts(fields[i], driverRecords[i]) : RecordParts(driverRecords[i]);
        // A record without a Class reads as one with an empty one.
        const char* stored = parts.texts[RecordParts::Class] ? parts.texts[RecordParts::Class] : "";
        if (!previous || std::strcmp(stored, previous) != 0)
            runs.push_back({ClassText(QString::fromUtf8(stored)), 0});
        all.push_back({parts, &runs.back().cls});
        runs.back().end = all.size();
        previous = stored;
    }
    // The records of a class, each with whether its Class text is the
    // class's number.
    std::vector<std::pair<const ClassedRecord*, bool>> records;
    records.reserve(all.size());
    // The records of a class shown in it, with their instance, in the
    // driver's order.
    struct Placed {
        const ClassedRecord* record;
        const Access* access;
        double instance;
    };
    std::vector<Placed> placed;
    placed.reserve(all.size());
    for (const LoopModuleClass& c : classes) {
        const ClassText number(c.number);
        records.clear();
        size_t begin = 0;
        for (const Run& run : runs) {
            if (run.cls == number) {
                const bool sameText = run.cls.text == c.number;
                for (size_t r = begin; r < run.end; ++r)
                    records.emplace_back(&all[r], sameText);
            }
            begin = run.end;
        }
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
            for (const auto& [r, sameText] : records)
                collect.leaf(c, *r, sameText, 0);
            continue;
        }
        // The first instance reads each record's access and instance, in
        // the driver's order; the others take them from there.
        walk.beginInstance(0);
        placed.clear();
        for (const auto& [r, sameText] : records) {
            if (!Collector::inClass(*r, sameText))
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
    return MakeParameterKey(slot, recordNumber(), cls.name, instance, bit, screenText(), access);
}

struct ModuleParameterIndex {
    // A parameter as the walk handed it over; its identifier is made where
    // an entry is held against it.
    struct Named {
        const char* storedRecordNumber; // in the driver's parse, which the index holds
        const QString* className;       // in the class lookup's read, which the index holds
        int instance = 0;
        bool bit = false;
        const char* storedScreenText; // in the parameter list's parse, which the index holds
        const QString* access;        // in the index's accesses
        mutable std::optional<QString> made;

        QString screenText() const { return QString::fromUtf8(storedScreenText); }
        const QString& identifier() const
        {
            if (!made)
                made = ParameterIdentifier(MakeParameterKey(1, QString::fromUtf8(storedRecordNumber), *className,
                                                            instance, bit, screenText(), *access));
            return *made;
        }
    };
    bool loaded = false;
    // The class lookup's read, the driver and the parameter list the class
    // names, the record numbers and the screen texts stand in, and the
    // access codes as the walk handed them over.
    std::shared_ptr<const LoopClassesRead> classes;
    std::shared_ptr<const DriverDocument> driver;
    std::shared_ptr<const ParameterListDocument> texts;
    std::deque<QString> accesses;
    // As the walk handed them over.
    std::vector<Named> handed;
    // By record number value, the position in handed of the last one of that
    // number: a later one of a record number takes the place of those
    // before.
    RecordNumberMap<qint64, int> byRecord;

    // The parameter of record number r; null for none.
    const Named* find(qint64 r) const
    {
        const int* at = byRecord.find(r);
        return at ? &handed[size_t(*at)] : nullptr;
    }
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
            // As LoopModuleClasses reads them, from this parse.
            if (parse->loaded())
                classes = loopModuleClassesIn(*parse);
        } catch (const std::exception&) {
            failed = true;
        }
    }
};

namespace {

// The walk of a module type in the running variant, indexed by record
// number, from the parses of the files the running operation reads.
std::shared_ptr<const ModuleParameterIndex> walkedIndex(const QString& moduleId,
                                                        const std::shared_ptr<const LoopClassesRead>& read)
{
    auto made = std::make_shared<ModuleParameterIndex>();
    if (read->failed)
        return made;
    try {
        const std::optional<std::vector<LoopModuleClass>>& classes = read->classes;
        const std::shared_ptr<const DriverDocument> driver = DriverDocument::open(moduleId, false);
        const std::shared_ptr<const ParameterListDocument> texts = ParameterListDocument::open(moduleId);
        if (classes && driver->loaded() && texts->loaded()) {
            // Each parameter as the walk hands it over, in its order: a
            // later one of a record number takes its place.
            struct Index : ModuleParameterWalk {
                ModuleParameterIndex& made;
                // The access code handed over last, and the index's copy.
                const QString* handedAccess = nullptr;
                const QString* keptAccess = nullptr;
                explicit Index(ModuleParameterIndex& m) : made(m) {}
                void beginClass(const LoopModuleClass&, bool) override {}
                void beginInstance(int) override {}
                void parameter(const WalkedParameter& p) override
                {
                    // The identifier starts with the record number and a "-".
                    if (const std::optional<qint64> r = leadingRecord(p.storedRecordNumber)) {
                        // Records that write one access code mostly stand
                        // together.
                        if (&p.access != handedAccess) {
                            handedAccess = &p.access;
                            keptAccess = &made.accesses.emplace_back(p.access);
                        }
                        made.byRecord[*r] = int(made.handed.size());
                        made.handed.push_back({p.storedRecordNumber, &p.cls.name, p.instance, p.bit, p.storedScreenText,
                                               keptAccess, std::nullopt});
                    }
                }
            } index(*made);
            made->classes = read;
            made->driver = driver;
            made->texts = texts;
            made->handed.reserve(size_t(driver->records().size()));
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
            kept.index = walkedIndex(moduleId, classes);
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
    const ModuleParameterIndex::Named* const it = mine.find(*record);
    // A file saved with the other number-format variant names its records as
    // that variant's files do.
    const QString otherVariant = own == QLatin1String("En") ? QStringLiteral("Eu") : QStringLiteral("En");
    const auto named = [&](const ModuleParameterIndex& in, Qt::CaseSensitivity cs) -> const QString* {
        if (!in.loaded)
            return nullptr;
        const ModuleParameterIndex::Named* const at = in.find(*record);
        return at && at->identifier().compare(identifier, cs) == 0 ? &at->identifier() : nullptr;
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
    if (!it) {
        result.verdict = EntryParameterCheck::Verdict::NoRecord;
    } else {
        result.verdict = EntryParameterCheck::Verdict::Other;
        result.moduleIdentifier = it->identifier();
        result.moduleHas = it->screenText();
    }
    return result;
}
