#pragma once
// Recipe, base-parameter and wizard-menu records and their lists. The system
// creates the program-wide lists of these kinds empty and never fills them;
// the classes keep the full record shape so that the walks over the lists
// read the fields their callers name.
#include "model/RecordList.h"

// The display text of one value of a base parameter.
class cls_DAT_BaseParameter {
public:
    QString Key;
    RECORD_TRAPPED(cls_DAT_BaseParameter, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_DAT_BaseParameter, qint32, value, "Value")
    RECORD_TRAPPED(cls_DAT_BaseParameter, QString, ScreenText, "ScreenText")
};

// The same three fields in another order; nothing creates these.
class cls_DAT_BaseParameter_Call {
public:
    QString Key;
    RECORD_TRAPPED(cls_DAT_BaseParameter_Call, QString, BaseParameterID, "BaseParameterID")
    RECORD_TRAPPED(cls_DAT_BaseParameter_Call, QString, ScreenText, "ScreenText")
    RECORD_TRAPPED(cls_DAT_BaseParameter_Call, qint32, value, "Value")
};

// A wizard offered for certain loop modules.
class cls_WIZ_Menu {
public:
    QString Key;
    RECORD_TRAPPED(cls_WIZ_Menu, QString, WizardID, "WizardID")
    RECORD_TRAPPED(cls_WIZ_Menu, QString, WizardName, "WizardName")
    RECORD_TRAPPED(cls_WIZ_Menu, qint32, NumberOfScreens, "NumberOfScreens")
    RECORD_TRAPPED(cls_WIZ_Menu, bool, Relavence, "Relavence")
    // The loop-module ids the wizard belongs to.
    RECORD_PLAIN(QString, AssociatedLCMID)
};

// One parameter of a fitted module with its value and presentation data.
class clsRecipe {
public:
    QString Key;
    RECORD_TRAPPED(clsRecipe, QString, BaseParameterID, "BaseParameterID")

public:
    // The module slot, held as its decimal text; reading a record that never
    // had it set fails.
    qint16 ModuleNo() const;
    void setModuleNo(qint16 vData);

private:
    QString m_ModuleNo;

    RECORD_TRAPPED(clsRecipe, qint16, Class, "Class")
    RECORD_TRAPPED(clsRecipe, qint16, Instance, "Instance")
    RECORD_TRAPPED(clsRecipe, qint16, ParameterNumber, "ParameterNumber")
    RECORD_TRAPPED(clsRecipe, QString, ParameterName, "ParameterName")
    RECORD_TRAPPED(clsRecipe, bool, Word, "Word")
    RECORD_TRAPPED(clsRecipe, bool, ReadOnly, "ReadOnly")
    RECORD_TRAPPED(clsRecipe, QString, DataType, "DataType")
    RECORD_TRAPPED(clsRecipe, QString, DecimalPoint, "DecimalPoint")
    RECORD_TRAPPED(clsRecipe, QString, ParameterUnits, "ParameterUnits")
    RECORD_TRAPPED(clsRecipe, bool, Volatile, "Volatile")
    RECORD_TRAPPED(clsRecipe, QString, ASCIIIndent, "ASCIIIndent")
    RECORD_TRAPPED(clsRecipe, QString, ExpertCategory, "ExpertCategory")
    RECORD_TRAPPED(clsRecipe, QString, MasterCategory, "MasterCategory")
    RECORD_TRAPPED(clsRecipe, bool, CommsCategory, "CommsCategory")
    RECORD_TRAPPED(clsRecipe, bool, ScreenNoEdit, "ScreenNoEdit")
    RECORD_TRAPPED(clsRecipe, QString, ScreenText, "ScreenText")
    RECORD_TRAPPED(clsRecipe, QString, value, "Value")
    RECORD_TRAPPED(clsRecipe, QString, MaxValue, "MaxValue")
    RECORD_TRAPPED(clsRecipe, QString, MinValue, "MinValue")
    RECORD_TRAPPED(clsRecipe, qint32, BitWiseID, "BitWiseID")
    RECORD_TRAPPED(clsRecipe, QString, HelpIndex, "HelpIndex")
    RECORD_TRAPPED(clsRecipe, QString, ScreenHint, "ScreenHint")
    RECORD_TRAPPED(clsRecipe, QString, DisplayType, "DisplayType")
    RECORD_TRAPPED(clsRecipe, QString, ValidationRule, "ValidationRule")
    RECORD_TRAPPED(clsRecipe, bool, Relevance, "Relevance")
    RECORD_TRAPPED(clsRecipe, qint32, ParameterAddress, "ParameterAddress")
    RECORD_TRAPPED(clsRecipe, QString, Extra, "Extra")
};

class coll_DAT_BaseParameter : public RecordList<cls_DAT_BaseParameter> {
public:
    RecordPtr Add(const QString& Key, const QString& BaseParameterID, qint32 value, const QString& ScreenText,
                  const QString& sKey = QString());
};

class coll_DAT_BaseParameter_Call : public RecordList<cls_DAT_BaseParameter_Call> {
public:
    RecordPtr Add(const QString& Key, const QString& BaseParameterID, const QString& ScreenText, qint32 value,
                  const QString& sKey = QString());
    QVector<RecordPtr> NewEnum() const { return records(); }
};

class coll_WIZ_Menu : public RecordList<cls_WIZ_Menu> {
public:
    // AssociatedLCMID comes before Relavence here, unlike the declaration.
    RecordPtr Add(const QString& Key, const QString& WizardID, const QString& WizardName, qint32 NumberOfScreens,
                  const QString& AssociatedLCMID, bool Relavence, const QString& sKey = QString());
};

class collRecipe : public RecordList<clsRecipe> {
public:
    // Key, the 29 properties in declaration order, sKey.
    RecordPtr Add(const QString& Key, const QString& BaseParameterID, qint16 ModuleNo, qint16 Class, qint16 Instance,
                  qint16 ParameterNumber, const QString& ParameterName, bool Word, bool ReadOnly,
                  const QString& DataType, const QString& DecimalPoint, const QString& ParameterUnits, bool Volatile,
                  const QString& ASCIIIndent, const QString& ExpertCategory, const QString& MasterCategory,
                  bool CommsCategory, bool ScreenNoEdit, const QString& ScreenText, const QString& value,
                  const QString& MaxValue, const QString& MinValue, qint32 BitWiseID, const QString& HelpIndex,
                  const QString& ScreenHint, const QString& DisplayType, const QString& ValidationRule, bool Relevance,
                  qint32 ParameterAddress, const QString& Extra, const QString& sKey = QString());

    // A record of which only these eleven properties are set.
    RecordPtr AddParameter(const QString& Key, const QString& BaseParameterID, qint16 ModuleNo, qint16 ParameterNumber,
                           const QString& ParameterName, bool Volatile, const QString& MasterCategory,
                           bool CommsCategory, const QString& value, qint32 BitWiseID, qint32 ParameterAddress,
                           const QString& sKey = QString());
};
