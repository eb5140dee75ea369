#pragma once
// Bit-word, linked-relation, range and general records and their lists, and
// the packing of a bit word. The system keeps one program-wide bit-word list
// variable (BitWiseList) and never gives it a list.
#include "model/RecordList.h"

// One 16-bit parameter word: a flag per bit and the base parameter given for
// each bit, the word's number, its bit count and its first and last bit.
class cls_DAT_BitWise {
public:
    QString Key;
    RECORD_TRAPPED(cls_DAT_BitWise, qint32, BitWiseID, "BitWiseID")
    RECORD_TRAPPED(cls_DAT_BitWise, qint16, NumberOfBits, "NumberOfBits")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit1, "Bit1")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID1, "BaseParameterID1")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit2, "Bit2")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID2, "BaseParameterID2")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit3, "Bit3")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID3, "BaseParameterID3")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit4, "Bit4")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID4, "BaseParameterID4")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit5, "Bit5")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID5, "BaseParameterID5")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit6, "Bit6")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID6, "BaseParameterID6")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit7, "Bit7")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID7, "BaseParameterID7")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Bit8, "Bit8")
    RECORD_TRAPPED(cls_DAT_BitWise, QString, BaseParameterID8, "BaseParameterID8")
    RECORD_TRAPPED(cls_DAT_BitWise, bool, Relavence, "Relavence")
    RECORD_PLAIN(qint16, BitFirst)
    RECORD_PLAIN(qint16, BitLast)
    RECORD_PLAIN(bool, Bit9)
    RECORD_PLAIN(QString, BaseParameterID9)
    RECORD_PLAIN(bool, Bit10)
    RECORD_PLAIN(QString, BaseParameterID10)
    RECORD_PLAIN(bool, Bit11)
    RECORD_PLAIN(QString, BaseParameterID11)
    RECORD_PLAIN(bool, Bit12)
    RECORD_PLAIN(QString, BaseParameterID12)
    RECORD_PLAIN(bool, Bit13)
    RECORD_PLAIN(QString, BaseParameterID13)
    RECORD_PLAIN(bool, Bit14)
    RECORD_PLAIN(QString, BaseParameterID14)
    RECORD_PLAIN(bool, Bit15)
    RECORD_PLAIN(QString, BaseParameterID15)
    RECORD_PLAIN(bool, Bit0)
    RECORD_PLAIN(QString, BaseParameterID0)

public:
    // The flag of bit j (0 to 15) through its own get; false above 15.
    bool bitFlag(int j) const;
};

// A base parameter with a value linked to another parameter with a value.
class cls_DAT_LinkedRelations {
public:
    QString Key;
    RECORD_TRAPPED(cls_DAT_LinkedRelations, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_DAT_LinkedRelations, qint32, value, "Value")
    RECORD_TRAPPED(cls_DAT_LinkedRelations, QString, LinkedParameterID, "LinkedParameterID")
    RECORD_TRAPPED(cls_DAT_LinkedRelations, qint32, LinkedValue, "LinkedValue")
    RECORD_TRAPPED(cls_DAT_LinkedRelations, bool, Relavence, "Relavence")
    RECORD_PLAIN(qint32, LinkedRelationID)
    RECORD_PLAIN(QString, ConditionalBase)
    RECORD_PLAIN(QString, ConditionalLinked)
    RECORD_PLAIN(QString, LinkType)
};

// A numbered range with its bounds, decimal-point setting and units.
class cls_DAT_Range {
public:
    QString Key;
    RECORD_PLAIN(qint16, RangeNo)
    RECORD_PLAIN(qint32, rangemax)
    RECORD_PLAIN(qint32, rangemin)
    RECORD_PLAIN(quint8, DecimalPoint)
    RECORD_PLAIN(QString, Units)
};

// A numbered general item: a name and a value text.
class cls_GEN_General {
public:
    QString Key;
    RECORD_TRAPPED(cls_GEN_General, qint32, GeneralID, "GeneralID")
    RECORD_TRAPPED(cls_GEN_General, QString, ItemName, "ItemName")
    RECORD_TRAPPED(cls_GEN_General, QString, ItemValue, "ItemValue")
    RECORD_PLAIN(bool, Relevance)
};

class coll_DAT_BitWise : public RecordList<cls_DAT_BitWise> {
public:
    RecordPtr Add(const QString& Key, qint32 BitWiseID, qint16 NumberOfBits, qint16 BitFirst, qint16 BitLast, bool Bit0,
                  const QString& BaseParameterID0, bool Bit1, const QString& BaseParameterID1, bool Bit2,
                  const QString& BaseParameterID2, bool Bit3, const QString& BaseParameterID3, bool Bit4,
                  const QString& BaseParameterID4, bool Bit5, const QString& BaseParameterID5, bool Bit6,
                  const QString& BaseParameterID6, bool Bit7, const QString& BaseParameterID7, bool Bit8,
                  const QString& BaseParameterID8, bool Bit9, const QString& BaseParameterID9, bool Bit10,
                  const QString& BaseParameterID10, bool Bit11, const QString& BaseParameterID11, bool Bit12,
                  const QString& BaseParameterID12, bool Bit13, const QString& BaseParameterID13, bool Bit14,
                  const QString& BaseParameterID14, bool Bit15, const QString& BaseParameterID15, bool Relavence,
                  const QString& sKey = QString());
};

class coll_DAT_LinkedRelations : public RecordList<cls_DAT_LinkedRelations> {
public:
    RecordPtr Add(const QString& Key, qint32 LinkedRelationID, const QString& BaseParameterID,
                  const QString& ConditionalBase, qint32 value, const QString& LinkedParameterID,
                  const QString& ConditionalLinked, qint32 LinkedValue, const QString& LinkType, bool Relavence,
                  const QString& sKey = QString());
};

class coll_DAT_Range : public RecordList<cls_DAT_Range> {
public:
    RecordPtr Add(const QString& Key, qint16 RangeNo, qint32 rangemax, qint32 rangemin, quint8 DecimalPoint,
                  const QString& Units, const QString& sKey = QString());
};

class coll_GEN_General : public RecordList<cls_GEN_General> {
public:
    // The Relavence argument is not read: every new record's Relevance is true.
    RecordPtr Add(const QString& Key, qint32 GeneralID, const QString& ItemName, const QString& ItemValue,
                  bool Relavence, const QString& sKey = QString());
};

// The word value the set flags of bit-word record bitWiseNumber make in
// BitWiseList: bit j (0 to the record's BitLast, at most 15) adds 2^j. With
// no list, no such record, or any failure, reports
// "SendRecipeCalculateBitValueHandler" and returns 0.
qint32 CalculateBitValue(qint32 bitWiseNumber);
