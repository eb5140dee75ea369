#pragma once
// The one evaluator of driver value expressions.
//
// A value field of a driver record (Decimal_Points, Default_Value,
// Maximum_Value, Minimum_Value) holds a literal, a reference
// ("#" record SEP field, optionally followed by an operand "+n", "-n", "/n",
// "*n"), or a chain of conditions ("#IF(" record SEP field op value ")"
// result, ..., "#"). SEP is the locale's decimal separator.
//
// Every place that evaluates such a field (loading a slot, evaluating limits
// again after stored values, dropping a driver onto a slot, reading a
// configuration back, recomputing related records, the wizards' working sets,
// the resolvers of leftover expressions) runs this engine. They differ in a
// few rules, which are data: EvaluationRules. Presets for each of them are
// below; tests compare them as a table.
#include "drivers/DriverDocument.h"
#include "model/Descriptor.h"

#include <QString>
#include <functional>

enum class DriverField {
    Decimal_Points,
    Default_Value,
    Maximum_Value,
    Minimum_Value
};
const char* FieldElementName(DriverField field);

// A descriptor property that a look at a descriptor set reads.
enum class DescriptorProperty {
    DecimalPoints,
    Default,
    Maximum,
    Minimum,
    Raw
};
// The property that belongs to a field (Decimal_Points -> decimal_points, ...).
DescriptorProperty PropertyOf(DriverField field);
QString ReadProperty(const clsDescriptor& d, DescriptorProperty p);

// A set of descriptors and its position rule: record number r of a slot
// stands at first + r - (record number of the item at first) in the live
// set, and at r + 1 - (record number of item 1) in a working set. A position
// outside the set is a failure.
//
// A checked live view also keeps to the slot's range and to the record
// number: a position outside SlotFirstDescriptor..SlotLastDescriptor, or a
// descriptor there that carries another record number, is not the record.
class DescriptorView {
public:
    static DescriptorView live(qint16 slot);
    static DescriptorView liveChecked(qint16 slot);
    static DescriptorView workingSet(const coll_Descriptor& set);
    // The descriptor of a record; a failure when there is none.
    DescriptorPtr at(double recordNumber) const;
    // The same, but null where a checked view finds no such record (an
    // unchecked view fails as at() does outside the set).
    DescriptorPtr find(double recordNumber) const;
    bool checked() const { return checked_; }

    // How many look-ups of live views, since the program started, asked for
    // a position before their slot's first one (a record numbered below the
    // slot's first record reads the slot before it). An evaluation that made
    // none read only its own slot's descriptors.
    static quint64 readsBeforeSlot();

private:
    const coll_Descriptor* set_ = nullptr; // null for the live set, read at each look
    qint16 slot_ = 0;
    bool checked_ = false;
};

struct EvaluationRules {
    // The working value before the reference and chain steps.
    enum class Start {
        Text,             // the field's text, whatever it is
        EmptyIfReference, // empty when the text begins with "#", else the text
        NumberOnly,       // the text when it is a number, else empty
        UpperText,        // the text in upper case
        Empty,            // always empty (the caller keeps its current value)
    } start = Start::EmptyIfReference;

    // When a reference ("#" record SEP field) is evaluated.
    enum class ReferenceGate {
        RecordIsNumber, // the record part is a number
        NotAChain,      // the record part holds no "if(" (any letter case)
        NotAChainAndNumber,
        Never,
    } referenceGate = ReferenceGate::RecordIsNumber;

    // Where a reference reads.
    enum class ReferenceSource {
        Descriptor,           // the referenced record's descriptor, property referenceProperty
        DriverThenDescriptor, // the driver text of the named field; when that text
                              // holds "#", the descriptor's referenceProperty
    } referenceSource = ReferenceSource::Descriptor;
    DescriptorProperty referenceProperty = DescriptorProperty::Default;
    // A reference whose field part is Maximum_Value or Minimum_Value reads
    // that limit of the descriptor (any other field part: referenceProperty).
    bool referenceReadsNamedLimit = false;

    // What an "=" condition compares its value with.
    enum class EqualTest {
        DescriptorDefault,          // default_value of the test record's descriptor
        DriverText,                 // the driver text of the named field
        DriverRecordThenDefault,    // a driver record must exist; then its descriptor's default_value
        DriverRecordThenNamedValue, // a driver record must exist and the field be Default_Value,
                                    // Maximum_Value or Minimum_Value; then that descriptor value
    } equalTest = EqualTest::DriverText;
    bool equalEndsChain = false; // a holding "=" clause ends the chain
    bool testNotEqual = true;    // "<>" clauses are tested at all
    // A holding "<>" clause passes its result on (onValue) like the other
    // operators; otherwise it only holds it for the leftover step.
    bool notEqualWrites = true;

    // What a result that names "record SEP field" becomes.
    enum class ResultReference {
        DescriptorValue, // the descriptor's default/maximum/minimum, when its record number matches
        DriverText,      // the driver text of any named field of that record
    } resultReference = ResultReference::DescriptorValue;

    // What is handed to the resolver after a chain.
    enum class Leftover {
        None,
        ContainsHash,
        BeginsWithHash
    } leftover = Leftover::None;
    bool leftoverAfterEachClause = false;
    // A chain in which no clause held hands nothing to the resolver (its
    // working value is still the chain's own text).
    bool leftoverNeedsMatch = false;

    // A chain in which no clause held is worked out once more against the
    // driver's own texts, "=" included: what a load of the driver gives,
    // which an open keeps when the stored values match no clause.
    bool unmatchedReadsDriver = false;

    // "/n" and "*n" operands divide and multiply (otherwise they change nothing).
    bool productOperands = false;

    // The record/field separator; empty for the locale's decimal separator.
    QString separator;

    friend bool operator==(const EvaluationRules&, const EvaluationRules&) = default;
};

// The callers' rules.
EvaluationRules LoaderRules(DriverField field);             // loading a slot
EvaluationRules ReloadRules(DriverField field);             // limits (and missing values) again after stored values
EvaluationRules ResolverRules(DriverField field);           // the resolvers of leftovers
EvaluationRules DropRules(DriverField field);               // a driver dropped onto a slot
EvaluationRules ReadBackRules(DriverField field);           // a configuration read back from the device
EvaluationRules RelationRules(DriverField field);           // recomputing related records of the live set
EvaluationRules WorkingSetBuildRules(DriverField field);    // a wizard working set built from the driver
EvaluationRules WorkingSetRelationRules(DriverField field); // related records again in the loop wizard's set
EvaluationRules OutputRelationRules(DriverField field);     // ... and in the output wizard's set
EvaluationRules WorkingSetResolverRules(DriverField field); // the resolvers of a working set's leftovers

struct EvaluationContext {
    const DriverDocument* driver = nullptr;
    DescriptorView references; // what references read
    DescriptorView conditions; // what "=" tests read
    DescriptorView results;    // what result references read
    // The resolver of a leftover (field, text) -> text; none: left as it is.
    std::function<QString(DriverField, const QString&)> resolve;
    // Called each time the working value is set by a reference, a clause or
    // the resolver (for callers that write every step through).
    std::function<void(const QString&)> onValue;
    // Called with every value of a descriptor the evaluation reads (for
    // callers that keep what a result was worked out from).
    std::function<void(const DescriptorPtr&, DescriptorProperty, const QString&)> onRead;
    // Called at each "=" test made against the driver's texts, with the
    // number of the one driver record tested and the text compared (raw, as
    // the driver holds it); NaN and null where the test names no single
    // record. A test made instead against that record's default_value comes
    // out the same while the default_value is this text.
    std::function<void(double, const char*)> onDriverEqualTest;

    static EvaluationContext live(const DriverDocument& driver, qint16 slot);
};

struct EvaluationOutcome {
    QString value;
    bool referenced = false; // a reference set the value
    bool chainRan = false;   // the text held a chain
    bool matched = false;    // a clause held
    bool resolved = false;   // the resolver was called
};

// A chain in which no clause held, and that no reference or resolver gave a
// value: the field has none. A limit left so is empty, which is no limit
// (the register alone bounds the value; ScaledNumber.h's ValueSpanOf); the
// load writes it so, and so do the relation walks, whatever the limit held
// before; decimal places left so keep what they were.
inline bool NoClauseHeld(const EvaluationOutcome& o)
{
    return o.chainRan && !o.matched && !o.referenced && !o.resolved;
}

// Evaluates one field text. Malformed expressions are failures (Failure).
EvaluationOutcome EvaluateExpression(DriverField field, const QString& text, const EvaluationRules& rules,
                                     const EvaluationContext& context);
