/*
 * Declares three record classes and, for each, a list class derived from RecordList. A record has
 * a public Key and properties generated by two macros; the list's Add takes the values one by one,
 * sets them on a new record and returns what append gives back. RECORD_TRAPPED also names the
 * owning class and a property text, while RECORD_PLAIN takes just a type and a name. A new
 * property therefore needs its macro line here and, if callers are to supply it, an argument in
 * Add's declaration and definition and a setter call in the body.
 */
#pragma once
// Knock-on rule, knock-on condition and parameter-definition records and
// their lists. Nothing in the system creates these lists.
#include "model/RecordList.h"

// A knock-on rule: a base parameter, a target parameter, an action, a
// condition on each with its comparison value, and the target's limits and
// default.
class cls_KNK_BaseParameter {
public:
    // Key is an ordinary public member without a setter, so Add assigns it directly and any holder
    // of the record can change it later.
    QString Key;
    // The quoted text is separate from the C++ name and need not match it letter for letter:
    // KnockIFID below carries "KnockIfID". Renaming a property does not change its text.
    RECORD_TRAPPED(cls_KNK_BaseParameter, qint32, KnockID, "KnockID")
    RECORD_TRAPPED(cls_KNK_BaseParameter, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_KNK_BaseParameter, QString, TargetParameter, "TargetParameter")
    RECORD_TRAPPED(cls_KNK_BaseParameter, QString, KnockAction, "KnockAction")
    RECORD_TRAPPED(cls_KNK_BaseParameter, qint32, KnockIFID, "KnockIfID")
    RECORD_TRAPPED(cls_KNK_BaseParameter, bool, Relavence, "Relavence")
    RECORD_PLAIN(QString, ConditionalBase)
    RECORD_PLAIN(qint32, CompareBaseValue)
    RECORD_PLAIN(QString, ConditionalTarget)
    RECORD_PLAIN(qint32, CompareTargetValue)
    RECORD_PLAIN(QString, TargetMax)
    RECORD_PLAIN(QString, TargetMin)
    RECORD_PLAIN(QString, TargetDefault)
};

// A knock-on condition: a base parameter, the field it affects, its text and
// a calculated value.
class cls_KNK_KnockIF {
public:
    // This is the record's own copy of the key; changing it here does not touch the sKey that Add
    // passed to append.
    QString Key;
    // KnockIFID is a qint32 here and in cls_KNK_BaseParameter, so the two can be compared
    // directly.
    RECORD_TRAPPED(cls_KNK_KnockIF, qint32, KnockIFID, "KnockIFID")
    RECORD_TRAPPED(cls_KNK_KnockIF, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_KNK_KnockIF, QString, AffectedField, "AffectedField")
    RECORD_TRAPPED(cls_KNK_KnockIF, QString, KnockIFtext, "KnockIFtext")
    RECORD_PLAIN(qint32, CalcValue)
};

// A parameter definition.
class cls_PAR_BaseParameter_Call {
public:
    QString Key;
    // The macro order below is also the argument order of coll_PAR_BaseParameter_CAll::Add. Many
    // neighbours share a type, so moving a line here without moving the argument breaks that match
    // with no compile error.
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, qint16, Class, "Class")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, qint16, Instance, "Instance")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, qint16, ParameterNumber, "ParameterNumber")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ParameterName, "ParameterName")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, Word, "Word")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, ReadOnly, "ReadOnly")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, DataType, "DataType")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, DecimalPoint, "DecimalPoint")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ParameterUnits, "ParameterUnits")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, Volatile, "Volatile")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ASCIIIndent, "ASCIIIndent")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ExpertCategory, "ExpertCategory")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, MasterCategory, "MasterCategory")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, CommsCategory, "CommsCategory")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, ScreenNoEdit, "ScreenNoEdit")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ScreenText, "ScreenText")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, DefaultValue, "DefaultValue")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, MaxValue, "MaxValue")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, MinValue, "MinValue")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, qint32, BitWiseID, "BitWiseID")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, HelpIndex, "HelpIndex")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ScreenHint, "ScreenHint")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, DisplayType, "DisplayType")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, ValidationRule, "ValidationRule")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, bool, Relevance, "Relevance")
    RECORD_TRAPPED(cls_PAR_BaseParameter_Call, QString, Extra, "Extra")
};

// List of knock-on rules. Add groups each parameter with its condition and comparison value,
// whereas the record declares the trapped properties first: BaseParameterID is followed by
// ConditionalBase in the call but by TargetParameter in the class. Write calls from the signature,
// not from the class.
class coll_KNK_BaseParameter : public RecordList<cls_KNK_BaseParameter> {
public:
    // Not the declaration order.
    RecordPtr Add(const QString& Key, qint32 KnockID, const QString& BaseParameterID, const QString& ConditionalBase,
                  qint32 CompareBaseValue, const QString& TargetParameter, const QString& ConditionalTarget,
                  qint32 CompareTargetValue, const QString& TargetMax, const QString& TargetMin,
                  const QString& TargetDefault, const QString& KnockAction, qint32 KnockIFID, bool Relavence,
                  const QString& sKey = QString());
};

// List of knock-on conditions. The sKey argument defaults to a null QString, so a caller may leave
// it out.
class coll_KNK_KnockIF : public RecordList<cls_KNK_KnockIF> {
public:
    // CalcValue is not an argument and stays 0.
    RecordPtr Add(const QString& Key, qint32 KnockIFID, const QString& BaseParameterID, const QString& AffectedField,
                  const QString& KnockIFtext, const QString& sKey = QString());
    // Returns the vector by value, so a caller can walk it while records are added to the list;
    // the additions do not show up in the walk. The elements are pointers, so a change made
    // through one is a change to the listed record.
    QVector<RecordPtr> NewEnum() const { return records(); }
};

// List of parameter definitions, holding cls_PAR_BaseParameter_Call records.
class coll_PAR_BaseParameter_CAll : public RecordList<cls_PAR_BaseParameter_Call> {
public:
    // Key, the 27 properties in declaration order, sKey.
    RecordPtr Add(const QString& Key, const QString& BaseParameterID, qint16 Class, qint16 Instance,
                  qint16 ParameterNumber, const QString& ParameterName, bool Word, bool ReadOnly,
                  const QString& DataType, const QString& DecimalPoint, const QString& ParameterUnits, bool Volatile,
                  const QString& ASCIIIndent, const QString& ExpertCategory, const QString& MasterCategory,
                  bool CommsCategory, bool ScreenNoEdit, const QString& ScreenText, const QString& DefaultValue,
                  const QString& MaxValue, const QString& MinValue, qint32 BitWiseID, const QString& HelpIndex,
                  const QString& ScreenHint, const QString& DisplayType, const QString& ValidationRule, bool Relevance,
                  const QString& Extra, const QString& sKey = QString());
    // As in coll_KNK_KnockIF, the caller gets its own vector of pointers to the listed records.
    QVector<RecordPtr> NewEnum() const { return records(); }
};
