/*
 * Fills the records of four lists and packs one bit word into a number. Each Add makes a record,
 * sets its fields through the property setters and calls append last, so a failed setter or a
 * duplicate key leaves the list unchanged. CalculateBitValue goes the other way: it finds a
 * bit-word record in the program-wide BitWiseList, reads its flags through bitFlag and sums their
 * weights. A failure in Add reaches the caller, while CalculateBitValue reports it and returns 0.
 */
#include "model/RecordsBitWise.h"

#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"

// Each flag is a separate property made by a macro, not an array element, so this switch is what
// lets a loop reach them by number.
bool cls_DAT_BitWise::bitFlag(int j) const
{
    switch (j) {
    case 0: return Bit0();
    case 1: return Bit1();
    case 2: return Bit2();
    case 3: return Bit3();
    case 4: return Bit4();
    case 5: return Bit5();
    case 6: return Bit6();
    case 7: return Bit7();
    case 8: return Bit8();
    case 9: return Bit9();
    case 10: return Bit10();
    case 11: return Bit11();
    case 12: return Bit12();
    case 13: return Bit13();
    case 14: return Bit14();
    case 15: return Bit15();
    default: return false;
    }
}

coll_DAT_BitWise::RecordPtr
coll_DAT_BitWise::Add(const QString& Key, qint32 BitWiseID, qint16 NumberOfBits, qint16 BitFirst, qint16 BitLast,
                      bool Bit0, const QString& BaseParameterID0, bool Bit1, const QString& BaseParameterID1, bool Bit2,
                      const QString& BaseParameterID2, bool Bit3, const QString& BaseParameterID3, bool Bit4,
                      const QString& BaseParameterID4, bool Bit5, const QString& BaseParameterID5, bool Bit6,
                      const QString& BaseParameterID6, bool Bit7, const QString& BaseParameterID7, bool Bit8,
                      const QString& BaseParameterID8, bool Bit9, const QString& BaseParameterID9, bool Bit10,
                      const QString& BaseParameterID10, bool Bit11, const QString& BaseParameterID11, bool Bit12,
                      const QString& BaseParameterID12, bool Bit13, const QString& BaseParameterID13, bool Bit14,
                      const QString& BaseParameterID14, bool Bit15, const QString& BaseParameterID15, bool Relavence,
                      const QString& sKey)
{
    auto r = std::make_shared<cls_DAT_BitWise>();
    // Key is only text held in the record; the list finds the record by sKey, which may differ or
    // be empty. The bit count and the first and last bit are stored as given, with no check
    // against each other or the flags.
    r->Key = Key;
    r->setBitWiseID(BitWiseID);
    r->setNumberOfBits(NumberOfBits);
    r->setBitFirst(BitFirst);
    r->setBitLast(BitLast);
    r->setBit0(Bit0);
    r->setBaseParameterID0(BaseParameterID0);
    r->setBit1(Bit1);
    r->setBaseParameterID1(BaseParameterID1);
    r->setBit2(Bit2);
    r->setBaseParameterID2(BaseParameterID2);
    r->setBit3(Bit3);
    r->setBaseParameterID3(BaseParameterID3);
    r->setBit4(Bit4);
    r->setBaseParameterID4(BaseParameterID4);
    r->setBit5(Bit5);
    r->setBaseParameterID5(BaseParameterID5);
    r->setBit6(Bit6);
    r->setBaseParameterID6(BaseParameterID6);
    r->setBit7(Bit7);
    r->setBaseParameterID7(BaseParameterID7);
    r->setBit8(Bit8);
    r->setBaseParameterID8(BaseParameterID8);
    r->setBit9(Bit9);
    r->setBaseParameterID9(BaseParameterID9);
    r->setBit10(Bit10);
    r->setBaseParameterID10(BaseParameterID10);
    r->setBit11(Bit11);
    r->setBaseParameterID11(BaseParameterID11);
    r->setBit12(Bit12);
    r->setBaseParameterID12(BaseParameterID12);
    r->setBit13(Bit13);
    r->setBaseParameterID13(BaseParameterID13);
    r->setBit14(Bit14);
    r->setBaseParameterID14(BaseParameterID14);
    r->setBit15(Bit15);
    r->setBaseParameterID15(BaseParameterID15);
    r->setRelavence(Relavence);
    return append(r, sKey);
}

coll_DAT_LinkedRelations::RecordPtr
coll_DAT_LinkedRelations::Add(const QString& Key, qint32 LinkedRelationID, const QString& BaseParameterID,
                              const QString& ConditionalBase, qint32 value, const QString& LinkedParameterID,
                              const QString& ConditionalLinked, qint32 LinkedValue, const QString& LinkType,
                              bool Relavence, const QString& sKey)
{
    auto r = std::make_shared<cls_DAT_LinkedRelations>();
    r->Key = Key;
    r->setLinkedRelationID(LinkedRelationID);
    r->setBaseParameterID(BaseParameterID);
    r->setConditionalBase(ConditionalBase);
    // The lower-case property name has a capital in its error text: a trapped failure names
    // "Value".
    r->setvalue(value);
    r->setLinkedParameterID(LinkedParameterID);
    r->setConditionalLinked(ConditionalLinked);
    r->setLinkedValue(LinkedValue);
    r->setLinkType(LinkType);
    r->setRelavence(Relavence);
    return append(r, sKey);
}

coll_DAT_Range::RecordPtr coll_DAT_Range::Add(const QString& Key, qint16 RangeNo, qint32 rangemax, qint32 rangemin,
                                              quint8 DecimalPoint, const QString& Units, const QString& sKey)
{
    auto r = std::make_shared<cls_DAT_Range>();
    r->Key = Key;
    r->setRangeNo(RangeNo);
    // The upper bound comes before the lower one in the argument list. Both are qint32, so swapped
    // arguments compile and are stored without a check.
    r->setrangemax(rangemax);
    r->setrangemin(rangemin);
    r->setDecimalPoint(DecimalPoint);
    r->setUnits(Units);
    return append(r, sKey);
}

coll_GEN_General::RecordPtr coll_GEN_General::Add(const QString& Key, qint32 GeneralID, const QString& ItemName,
                                                  const QString& ItemValue, bool /*Relavence*/, const QString& sKey)
{
    auto r = std::make_shared<cls_GEN_General>();
    r->Key = Key;
    r->setGeneralID(GeneralID);
    r->setItemName(ItemName);
    r->setItemValue(ItemValue);
    r->setRelevance(true);
    return append(r, sKey);
}

qint32 CalculateBitValue(qint32 bitWiseNumber)
{
    try {
        const auto& list = State().recordLists.BitWiseList;
        // A missing list is turned into a failure here, so it ends in the same report and 0 as a
        // missing record.
        if (!list)
            throw Failure::objectRequired();
        const qint32 count = list->Count();
        coll_DAT_BitWise::RecordPtr record;
        // Searches by BitWiseID, not by list key, from position 1 upwards; if several records
        // share the number, the first one counts.
        for (qint32 i = 1; i <= count; ++i) {
            const auto candidate = list->Item(i);
            if (candidate->BitWiseID() == bitWiseNumber) {
                record = candidate;
                break;
            }
        }
        if (!record)
            throw Failure::objectRequired();
        const qint16 lastBit = record->BitLast();
        qint32 sum = 0;
        // Counts from bit 0 whatever BitFirst says. With bits 0, 2 and 3 set, a BitLast of 3 gives
        // 1 + 4 + 8 = 13, and a BitLast of 2 gives 5. A negative BitLast gives 0.
        for (int j = 0; j <= lastBit; ++j) {
            if (j <= 15 && record->bitFlag(j))
                sum += qint32(1) << j;
        }
        return sum;
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("SendRecipeCalculateBitValueHandler"));
        // A word with no flag set also gives 0, so the result alone does not tell a caller that
        // the calculation failed.
        return 0;
    }
}
