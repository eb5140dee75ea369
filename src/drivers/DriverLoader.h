#pragma once
// Loading a module's driver files into the descriptors of one slot, and the
// re-evaluation of limits once stored values are applied.
#include "drivers/ExpressionEngine.h"

#include <QString>
#include <limits>
#include <memory>
#include <vector>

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

// Appends one descriptor per driver record of moduleId to LiveDescriptors as
// the descriptors of slot (1 to 9), with every value expression evaluated.
// Returns false (and reports) when the driver or value-list file does not
// load; the slot then gets an empty, consistent range. With inputs, keeps
// what the limits were worked out from for ReloadDriverLimits. Within an
// operation (an open FileScope), a further slot of a module already loaded
// gets copies of that load's descriptors, which are what evaluating its
// records again would give (the load read nothing outside its own slot).

bool LoadDriverValues(const QString& moduleId, qint16 slot, SlotLimitInputs* inputs = nullptr);

// Works out Decimal_Points, Maximum_Value and Minimum_Value of the slot's
// descriptors again against the values now held. Returns false when the
// driver file does not load (nothing changes). With the inputs kept by the
// slot's load (in the same operation), a record whose decimal places and
// limits can come out no other way than at the load (nothing it read has
// changed) keeps them without being worked out again; the result is the
// same as working out every record.
bool ReloadDriverLimits(const QString& moduleId, qint16 slot, const SlotLimitInputs* inputs = nullptr);
