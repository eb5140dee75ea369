/*
 * Turns flat argument lists into records for the three lists. Each Add makes a new shared record,
 * writes Key into it directly, passes the other values through their setters and hands the record
 * to append. Since append is the last step, a setter that throws leaves the list as it was. Key is
 * stored in the record while sKey goes to append alone, so the two are separate arguments and may
 * differ.
 */
#include "model/RecordsKnockOn.h"

coll_KNK_BaseParameter::RecordPtr
coll_KNK_BaseParameter::Add(const QString& Key, qint32 KnockID, const QString& BaseParameterID,
                            const QString& ConditionalBase, qint32 CompareBaseValue, const QString& TargetParameter,
                            const QString& ConditionalTarget, qint32 CompareTargetValue, const QString& TargetMax,
                            const QString& TargetMin, const QString& TargetDefault, const QString& KnockAction,
                            qint32 KnockIFID, bool Relavence, const QString& sKey)
{
    auto r = std::make_shared<cls_KNK_BaseParameter>();
    r->Key = Key;
    r->setKnockID(KnockID);
    r->setBaseParameterID(BaseParameterID);
    r->setConditionalBase(ConditionalBase);
    r->setCompareBaseValue(CompareBaseValue);
    r->setTargetParameter(TargetParameter);
    r->setConditionalTarget(ConditionalTarget);
    r->setCompareTargetValue(CompareTargetValue);
    // TargetMax comes before TargetMin, and both are QString like TargetDefault after them, so the
    // compiler accepts a call that swaps them.
    r->setTargetMax(TargetMax);
    r->setTargetMin(TargetMin);
    r->setTargetDefault(TargetDefault);
    r->setKnockAction(KnockAction);
    r->setKnockIFID(KnockIFID);
    r->setRelavence(Relavence);
    return append(r, sKey);
}

coll_KNK_KnockIF::RecordPtr coll_KNK_KnockIF::Add(const QString& Key, qint32 KnockIFID, const QString& BaseParameterID,
                                                  const QString& AffectedField, const QString& KnockIFtext,
                                                  const QString& sKey)
{
    auto r = std::make_shared<cls_KNK_KnockIF>();
    r->Key = Key;
    // Rules in coll_KNK_BaseParameter carry a KnockIFID too; this method does not look for a rule
    // with the same number.
    r->setKnockIFID(KnockIFID);
    r->setBaseParameterID(BaseParameterID);
    r->setAffectedField(AffectedField);
    r->setKnockIFtext(KnockIFtext);
    return append(r, sKey);
}

coll_PAR_BaseParameter_CAll::RecordPtr coll_PAR_BaseParameter_CAll::Add(
    const QString& Key, const QString& BaseParameterID, qint16 Class, qint16 Instance, qint16 ParameterNumber,
    const QString& ParameterName, bool Word, bool ReadOnly, const QString& DataType, const QString& DecimalPoint,
    const QString& ParameterUnits, bool Volatile, const QString& ASCIIIndent, const QString& ExpertCategory,
    const QString& MasterCategory, bool CommsCategory, bool ScreenNoEdit, const QString& ScreenText,
    const QString& DefaultValue, const QString& MaxValue, const QString& MinValue, qint32 BitWiseID,
    const QString& HelpIndex, const QString& ScreenHint, const QString& DisplayType, const QString& ValidationRule,
    bool Relevance, const QString& Extra, const QString& sKey)
{
    // The list class ends in CAll and the record class in Call; C++ tells the two spellings apart,
    // so keep both.
    auto r = std::make_shared<cls_PAR_BaseParameter_Call>();
    r->Key = Key;
    r->setBaseParameterID(BaseParameterID);
    // Class, Instance and ParameterNumber are 16-bit arguments, so a caller's wider number is
    // narrowed before this body runs: 40000 would typically arrive as -25536.
    r->setClass(Class);
    r->setInstance(Instance);
    r->setParameterNumber(ParameterNumber);
    r->setParameterName(ParameterName);
    r->setWord(Word);
    r->setReadOnly(ReadOnly);
    r->setDataType(DataType);
    r->setDecimalPoint(DecimalPoint);
    r->setParameterUnits(ParameterUnits);
    r->setVolatile(Volatile);
    r->setASCIIIndent(ASCIIIndent);
    r->setExpertCategory(ExpertCategory);
    r->setMasterCategory(MasterCategory);
    r->setCommsCategory(CommsCategory);
    r->setScreenNoEdit(ScreenNoEdit);
    r->setScreenText(ScreenText);
    // The default and both limits arrive as text. This method neither parses them nor compares the
    // minimum with the maximum.
    r->setDefaultValue(DefaultValue);
    r->setMaxValue(MaxValue);
    r->setMinValue(MinValue);
    r->setBitWiseID(BitWiseID);
    r->setHelpIndex(HelpIndex);
    r->setScreenHint(ScreenHint);
    r->setDisplayType(DisplayType);
    r->setValidationRule(ValidationRule);
    r->setRelevance(Relevance);
    r->setExtra(Extra);
    return append(r, sKey);
}
