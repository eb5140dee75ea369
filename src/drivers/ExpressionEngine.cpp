#include "drivers/ExpressionEngine.h"

#include "drivers/NumberText.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

Failure malformed(const QString& what, const QString& text)
{
    return Failure(Failure::InvalidProcedureCall, QStringLiteral("%1: \"%2\"").arg(what, text));
}

bool isChainRecordPart(QStringView recordPart)
{
    return recordPart.contains(QLatin1String("if("), Qt::CaseInsensitive);
}

// A text as a driver file writes it (UTF-8): the field and value parts of
// an expression are mostly short ASCII texts, narrowed in place.
QByteArray utf8Of(QStringView text)
{
    if (text.isEmpty())
        return {};
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toUtf8();
        *to++ = char(c.unicode());
    }
    return out;
}

bool namedValue(QStringView field, DescriptorProperty& p)
{
    if (field == u"Default_Value")
        p = DescriptorProperty::Default;
    else if (field == u"Maximum_Value")
        p = DescriptorProperty::Maximum;
    else if (field == u"Minimum_Value")
        p = DescriptorProperty::Minimum;
    else
        return false;
    return true;
}

} // namespace

// ---- An expression read once ----------------------------------------------
//
// What the evaluation of a text needs of the text itself (where the record
// and field parts stand, the clauses of a chain, the comparisons of each
// clause and their element names, which parts are numbers) is read once per
// text. What the driver document and the descriptors hold is looked up anew
// at every evaluation. A malformed part is kept as a failure and raised
// where the evaluation reaches it, after what the evaluation did before it.
namespace expressions {

enum class Op : quint8 {
    Equal,
    NotEqual,
    Greater,
    Less
};

QStringView opText(Op op)
{
    switch (op) {
    case Op::Equal: return u"=";
    case Op::NotEqual: return u"<>";
    case Op::Greater: return u">";
    case Op::Less: return u"<";
    }
    return u"";
}

// A text that holds the separator and is no number names a record and a field.
struct ResultName {
    bool names = false;
    QStringView record, field;
    bool recordIsNumber = false;
    double recordNumber = 0;
    bool hasProperty = false;
    DescriptorProperty property = DescriptorProperty::Default;
    QByteArray fieldUtf8; // the field as a driver element name
};

ResultName nameIn(QStringView result, QStringView sep)
{
    ResultName n;
    const qsizetype s = result.indexOf(sep);
    if (s < 0 || IsNumber(result))
        return n;
    n.names = true;
    n.record = result.left(s);
    n.field = result.mid(s + sep.size());
    n.recordIsNumber = IsNumber(n.record);
    n.recordNumber = ReadAsNumber(n.record);
    n.hasProperty = namedValue(n.field, n.property);
    n.fieldUtf8 = utf8Of(n.field);
    return n;
}

struct Test {
    Op op = Op::Equal;
    bool outside = false; // the comparison is not in the condition
    QStringView field, value;
    // The field and value as the driver file writes them (UTF-8); plain
    // ASCII values compare byte by byte the same as by code unit.
    QByteArray fieldUtf8, valueUtf8;
    bool asciiValue = false;
};

struct Clause {
    QStringView clause;
    QString failure; // what is malformed in the clause; empty when nothing
    QStringView testRecord;
    double testRecordNumber = 0;
    // Where the test record is written as plain digits, the number every
    // driver record numbered so carries (its Record_Number text is those very
    // digits): what RecordNumberOf reads of each, without visiting them.
    std::optional<double> foundRecordNumber;
    QString result; // as written
    ResultName resultName;
    // The comparisons the clause holds, in the order tested (at most one
    // of each).
    QVarLengthArray<Test, 2> tests;
};

struct Expression {
    Expression(const QString& text, const QString& sep);
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    QString text;
    bool startsWithHash = false, hasChain = false;
    mutable std::optional<bool> isNumber;
    mutable std::optional<QString> upper;

    // The reference ("#" record SEP field, with an operand), when the text
    // begins with "#".
    bool referenceMalformed = false;
    QString recordPart, fieldPart, operand;
    bool recordIsNumber = false, recordIsChain = false;
    double recordNumber = 0;
    std::optional<DescriptorProperty> namedLimit;
    QByteArray fieldPartUtf8; // the field part as a driver element name
    Operand operandRead;

    // The chain, when the text holds "#IF(": the text with its closing "#",
    // and its clauses (views into it).
    QString chainText;
    std::vector<Clause> clauses;

private:
    void readReference(const QString& sep);
    void readChain(const QString& sep);
};

Expression::Expression(const QString& t, const QString& sep)
    : text(t), startsWithHash(t.startsWith(QLatin1Char('#'))),
      hasChain(t.contains(QLatin1String("#IF("), Qt::CaseInsensitive))
{
    if (startsWithHash)
        readReference(sep);
    if (hasChain)
        readChain(sep);
}

void Expression::readReference(const QString& sep)
{
    const QStringView body = QStringView(text).mid(1);
    const qsizetype s = body.indexOf(sep);
    if (s < 0) {
        referenceMalformed = true;
        return;
    }
    const QStringView record = body.left(s);
    QStringView field = body.mid(s + 1);
    QStringView operandText;
    for (const QChar op : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('*')}) {
        const qsizetype i = field.indexOf(op);
        if (i >= 0) {
            operandText = field.mid(i);
            field = field.left(i);
        }
    }
    recordPart = record.toString();
    fieldPart = field.toString();
    operand = operandText.toString();
    recordIsNumber = IsNumber(recordPart);
    recordIsChain = isChainRecordPart(recordPart);
    recordNumber = ReadAsNumber(recordPart);
    fieldPartUtf8 = utf8Of(fieldPart);
    operandRead = ReadOperand(operand);
    if (fieldPart == QLatin1String("Maximum_Value"))
        namedLimit = DescriptorProperty::Maximum;
    else if (fieldPart == QLatin1String("Minimum_Value"))
        namedLimit = DescriptorProperty::Minimum;
}

void Expression::readChain(const QString& sep)
{
    // A chain without its closing "#" is read as if it were there.
    chainText = text;
    if (chainText.lastIndexOf(QLatin1Char('#')) < 1 || !chainText.endsWith(QLatin1Char('#')))
        chainText += QLatin1Char('#');
    QStringView rest(chainText);
    clauses.reserve(size_t(rest.count(QLatin1Char('#'))));
    while (rest != u"#") {
        const qsizetype next = rest.indexOf(QLatin1Char('#'), 1);
        Clause& c = clauses.emplace_back();
        c.clause = rest.mid(1, next - 1);
        rest = rest.mid(next);
        const QStringView clause = c.clause;
        const qsizetype close = clause.indexOf(QLatin1Char(')'));
        if (close < 0) {
            c.failure = QStringLiteral("Condition without \")\"");
            continue;
        }
        // The result as written.
        const QStringView result = clause.mid(close + 1);
        const qsizetype open = clause.indexOf(QLatin1Char('('));
        const QStringView inner = open >= 0 ? clause.mid(open + 1) : clause;
        const qsizetype conditionLength = inner.size() - result.size() - 1;
        if (conditionLength < 0) {
            c.failure = QStringLiteral("Condition with \")\" before \"(\"");
            continue;
        }
        const QStringView condition = inner.left(conditionLength);
        const qsizetype s = condition.indexOf(sep);
        if (s < 0) {
            c.failure = QStringLiteral("No record separator in the condition");
            continue;
        }
        c.testRecord = condition.left(s);
        c.testRecordNumber = ReadAsNumber(c.testRecord);
        if (qint64 plain = 0; ReadPlainDigits(c.testRecord, plain))
            c.foundRecordNumber = double(plain);
        c.result = result.toString();
        QStringView tail = condition.mid(s + sep.size());

        // Which comparison characters the inner text holds (result included).
        bool equal = false, greater = false, less = false, notEqual = false;
        for (qsizetype k = 0; k < inner.size(); ++k) {
            const QChar ch = inner[k];
            if (ch == QLatin1Char('='))
                equal = true;
            else if (ch == QLatin1Char('>'))
                greater = true;
            else if (ch == QLatin1Char('<')) {
                less = true;
                if (k + 1 < inner.size() && inner[k + 1] == QLatin1Char('>'))
                    notEqual = true;
            }
        }
        // Each comparison splits off the value after it; the rest is the
        // field part of the next. "<>" is tested only where the rules say so,
        // and no comparison comes after it.
        const std::pair<Op, bool> ops[] = {{Op::Equal, equal},
                                           {Op::NotEqual, notEqual},
                                           {Op::Greater, !notEqual && greater},
                                           {Op::Less, !notEqual && less}};
        for (const auto& [op, applies] : ops) {
            if (!applies)
                continue;
            Test t;
            t.op = op;
            const qsizetype at = tail.indexOf(opText(op));
            if (at < 0) {
                t.outside = true;
                c.tests.push_back(std::move(t));
                break;
            }
            t.value = tail.mid(at + opText(op).size());
            tail = tail.left(at);
            t.field = tail;
            t.fieldUtf8 = utf8Of(t.field);
            t.valueUtf8 = utf8Of(t.value);
            t.asciiValue = std::all_of(t.valueUtf8.begin(), t.valueUtf8.end(), [](char ch) { return ch > 0; });
            c.tests.push_back(std::move(t));
        }
    }
    // The result names are read once every clause stands where it stays.
    for (Clause& c : clauses)
        if (c.failure.isEmpty())
            c.resultName = nameIn(c.result, sep);
}

// Evaluations running (an evaluation may run others through a resolver).
int evaluationsRunning = 0;

// The reading of a text. It depends on the text and the two separators
// only, so each text is read once for the program's life: a memo, not
// program state (a reading is the same whenever it is made). The memo is
// emptied, between evaluations, should it grow past a bound.
// A text as the memo's key: its hash made once per look-up with a hash
// that reads eight bytes a step (the texts are long: chains of many
// clauses), compared byte for byte.
struct TextKey {
    explicit TextKey(const QString& t)
        : text(t), hash(std::hash<std::u16string_view> {}(
                       std::u16string_view(reinterpret_cast<const char16_t*>(t.constData()), size_t(t.size()))))
    {}
    QString text;
    size_t hash;
    friend bool operator==(const TextKey& a, const TextKey& b)
    {
        return a.hash == b.hash && a.text.size() == b.text.size()
               && std::memcmp(a.text.constData(), b.text.constData(), size_t(a.text.size()) * sizeof(char16_t)) == 0;
    }
};
size_t qHash(const TextKey& key, size_t seed) { return key.hash ^ seed; }

const Expression& read(const QString& text, const QString& separator)
{
    struct BySeparators {
        QString separator, localeSeparator;
        QHash<TextKey, std::shared_ptr<const Expression>> byText;
    };
    static std::vector<BySeparators> memo;
    static qsizetype count = 0;
    constexpr qsizetype MaxTexts = 100000;
    if (count > MaxTexts && evaluationsRunning == 0) {
        memo.clear();
        count = 0;
    }
    const QString& locale = LocaleSeparator();
    BySeparators* set = nullptr;
    for (BySeparators& s : memo)
        if (s.separator == separator && s.localeSeparator == locale)
            set = &s;
    if (!set) {
        memo.push_back({separator, locale, {}});
        set = &memo.back();
    }
    auto& kept = set->byText[TextKey(text)];
    if (!kept) {
        kept = std::make_shared<const Expression>(text, separator);
        ++count;
    }
    return *kept;
}

// Counts an evaluation while it runs.
struct Running {
    Running() { ++evaluationsRunning; }
    ~Running() { --evaluationsRunning; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

} // namespace expressions

namespace {

using expressions::Clause;
using expressions::Expression;
using expressions::Op;
using expressions::ResultName;
using expressions::Test;

// The working value before the reference and chain steps (rules.start);
// parsed: the text read, for a text that holds "#" (null otherwise).
QString startValue(const EvaluationRules& rules, const QString& text, const Expression* parsed)
{
    using S = EvaluationRules::Start;
    switch (rules.start) {
    case S::Text: return text;
    case S::EmptyIfReference: return text.startsWith(QLatin1Char('#')) ? QString() : text;
    case S::NumberOnly: {
        bool number = false;
        if (!parsed)
            number = IsNumber(text);
        else {
            if (!parsed->isNumber)
                parsed->isNumber = IsNumber(text);
            number = *parsed->isNumber;
        }
        return number ? text : QString();
    }
    case S::UpperText:
        if (!parsed)
            return text.toUpper();
        if (!parsed->upper)
            parsed->upper = text.toUpper();
        return *parsed->upper;
    case S::Empty: return QString();
    }
    return QString();
}

class Evaluation {
public:
    // parsed: the text read, for a text that holds "#" (null otherwise).
    Evaluation(DriverField field, const QString& text, const Expression* parsed, const QString& sep,
               const EvaluationRules& rules, const EvaluationContext& ctx)
        : field_(field), text_(text), parsed_(parsed), rules_(rules), ctx_(ctx), sep_(sep)
    {}

    EvaluationOutcome run()
    {
        start();
        if (!parsed_)
            return out_;
        if (parsed_->startsWithHash)
            reference();
        if (parsed_->hasChain)
            chain();
        return out_;
    }

private:
    void set(const QString& v)
    {
        out_.value = v;
        if (ctx_.onValue)
            ctx_.onValue(v);
    }

    void start() { out_.value = startValue(rules_, text_, parsed_); }

    // A value of a live descriptor, told to the caller that watches reads.
    QString read(const DescriptorPtr& d, DescriptorProperty p) const
    {
        QString v = ReadProperty(*d, p);
        if (ctx_.onRead)
            ctx_.onRead(d, p, v);
        return v;
    }

    const DriverDocument& driver() const
    {
        if (!ctx_.driver)
            throw Failure::objectRequired();
        return *ctx_.driver;
    }

    // The text of a field of the first driver record numbered `record`;
    // false when there is no such record.
    bool driverText(QStringView record, const QByteArray& field, QString& text) const
    {
        const auto& found = driver().recordsNumbered(record);
        if (found.isEmpty())
            return false;
        text = RequiredChild(found.first(), field.constData());
        return true;
    }

    void reference()
    {
        const Expression& p = *parsed_;
        if (p.referenceMalformed)
            throw malformed(QStringLiteral("No record separator in the expression"), text_);
        using G = EvaluationRules::ReferenceGate;
        bool applies = false;
        switch (rules_.referenceGate) {
        case G::RecordIsNumber: applies = p.recordIsNumber; break;
        case G::NotAChain: applies = !p.recordIsChain; break;
        case G::NotAChainAndNumber: applies = !p.recordIsChain && p.recordIsNumber; break;
        case G::Never: applies = false; break;
        }
        if (!applies)
            return;
        QString base;
        DescriptorProperty property = rules_.referenceProperty;
        if (rules_.referenceReadsNamedLimit && p.namedLimit)
            property = *p.namedLimit;
        if (rules_.referenceSource == EvaluationRules::ReferenceSource::Descriptor) {
            base = read(ctx_.references.at(p.recordNumber), property);
        } else {
            QString t;
            if (!driverText(p.recordPart, p.fieldPartUtf8, t))
                return;
            base = t.contains(QLatin1Char('#')) ? read(ctx_.references.at(p.recordNumber), property) : t;
        }
        out_.referenced = true;
        set(ApplyOperand(base, p.operandRead, rules_.productOperands));
    }

    void chain()
    {
        out_.chainRan = true;
        clauses();
        if (!out_.matched && rules_.unmatchedReadsDriver) {
            driverTexts_ = true;
            clauses();
            driverTexts_ = false;
        }
        if (!rules_.leftoverAfterEachClause)
            leftover();
    }

    void clauses()
    {
        for (const Clause& clause : parsed_->clauses) {
            const bool end = evaluateClause(clause);
            if (rules_.leftoverAfterEachClause)
                leftover();
            if (end)
                break;
        }
    }

    void leftover()
    {
        using L = EvaluationRules::Leftover;
        const bool left = (rules_.leftover == L::ContainsHash && out_.value.contains(QLatin1Char('#')))
                          || (rules_.leftover == L::BeginsWithHash && out_.value.startsWith(QLatin1Char('#')));
        if (!left || !ctx_.resolve || (rules_.leftoverNeedsMatch && !out_.matched))
            return;
        out_.resolved = true;
        set(ctx_.resolve(field_, out_.value));
    }

    // Returns true when the clause ends the chain.
    bool evaluateClause(const Clause& c)
    {
        if (!c.failure.isEmpty())
            throw malformed(c.failure, c.clause.toString());
        // The result as written, or the text a result reference gave it.
        QString result = c.result;
        bool asWritten = true;
        for (const Test& t : c.tests) {
            if (t.op == Op::NotEqual && !rules_.testNotEqual)
                continue;
            if (t.outside)
                throw malformed(
                    QStringLiteral("Comparison \"%1\" outside the condition").arg(expressions::opText(t.op)),
                    c.clause.toString());
            if (asWritten)
                resolveResult(c.resultName, result);
            else
                resolveResult(expressions::nameIn(result, sep_), result);
            asWritten = false;
            if (holds(c, t)) {
                out_.matched = true;
                if (t.op == Op::NotEqual && !rules_.notEqualWrites)
                    out_.value = result; // held, not written
                else
                    set(result);
                if (t.op == Op::Equal && rules_.equalEndsChain)
                    return true;
            }
        }
        return false;
    }

    // A result that is no number but holds the separator names a record
    // and a field; `result` then becomes what it names.
    void resolveResult(const ResultName& name, QString& result) const
    {
        if (!name.names)
            return;
        QString named;
        if (rules_.resultReference == EvaluationRules::ResultReference::DescriptorValue) {
            if (!name.recordIsNumber)
                throw Failure(Failure::TypeMismatch,
                              QStringLiteral("The result \"%1\" names no record number").arg(result));
            const double r = name.recordNumber;
            const DescriptorPtr d = ctx_.results.find(r);
            if (!d || double(d->Record_number) != r || !name.hasProperty)
                return;
            named = read(d, name.property);
        } else {
            if (!driverText(name.record, name.fieldUtf8, named))
                return;
        }
        result = named;
    }

    static bool compare(Op op, QStringView left, QStringView right)
    {
        switch (op) {
        case Op::Equal: return left == right;
        case Op::NotEqual: return left != right;
        case Op::Greater: return left.compare(right, Qt::CaseSensitive) > 0;
        case Op::Less: return left.compare(right, Qt::CaseSensitive) < 0;
        }
        return false;
    }

    bool holds(const Clause& c, const Test& t) const
    {
        using E = EvaluationRules::EqualTest;
        if (t.op == Op::Equal) {
            switch (driverTexts_ ? E::DriverText : rules_.equalTest) {
            case E::DescriptorDefault:
                return read(ctx_.conditions.at(c.testRecordNumber), DescriptorProperty::Default) == t.value;
            case E::DriverText:
                if (ctx_.onDriverEqualTest)
                    tellDriverEqualTest(c, t);
                break;
            case E::DriverRecordThenDefault:
                for (const pugi::xml_node& rec : testRecords(c))
                    if (read(ctx_.conditions.at(numberOf(c, rec)), DescriptorProperty::Default) == t.value)
                        return true;
                return false;
            case E::DriverRecordThenNamedValue: {
                DescriptorProperty p;
                const auto& found = testRecords(c);
                if (found.isEmpty() || !namedValue(t.field, p))
                    return false;
                for (const pugi::xml_node& rec : found)
                    if (read(ctx_.conditions.at(numberOf(c, rec)), p) == t.value)
                        return true;
                return false;
            }
            }
        }
        return holdsForDriverTexts(c, t);
    }

    // Tells the caller that watches "=" tests against the driver's texts
    // which record's text the test compares. Its element is the one the test
    // looks at next (a missing one fails there as it would).
    void tellDriverEqualTest(const Clause& c, const Test& t) const
    {
        const auto& found = testRecords(c);
        if (found.size() != 1) {
            ctx_.onDriverEqualTest(std::numeric_limits<double>::quiet_NaN(), nullptr);
            return;
        }
        const char* text = testedElement(found.first(), t.fieldUtf8).child_value();
        double number = std::numeric_limits<double>::quiet_NaN();
        try {
            number = numberOf(c, found.first());
        } catch (const std::exception&) {
            // No number: the record cannot be named.
        }
        ctx_.onDriverEqualTest(number, text);
    }

    // The number of a driver record found as numbered like the clause's test
    // record.
    static double numberOf(const Clause& c, const pugi::xml_node& rec)
    {
        return c.foundRecordNumber ? *c.foundRecordNumber : RecordNumberOf(rec);
    }

    // The test against the driver's texts of the field in the records
    // numbered as the test names: true when one of them passes.
    // The driver records numbered as the clause's test record. The clauses
    // of a chain mostly test one record: the look-up of the clause before
    // serves while the number is the same.
    DriverRecords testRecords(const Clause& c) const
    {
        if (!lastRecords_ || c.testRecord != lastTestRecord_) {
            lastRecords_ = driver().recordsNumbered(c.testRecord);
            lastTestRecord_ = c.testRecord;
        }
        return *lastRecords_;
    }

    // The element of a record that a test names; the one found for the
    // test before serves while record and name are the same.
    pugi::xml_node testedElement(const pugi::xml_node& record, const QByteArray& name) const
    {
        if (record != lastElementRecord_ || name != lastElementName_) {
            lastElement_ = driver().childOf(record, name);
            if (!lastElement_)
                RequiredChild(record, name.constData()); // the failure for the missing element
            lastElementRecord_ = record;
            lastElementName_ = name;
        }
        return lastElement_;
    }

    bool holdsForDriverTexts(const Clause& c, const Test& t) const
    {
        const auto& found = testRecords(c);
        if (found.isEmpty())
            return false;
        for (const pugi::xml_node& rec : found) {
            const pugi::xml_node child = testedElement(rec, t.fieldUtf8);
            const char* raw = child.child_value();
            bool ascii = t.asciiValue;
            for (const char* p = raw; ascii && *p; ++p)
                ascii = *p > 0;
            if (ascii) {
                const int cmp = std::strcmp(raw, t.valueUtf8.constData());
                if ((t.op == Op::Equal && cmp == 0) || (t.op == Op::NotEqual && cmp != 0)
                    || (t.op == Op::Greater && cmp > 0) || (t.op == Op::Less && cmp < 0))
                    return true;
            } else if (compare(t.op, QString::fromUtf8(raw), t.value)) {
                return true;
            }
        }
        return false;
    }

    DriverField field_;
    const QString& text_;
    const Expression* parsed_;
    const EvaluationRules& rules_;
    const EvaluationContext& ctx_;
    const QString& sep_; // the rules' or the locale's, outliving the evaluation
    EvaluationOutcome out_;
    bool driverTexts_ = false; // "=" reads the driver's texts (unmatchedReadsDriver)
    // The driver look-ups of the clause before (one driver document for the
    // whole evaluation).
    mutable std::optional<DriverRecords> lastRecords_;
    mutable QStringView lastTestRecord_;
    mutable pugi::xml_node lastElementRecord_, lastElement_;
    mutable QByteArray lastElementName_;
};

} // namespace

const char* FieldElementName(DriverField field)
{
    switch (field) {
    case DriverField::Decimal_Points: return "Decimal_Points";
    case DriverField::Default_Value: return "Default_Value";
    case DriverField::Maximum_Value: return "Maximum_Value";
    case DriverField::Minimum_Value: return "Minimum_Value";
    }
    return "";
}

DescriptorProperty PropertyOf(DriverField field)
{
    switch (field) {
    case DriverField::Decimal_Points: return DescriptorProperty::DecimalPoints;
    case DriverField::Default_Value: return DescriptorProperty::Default;
    case DriverField::Maximum_Value: return DescriptorProperty::Maximum;
    case DriverField::Minimum_Value: return DescriptorProperty::Minimum;
    }
    return DescriptorProperty::Default;
}

QString ReadProperty(const clsDescriptor& d, DescriptorProperty p)
{
    switch (p) {
    case DescriptorProperty::DecimalPoints: return QString::number(d.decimal_points);
    case DescriptorProperty::Default: return d.default_value;
    case DescriptorProperty::Maximum: return d.maximum_value;
    case DescriptorProperty::Minimum: return d.minimum_value;
    case DescriptorProperty::Raw: return d.raw_Value;
    }
    return QString();
}

namespace {
quint64 readsBeforeSlotCount = 0;
} // namespace

quint64 DescriptorView::readsBeforeSlot() { return readsBeforeSlotCount; }

DescriptorView DescriptorView::live(qint16 slot)
{
    DescriptorView v;
    v.slot_ = slot;
    return v;
}

DescriptorView DescriptorView::liveChecked(qint16 slot)
{
    DescriptorView v = live(slot);
    v.checked_ = true;
    return v;
}

DescriptorView DescriptorView::workingSet(const coll_Descriptor& set)
{
    DescriptorView v;
    v.set_ = &set;
    return v;
}

DescriptorPtr DescriptorView::find(double recordNumber) const
{
    if (!checked_)
        return at(recordNumber);
    if (slot_ < FirstSlot || slot_ > BusSlot)
        return nullptr;
    const coll_Descriptor& set = LiveDescriptors();
    const qint32 first = Slots().SlotFirstDescriptor[slot_];
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot_], set.Count());
    if (first < 1 || first > last)
        return nullptr;
    const double position = double(first) + recordNumber - set.Item(first)->Record_number;
    if (position < first || position > last || position != std::trunc(position))
        return nullptr;
    const DescriptorPtr d = set.Item(position);
    return double(d->Record_number) == recordNumber ? d : nullptr;
}

DescriptorPtr DescriptorView::at(double recordNumber) const
{
    if (checked_) {
        if (const DescriptorPtr d = find(recordNumber))
            return d;
        throw Failure(Failure::InvalidProcedureCall, QStringLiteral("Module %1 has no record %2")
                                                         .arg(slot_)
                                                         .arg(WriteNumber(recordNumber, QStringLiteral("."))));
    }
    const coll_Descriptor& set = set_ ? *set_ : LiveDescriptors();
    const qint32 first = set_ ? 1 : Slots().SlotFirstDescriptor[slot_];
    // The item at the first position tells the record number it carries; a
    // slot without descriptors yet has none there.
    try {
        const DescriptorPtr head = set.Item(first);
        const double position = double(first) + recordNumber - head->Record_number;
        if (!set_ && position < first)
            ++readsBeforeSlotCount;
        return set.Item(position);
    } catch (const Failure&) {
        throw Failure(
            Failure::InvalidProcedureCall,
            QStringLiteral("Record %1 has no parameter yet").arg(WriteNumber(recordNumber, QStringLiteral("."))));
    }
}

EvaluationContext EvaluationContext::live(const DriverDocument& driver, qint16 slot)
{
    EvaluationContext c;
    c.driver = &driver;
    c.references = c.conditions = c.results = DescriptorView::live(slot);
    return c;
}

EvaluationOutcome EvaluateExpression(DriverField field, const QString& text, const EvaluationRules& rules,
                                     const EvaluationContext& context)
{
    // A text without "#" is a plain value: nothing to read in it (nor any
    // separator to look for), and nothing but its start to work out.
    if (!text.contains(QLatin1Char('#'))) {
        EvaluationOutcome out;
        out.value = startValue(rules, text, nullptr);
        return out;
    }
    const QString& sep = rules.separator.isEmpty() ? LocaleSeparator() : rules.separator;
    const expressions::Running running;
    return Evaluation(field, text, &expressions::read(text, sep), sep, rules, context).run();
}

// ---- The callers' rules ----------------------------------------------------

namespace {
using R = EvaluationRules;

EvaluationRules decimalPointsBase()
{
    R r;
    r.start = R::Start::Text;
    r.referenceGate = R::ReferenceGate::RecordIsNumber;
    r.referenceSource = R::ReferenceSource::Descriptor;
    r.referenceProperty = DescriptorProperty::DecimalPoints;
    r.equalTest = R::EqualTest::DescriptorDefault;
    r.equalEndsChain = true;
    r.resultReference = R::ResultReference::DescriptorValue;
    r.leftover = R::Leftover::None;
    return r;
}

EvaluationRules valueBase(DriverField field)
{
    R r;
    r.start = R::Start::EmptyIfReference;
    r.referenceGate = R::ReferenceGate::RecordIsNumber;
    r.referenceSource = R::ReferenceSource::Descriptor;
    r.referenceProperty = PropertyOf(field);
    r.equalTest = R::EqualTest::DriverText;
    r.equalEndsChain = false;
    r.resultReference = R::ResultReference::DescriptorValue;
    r.leftover = R::Leftover::ContainsHash;
    return r;
}
} // namespace

EvaluationRules LoaderRules(DriverField field)
{
    return field == DriverField::Decimal_Points ? decimalPointsBase() : valueBase(field);
}

EvaluationRules ReloadRules(DriverField field)
{
    R r = LoaderRules(field);
    // The limits, and a value worked out again, follow the values held: an
    // "=" test reads the tested record's value, not the driver's default.
    if (field != DriverField::Decimal_Points)
        r.equalTest = R::EqualTest::DriverRecordThenDefault;
    return r;
}

EvaluationRules ResolverRules(DriverField field)
{
    R r = valueBase(field);
    r.referenceGate = R::ReferenceGate::NotAChain;
    r.referenceSource = R::ReferenceSource::DriverThenDescriptor;
    r.equalTest = R::EqualTest::DriverRecordThenNamedValue;
    r.resultReference = R::ResultReference::DriverText;
    r.leftover = R::Leftover::None; // the resolver itself resolves again
    return r;
}

EvaluationRules DropRules(DriverField field)
{
    R r = LoaderRules(field);
    r.productOperands = true;
    if (field != DriverField::Decimal_Points)
        r.leftover = R::Leftover::BeginsWithHash;
    return r;
}

EvaluationRules ReadBackRules(DriverField field)
{
    if (field == DriverField::Decimal_Points) {
        R r = decimalPointsBase();
        r.referenceGate = R::ReferenceGate::NotAChainAndNumber;
        // The descriptors are built anew, so there are no places to keep:
        // a chain that no value just read satisfies gives what the load
        // gives and an open keeps, the places the send scaled with.
        r.unmatchedReadsDriver = true;
        return r;
    }
    R r = valueBase(field);
    r.referenceGate = R::ReferenceGate::NotAChain;
    r.referenceSource = R::ReferenceSource::DriverThenDescriptor;
    r.equalTest =
        field == DriverField::Default_Value ? R::EqualTest::DriverText : R::EqualTest::DriverRecordThenDefault;
    r.resultReference = R::ResultReference::DriverText;
    r.leftover = R::Leftover::BeginsWithHash;
    return r;
}

EvaluationRules RelationRules(DriverField field)
{
    R r = decimalPointsBase();
    r.referenceGate = R::ReferenceGate::NotAChainAndNumber;
    switch (field) {
    case DriverField::Decimal_Points: r.start = R::Start::NumberOnly; break;
    case DriverField::Default_Value:
        r.start = R::Start::UpperText;
        r.referenceProperty = DescriptorProperty::Default;
        r.leftover = R::Leftover::ContainsHash;
        // A chain that matches nothing keeps the value; its text is never
        // taken for an expression to resolve.
        r.leftoverNeedsMatch = true;
        break;
    case DriverField::Maximum_Value:
    case DriverField::Minimum_Value:
        r.start = R::Start::Empty;
        r.referenceProperty = DescriptorProperty::Raw;
        // "#7.Minimum_Value" is record 7's minimum; a reference to a value
        // reads its device code.
        r.referenceReadsNamedLimit = true;
        r.equalEndsChain = false;
        r.leftover = R::Leftover::ContainsHash;
        break;
    }
    return r;
}

EvaluationRules WorkingSetBuildRules(DriverField field)
{
    if (field == DriverField::Decimal_Points)
        return decimalPointsBase();
    R r = valueBase(field);
    // "<>" is honoured in every block, as on loading: passed over, a
    // deviation alarm's value ("#IF(128.Default_Value<>Off)10#...") was
    // built empty, and Finish copied the empty value into the module.
    r.testNotEqual = true;
    r.leftover = R::Leftover::BeginsWithHash;
    r.leftoverAfterEachClause = true;
    return r;
}

// The loop wizard's relation update: every block writes through (onValue)
// into the working set; a plain text writes nothing. References of the
// value blocks read the working set's value, maximum or minimum as they
// name it; "=" compares the working set's default_value; a "<>" match is only
// held; what a clause leaves holding "#" is resolved after that clause.
EvaluationRules WorkingSetRelationRules(DriverField field)
{
    R r = decimalPointsBase();
    r.start = R::Start::Empty;
    r.referenceGate = R::ReferenceGate::NotAChainAndNumber;
    if (field == DriverField::Decimal_Points)
        return r;
    r.referenceProperty = DescriptorProperty::Default;
    // "#7.Minimum_Value" is record 7's minimum, not its value: read as the
    // value, a range low's minimum became the range high and refused
    // every alarm value below it.
    r.referenceReadsNamedLimit = true;
    r.equalEndsChain = false;
    r.notEqualWrites = false;
    r.leftover = R::Leftover::ContainsHash;
    r.leftoverAfterEachClause = true;
    return r;
}

// The output wizard's relation update: as the loop wizard's, but a "<>"
// match writes like the others and a leftover is resolved once, after the
// whole chain. Its references read the limit they name, as the loop
// wizard's do: read as the value, "#103.Maximum_Value-10" put a related
// record's maximum below its own value and below its minimum.
EvaluationRules OutputRelationRules(DriverField field)
{
    R r = WorkingSetRelationRules(field);
    if (field == DriverField::Decimal_Points)
        return r;
    r.notEqualWrites = true;
    r.leftoverAfterEachClause = false;
    return r;
}

// The working-set resolvers: as the slot resolvers, but "=" compares the
// driver text like the other operators, and only a reference to a record
// number applies.
EvaluationRules WorkingSetResolverRules(DriverField field)
{
    R r = ResolverRules(field);
    r.referenceGate = R::ReferenceGate::NotAChainAndNumber;
    r.equalTest = R::EqualTest::DriverText;
    return r;
}
