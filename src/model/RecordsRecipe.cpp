/*
 * Implements the hand-written ModuleNo property of clsRecipe and the Add methods of the recipe,
 * base-parameter and wizard-menu lists. ModuleNo is held as text: the setter formats a 16-bit
 * number and the getter parses and range-checks it on each read. Both pass their errors to
 * RecordDetail::RaisePropertyError. collRecipe can be filled by Add, which takes the full set of
 * properties, or by AddParameter, which takes a subset; both set ModuleNo, so records from either
 * can be read back.
 */
#include "model/RecordsRecipe.h"

// Parses the stored text anew on each call. Text that is not a whole number in the qint16 range
// raises a type mismatch, which the catch below turns into a property error naming the class and
// the property.
qint16 clsRecipe::ModuleNo() const
{
    try {
        bool ok = false;
        const int n = m_ModuleNo.toInt(&ok);
        // Empty text leaves ok false, which is how a record without a module number fails. The
        // range test guards the cast below: 32767 passes, while 32768 fits an int but not a
        // qint16.
        if (!ok || n < INT16_MIN || n > INT16_MAX)
            throw Failure::typeMismatch();
        return static_cast<qint16>(n);
    } catch (const std::exception&) {
        // The last argument is false for a read and true in the setter. No return follows this
        // call, so the getter relies on it to leave by an exception.
        RecordDetail::RaisePropertyError("clsRecipe", "ModuleNo", false);
    }
}

void clsRecipe::setModuleNo(qint16 vData)
{
    try {
        // QString::number writes plain digits with a leading minus where needed, the form toInt
        // reads back: -12 is stored as "-12" and returns as -12.
        m_ModuleNo = QString::number(vData);
    } catch (const std::exception&) {
        RecordDetail::RaisePropertyError("clsRecipe", "ModuleNo", true);
    }
}

// Each Add builds the record, stores Key, sets every property through its own
// set in argument order (a failing set ends Add), then appends it.

coll_DAT_BaseParameter::RecordPtr coll_DAT_BaseParameter::Add(const QString& Key, const QString& BaseParameterID,
                                                              qint32 value, const QString& ScreenText,
                                                              const QString& sKey)
{
    auto r = std::make_shared<cls_DAT_BaseParameter>();
    r->Key = Key;
    r->setBaseParameterID(BaseParameterID);
    // The value is a qint32 in this record; the value of clsRecipe is a QString.
    r->setvalue(value);
    r->setScreenText(ScreenText);
    return append(r, sKey);
}

coll_DAT_BaseParameter_Call::RecordPtr coll_DAT_BaseParameter_Call::Add(const QString& Key,
                                                                        const QString& BaseParameterID,
                                                                        const QString& ScreenText, qint32 value,
                                                                        const QString& sKey)
{
    // Same properties as in coll_DAT_BaseParameter::Add, but the text comes before the value, so a
    // call cannot be moved between the two lists unchanged.
    auto r = std::make_shared<cls_DAT_BaseParameter_Call>();
    r->Key = Key;
    r->setBaseParameterID(BaseParameterID);
    r->setScreenText(ScreenText);
    r->setvalue(value);
    return append(r, sKey);
}

coll_WIZ_Menu::RecordPtr coll_WIZ_Menu::Add(const QString& Key, const QString& WizardID, const QString& WizardName,
                                            qint32 NumberOfScreens, const QString& AssociatedLCMID, bool Relavence,
                                            const QString& sKey)
{
    auto r = std::make_shared<cls_WIZ_Menu>();
    r->Key = Key;
    r->setWizardID(WizardID);
    r->setWizardName(WizardName);
    r->setNumberOfScreens(NumberOfScreens);
    // The one property of this record declared with RECORD_PLAIN, so it has no class name or
    // property text attached.
    r->setAssociatedLCMID(AssociatedLCMID);
    r->setRelavence(Relavence);
    return append(r, sKey);
}

collRecipe::RecordPtr collRecipe::Add(const QString& Key, const QString& BaseParameterID, qint16 ModuleNo, qint16 Class,
                                      qint16 Instance, qint16 ParameterNumber, const QString& ParameterName, bool Word,
                                      bool ReadOnly, const QString& DataType, const QString& DecimalPoint,
                                      const QString& ParameterUnits, bool Volatile, const QString& ASCIIIndent,
                                      const QString& ExpertCategory, const QString& MasterCategory, bool CommsCategory,
                                      bool ScreenNoEdit, const QString& ScreenText, const QString& value,
                                      const QString& MaxValue, const QString& MinValue, qint32 BitWiseID,
                                      const QString& HelpIndex, const QString& ScreenHint, const QString& DisplayType,
                                      const QString& ValidationRule, bool Relevance, qint32 ParameterAddress,
                                      const QString& Extra, const QString& sKey)
{
    auto r = std::make_shared<clsRecipe>();
    r->Key = Key;
    r->setBaseParameterID(BaseParameterID);
    // Goes through the hand-written setter and is stored as text, unlike the macro-generated
    // properties around it.
    r->setModuleNo(ModuleNo);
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
    r->setvalue(value);
    // MaxValue comes before MinValue, and value before both; all three are QString, so a swapped
    // pair still compiles.
    r->setMaxValue(MaxValue);
    r->setMinValue(MinValue);
    r->setBitWiseID(BitWiseID);
    r->setHelpIndex(HelpIndex);
    r->setScreenHint(ScreenHint);
    r->setDisplayType(DisplayType);
    r->setValidationRule(ValidationRule);
    r->setRelevance(Relevance);
    r->setParameterAddress(ParameterAddress);
    r->setExtra(Extra);
    return append(r, sKey);
}

collRecipe::RecordPtr collRecipe::AddParameter(const QString& Key, const QString& BaseParameterID, qint16 ModuleNo,
                                               qint16 ParameterNumber, const QString& ParameterName, bool Volatile,
                                               const QString& MasterCategory, bool CommsCategory, const QString& value,
                                               qint32 BitWiseID, qint32 ParameterAddress, const QString& sKey)
{
    // Properties that have no argument here, such as Class, Instance, DataType and the limits,
    // keep the state of a newly made clsRecipe. Use Add when a reader of the record needs them.
    auto r = std::make_shared<clsRecipe>();
    r->Key = Key;
    r->setBaseParameterID(BaseParameterID);
    // Needed even in this short form, because reading ModuleNo from a record without it raises an
    // error.
    r->setModuleNo(ModuleNo);
    r->setParameterNumber(ParameterNumber);
    r->setParameterName(ParameterName);
    r->setVolatile(Volatile);
    r->setMasterCategory(MasterCategory);
    r->setCommsCategory(CommsCategory);
    r->setvalue(value);
    r->setBitWiseID(BitWiseID);
    r->setParameterAddress(ParameterAddress);
    return append(r, sKey);
}
