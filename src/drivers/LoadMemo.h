#pragma once
// What the slot loader and the re-evaluation of limits keep so as not to
// work out again what can come out no other way. The loader
// (DriverLoader.cpp) runs its algorithm record by record and tells its memo
// at a few points what it did; the memo answers where a result is known
// already. Without a memo (no kept inputs, outside an operation) the same
// algorithm gives the same descriptors.
//
// - A load keeps, for each record, every live value its Decimal_Points,
//   Maximum_Value and Minimum_Value read (SlotLimitInputs); the
//   re-evaluation after the stored values leaves a record whose inputs have
//   not changed as the load left it.
// - Within an operation (an open FileScope), a further slot of a module
//   already loaded gets copies of that load's descriptors, which are what
//   evaluating its records again would give (the load read nothing outside
//   its own slot); and a record's limits worked out again in one slot serve
//   the module's further slots where they read the same values.
#include "drivers/ExpressionEngine.h"

#include <QHash>
#include <QString>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class RecordFields;

// What a slot's decimal places and limits were worked out from when it was
// loaded: for each record, every value of a live descriptor its
// Decimal_Points, Maximum_Value and Minimum_Value read. An open keeps it from
// the load to the re-evaluation after the stored values, which then works
// out again only the records whose inputs have changed since.
struct SlotLimitInputs {
    // What the load read of a record that the re-evaluation needs again, so
    // that it need not visit the record (whose nodes a large driver file has
    // long pushed out of the cache): its number where its Record_Number text
    // is plain digits (the value RecordNumberOf gives; NaN otherwise), and
    // the texts of its Decimal_Points, Maximum_Value and Minimum_Value
    // elements (the texts RequiredChild gives).
    struct RecordTexts {
        double number = std::numeric_limits<double>::quiet_NaN();
        QString decimalPoints, maximum, minimum;
        unsigned celsiusLimits = 0; // the limits the load gave in Celsius (RangeParts)
        // The Default_Value text holds a chain ("#"), which the values held
        // may work out another way; without one it is the value as it stands.
        bool defaultChain = true;
    };
    struct Read {
        DescriptorPtr descriptor;
        DescriptorProperty property;
        QString value;
    };
    struct Record {
        DescriptorPtr descriptor; // the one the load built from the record
        qsizetype firstRead = 0, reads = 0;
        // Worked out again whatever it read: its limits hold an "=" test
        // (which the re-evaluation makes against the values held) that the
        // load could not keep as a read of the tested value, or a resolver
        // was asked.
        bool always = false;
        RecordTexts texts;
    };
    std::shared_ptr<const DriverDocument> driver; // the document loaded from
    std::vector<Record> records;                  // one per driver record, in order
    std::vector<Read> reads;
};

// The memo of one slot's load.
class LoadMemo {
public:
    // For the load of moduleId into slot from driver, the slot's
    // descriptors to follow the first `before` of the live set; inOperation
    // when an operation was open before the load. Keeps the limits' inputs
    // in `inputs` where given.
    LoadMemo(const QString& moduleId, qint16 slot, qint32 before, std::shared_ptr<const DriverDocument> driver,
             SlotLimitInputs* inputs, bool inOperation);
    LoadMemo(const LoadMemo&) = delete;
    LoadMemo& operator=(const LoadMemo&) = delete;

    // A further slot of a module the operation has loaded: appends copies of
    // what that load made (and their inputs). False when there is none.
    bool copyEarlierLoad();

    // Watches the load's evaluations: the resolvers of `context` (one that
    // gives up tells the user, which a copy would not), and what the limits
    // read, in the context returned for them.
    void watchResolver(EvaluationContext& context);
    EvaluationContext watchLimitReads(const EvaluationContext& context);

    // Around each record: the descriptor it built, whether a resolver was
    // asked for its decimal places or limits, and the texts these were
    // worked out from.
    void beginRecord();
    void endRecord(const DescriptorPtr& built, bool resolved, const RecordFields& fields, QString decimalPoints,
                   QString maximum, QString minimum, unsigned celsiusLimits);

    // After the last record: keeps what the load made for the operation's
    // further slots of the module.
    void endLoad();

private:
    void keepForOperation();

    QString moduleId_;
    qint16 slot_;
    qint32 before_;
    bool inOperation_;
    SlotLimitInputs* inputs_;
    SlotLimitInputs made_;   // where no inputs were asked for, in an operation
    SlotLimitInputs* reads_; // where the limits' reads go; null: not kept
    quint64 readsBeforeSlot_;
    bool resolverGaveUp_ = false;
    // Per record: where its reads begin; whether an "=" test could not be
    // kept as a read; the test kept last (the clauses of a chain mostly test
    // the same element).
    qsizetype firstRead_ = 0;
    bool unkeptTest_ = false;
    const char* keptText_ = nullptr;
    const clsDescriptor* keptTested_ = nullptr;
};

// A record's decimal places and limits, as one evaluation gives them.
struct LimitOutcomes {
    EvaluationOutcome decimalPoints, maximum, minimum;
};

// A value of a descriptor that an evaluation read, by its place in the
// slot (from the slot's first position).
struct PlacedRead {
    qint32 offset;
    DescriptorProperty property;
    QString value;
};

struct ReloadedModule;

// The memo of one slot's re-evaluation of limits.
class LimitsMemo {
public:
    // For the re-evaluation of moduleId's `driver` in slot, with the inputs
    // kept by the slot's load (or none); inOperation when an operation was
    // open before the re-evaluation.
    LimitsMemo(const QString& moduleId, qint16 slot, const std::shared_ptr<const DriverDocument>& driver,
               const SlotLimitInputs* inputs, bool inOperation);
    LimitsMemo(const LimitsMemo&) = delete;
    LimitsMemo& operator=(const LimitsMemo&) = delete;

    // The context the limits are evaluated in, watched where the results
    // are kept for further slots.
    EvaluationContext watch(EvaluationContext context);

    // What the load read of record i: its number, and the texts of its
    // decimal places and limits; none where it kept nothing.
    std::optional<double> numberAtLoad(qsizetype i) const;
    const SlotLimitInputs::RecordTexts* textsAtLoad(qsizetype i) const;

    // True when record i keeps the decimal places and limits the load gave
    // it: its position (recordNumber() gives its number) holds the
    // descriptor the load built from it, and nothing it read has changed.
    // Once a record does not stand where the load built it, no later record
    // is kept.
    template <class RecordNumber>
    bool keepsLoadedLimits(qsizetype i, RecordNumber&& recordNumber)
    {
        if (!selective_)
            return false;
        try {
            selective_ = holdsBuilt(recordNumber(), i);
        } catch (const std::exception&) {
            selective_ = false; // the evaluation fails as it always has
        }
        return selective_ && inputsUnchanged(i);
    }

    // The descriptor the load built from record i while records stand where
    // the load built them; null otherwise.
    DescriptorPtr builtDescriptor(qsizetype i) const;

    // Record i's decimal places and limits: what they gave in an earlier
    // slot of the operation where they read the same, otherwise evaluate().
    template <class Evaluate>
    LimitOutcomes limits(qsizetype i, Evaluate&& evaluate)
    {
        if (const LimitOutcomes* earlier = earlierSlot(i))
            return *earlier;
        beginEvaluation();
        LimitOutcomes made = evaluate();
        endEvaluation(i, made);
        return made;
    }

private:
    bool holdsBuilt(double recordNumber, qsizetype i) const;
    bool inputsUnchanged(qsizetype i) const;
    const LimitOutcomes* earlierSlot(qsizetype i) const;
    void beginEvaluation();
    void endEvaluation(qsizetype i, const LimitOutcomes& made);
    std::optional<qint32> offsetOf(const clsDescriptor* d);

    qint16 slot_;
    const SlotLimitInputs* inputs_; // those of this very document, or null
    bool selective_ = false;
    std::shared_ptr<ReloadedModule> reloaded_; // in an operation
    // The slot's range, and the record number at its first position.
    qint32 first_ = 0, last_ = 0;
    bool hasFirst_ = false;
    double firstNumber_ = 0;
    // What the evaluation under way read, and the slot's descriptors
    // indexed (at the first need) by where they stand from its first.
    std::vector<std::pair<const clsDescriptor*, PlacedRead>> reads_;
    quint64 readsBeforeSlot_ = 0;
    QHash<const clsDescriptor*, qint32> offsets_;
};
