#include "drivers/ExpressionEngine.h"

#include "drivers/NumberText.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

Failure malformed(const QString& what, const QString& text)
{
    return Failure(Failure::InvalidProcedureCall, QStringLiteral("%1: \"%2\"").arg(what, text));
}

bool isChainRecordPart(const QString& recordPart)
{
    return recordPart.contains(QLatin1String("if("), Qt::CaseInsensitive);
}

// The UTF-8 bytes of a text, ended by a NUL; a short text needs no heap.
class Utf8Text {
public:
    explicit Utf8Text(QStringView text)
    {
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            bytes_.reserve(text.size() + 1);
            for (const QChar c : text)
                bytes_.append(char(c.unicode()));
        } else {
            const QByteArray utf8 = text.toUtf8();
            bytes_.append(utf8.constData(), utf8.size());
        }
        bytes_.append('\0');
    }
    const char* constData() const { return bytes_.constData(); }
    // The bytes without the closing NUL.
    const char* begin() const { return bytes_.constData(); }
    const char* end() const { return bytes_.constData() + bytes_.size() - 1; }

private:
    QVarLengthArray<char, 64> bytes_;
};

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

class Evaluation {
public:
    Evaluation(DriverField field, const QString& text, const EvaluationRules& rules, const EvaluationContext& ctx)
        : field_(field), text_(text), rules_(rules), ctx_(ctx),
          sep_(rules.separator.isEmpty() ? LocaleSeparator() : rules.separator) {}

    EvaluationOutcome run()
    {
        start();
        if (!text_.contains(QLatin1Char('#')))
            return out_;
        if (text_.startsWith(QLatin1Char('#')))
            reference();
        if (text_.contains(QLatin1String("#IF("), Qt::CaseInsensitive))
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

    void start()
    {
        using S = EvaluationRules::Start;
        switch (rules_.start) {
        case S::Text: out_.value = text_; break;
        case S::EmptyIfReference: out_.value = text_.startsWith(QLatin1Char('#')) ? QString() : text_; break;
        case S::NumberOnly: out_.value = IsNumber(text_) ? text_ : QString(); break;
        case S::UpperText: out_.value = text_.toUpper(); break;
        case S::Empty: out_.value.clear(); break;
        }
    }

    QString apply(const QString& value, QString& operand) const
    {
        return rules_.productOperands ? calc_defValueWithProducts(value, operand) : calc_defValue(value, operand);
    }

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

    void reference()
    {
        const QString body = text_.mid(1);
        const int s = body.indexOf(sep_);
        if (s < 0)
            throw malformed(QStringLiteral("No record separator in the expression"), text_);
        const QString recordPart = body.left(s);
        QString fieldPart = body.mid(s + 1);
        QString operand;
        for (const QChar op : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('*')}) {
            const int i = fieldPart.indexOf(op);
            if (i >= 0) {
                operand = fieldPart.mid(i);
                fieldPart = fieldPart.left(i);
            }
        }
        using G = EvaluationRules::ReferenceGate;
        bool applies = false;
        switch (rules_.referenceGate) {
        case G::RecordIsNumber: applies = IsNumber(recordPart); break;
        case G::NotAChain: applies = !isChainRecordPart(recordPart); break;
        case G::NotAChainAndNumber: applies = !isChainRecordPart(recordPart) && IsNumber(recordPart); break;
        case G::Never: applies = false; break;
        }
        if (!applies)
            return;
        QString base;
        DescriptorProperty property = rules_.referenceProperty;
        if (rules_.referenceReadsNamedLimit) {
            if (fieldPart == QLatin1String("Maximum_Value"))
                property = DescriptorProperty::Maximum;
            else if (fieldPart == QLatin1String("Minimum_Value"))
                property = DescriptorProperty::Minimum;
        }
        if (rules_.referenceSource == EvaluationRules::ReferenceSource::Descriptor) {
            base = read(ctx_.references.at(ReadAsNumber(recordPart)), property);
        } else {
            const auto& found = driver().recordsNumbered(recordPart);
            if (found.isEmpty())
                return;
            const QString t = RequiredChild(found.first(), fieldPart);
            base = t.contains(QLatin1Char('#'))
                ? read(ctx_.references.at(ReadAsNumber(recordPart)), property)
                : t;
        }
        out_.referenced = true;
        set(apply(base, operand));
    }

    void chain()
    {
        out_.chainRan = true;
        // A chain without its closing "#" is read as if it were there.
        QString text = text_;
        if (text.lastIndexOf(QLatin1Char('#')) < 1 || !text.endsWith(QLatin1Char('#')))
            text += QLatin1Char('#');
        QStringView rest(text);
        while (rest != u"#") {
            const qsizetype next = rest.indexOf(QLatin1Char('#'), 1);
            const QStringView clause = rest.mid(1, next - 1);
            rest = rest.mid(next);
            const bool end = evaluateClause(clause);
            if (rules_.leftoverAfterEachClause)
                leftover();
            if (end)
                break;
        }
        if (!rules_.leftoverAfterEachClause)
            leftover();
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
    bool evaluateClause(QStringView clause)
    {
        const qsizetype close = clause.indexOf(QLatin1Char(')'));
        if (close < 0)
            throw malformed(QStringLiteral("Condition without \")\""), clause.toString());
        // The result as written, or the text a result reference gave it.
        QStringView result = clause.mid(close + 1);
        QString resultText;
        const qsizetype open = clause.indexOf(QLatin1Char('('));
        const QStringView inner = open >= 0 ? clause.mid(open + 1) : clause;
        const qsizetype conditionLength = inner.size() - result.size() - 1;
        if (conditionLength < 0)
            throw malformed(QStringLiteral("Condition with \")\" before \"(\""), clause.toString());
        const QStringView condition = inner.left(conditionLength);
        const qsizetype s = condition.indexOf(sep_);
        if (s < 0)
            throw malformed(QStringLiteral("No record separator in the condition"), clause.toString());
        const QStringView testRecord = condition.left(s);
        QStringView tail = condition.mid(s + sep_.size());

        // Which comparison characters the inner text holds (result included).
        bool equal = false, greater = false, less = false, notEqual = false;
        for (qsizetype k = 0; k < inner.size(); ++k) {
            const QChar c = inner[k];
            if (c == QLatin1Char('='))
                equal = true;
            else if (c == QLatin1Char('>'))
                greater = true;
            else if (c == QLatin1Char('<')) {
                less = true;
                if (k + 1 < inner.size() && inner[k + 1] == QLatin1Char('>'))
                    notEqual = true;
            }
        }
        struct Test { QStringView op; bool applies; };
        const Test tests[] = {
            {u"=", equal},
            {u"<>", notEqual && rules_.testNotEqual},
            {u">", !notEqual && greater},
            {u"<", !notEqual && less},
        };
        for (const Test& t : tests) {
            if (!t.applies)
                continue;
            const qsizetype at = tail.indexOf(t.op);
            if (at < 0)
                throw malformed(QStringLiteral("Comparison \"%1\" outside the condition").arg(t.op), clause.toString());
            const QStringView value = tail.mid(at + t.op.size());
            tail = tail.left(at);
            resolveResult(result, resultText);
            if (holds(t.op, testRecord, tail, value)) {
                out_.matched = true;
                if (t.op == u"<>" && !rules_.notEqualWrites)
                    out_.value = result.toString(); // held, not written
                else
                    set(result.toString());
                if (t.op == u"=" && rules_.equalEndsChain)
                    return true;
            }
        }
        return false;
    }

    // A result that is no number but holds the separator names a record
    // and a field; `result` then views `storage`, which holds what it names.
    void resolveResult(QStringView& result, QString& storage) const
    {
        const qsizetype s = result.indexOf(sep_);
        if (s < 0 || IsNumber(result))
            return;
        const QStringView record = result.left(s);
        const QStringView field = result.mid(s + sep_.size());
        QString named;
        if (rules_.resultReference == EvaluationRules::ResultReference::DescriptorValue) {
            if (!IsNumber(record))
                throw Failure(Failure::TypeMismatch,
                              QStringLiteral("The result \"%1\" names no record number").arg(result.toString()));
            const double r = ReadAsNumber(record);
            const DescriptorPtr d = ctx_.results.find(r);
            DescriptorProperty p;
            if (!d || double(d->Record_number) != r || !namedValue(field, p))
                return;
            named = read(d, p);
        } else {
            const auto& found = driver().recordsNumbered(record);
            if (found.isEmpty())
                return;
            named = RequiredChild(found.first(), field.toString());
        }
        storage = named;
        result = storage;
    }

    static bool compare(QStringView op, QStringView left, QStringView right)
    {
        if (op == u"=")
            return left == right;
        if (op == u"<>")
            return left != right;
        if (op == u">")
            return left.compare(right, Qt::CaseSensitive) > 0;
        return left.compare(right, Qt::CaseSensitive) < 0;
    }

    bool holds(QStringView op, QStringView testRecord, QStringView field, QStringView value) const
    {
        using E = EvaluationRules::EqualTest;
        if (op == u"=") {
            switch (rules_.equalTest) {
            case E::DescriptorDefault:
                return read(ctx_.conditions.at(ReadAsNumber(testRecord)), DescriptorProperty::Default) == value;
            case E::DriverText:
                break;
            case E::DriverRecordThenDefault:
                for (const pugi::xml_node& rec : driver().recordsNumbered(testRecord))
                    if (read(ctx_.conditions.at(ReadAsNumber(RequiredChild(rec, "Record_Number"))),
                             DescriptorProperty::Default) == value)
                        return true;
                return false;
            case E::DriverRecordThenNamedValue: {
                const auto& found = driver().recordsNumbered(testRecord);
                DescriptorProperty p;
                if (found.isEmpty() || !namedValue(field, p))
                    return false;
                for (const pugi::xml_node& rec : found)
                    if (read(ctx_.conditions.at(ReadAsNumber(RequiredChild(rec, "Record_Number"))), p) == value)
                        return true;
                return false;
            }
            }
        }
        const auto& found = driver().recordsNumbered(testRecord);
        if (found.isEmpty())
            return false;
        const Utf8Text name(field);
        // Plain ASCII texts compare byte by byte the same as by code unit.
        const Utf8Text valueBytes(value);
        const bool asciiValue = std::all_of(valueBytes.begin(), valueBytes.end(), [](char c) { return c > 0; });
        for (const pugi::xml_node& rec : found) {
            const pugi::xml_node child = rec.child(name.constData());
            if (!child)
                RequiredChild(rec, name.constData()); // the failure for the missing element
            const char* raw = child.child_value();
            bool ascii = asciiValue;
            for (const char* p = raw; ascii && *p; ++p)
                ascii = *p > 0;
            if (ascii) {
                const int c = std::strcmp(raw, valueBytes.constData());
                if ((op == u"=" && c == 0) || (op == u"<>" && c != 0) || (op == u">" && c > 0) || (op == u"<" && c < 0))
                    return true;
            } else if (compare(op, QString::fromUtf8(raw), value)) {
                return true;
            }
        }
        return false;
    }

    DriverField field_;
    QString text_;
    const EvaluationRules& rules_;
    const EvaluationContext& ctx_;
    QString sep_;
    EvaluationOutcome out_;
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
        throw Failure(Failure::InvalidProcedureCall,
                      QStringLiteral("Module %1 has no record %2").arg(slot_).arg(WriteNumber(recordNumber, QStringLiteral("."))));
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
        throw Failure(Failure::InvalidProcedureCall,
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
    return Evaluation(field, text, rules, context).run();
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
    if (field == DriverField::Maximum_Value || field == DriverField::Minimum_Value)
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
        return r;
    }
    R r = valueBase(field);
    r.referenceGate = R::ReferenceGate::NotAChain;
    r.referenceSource = R::ReferenceSource::DriverThenDescriptor;
    r.equalTest = field == DriverField::Default_Value ? R::EqualTest::DriverText : R::EqualTest::DriverRecordThenDefault;
    r.resultReference = R::ResultReference::DriverText;
    r.leftover = R::Leftover::BeginsWithHash;
    return r;
}

EvaluationRules RelationRules(DriverField field)
{
    R r = decimalPointsBase();
    r.referenceGate = R::ReferenceGate::NotAChainAndNumber;
    switch (field) {
    case DriverField::Decimal_Points:
        r.start = R::Start::NumberOnly;
        break;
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
