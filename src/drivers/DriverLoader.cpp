#include "drivers/DriverLoader.h"

#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/NumberText.h"
#include "drivers/Resolvers.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <cmath>

EvaluationOutcome EvaluateDriverFieldOutcome(DriverField field, const pugi::xml_node& record, const QString& moduleId,
                                             qint16 slot, const DriverDocument& driver,
                                             const EvaluationRules& rules)
{
    const QString text = RequiredChild(record, FieldElementName(field));
    EvaluationContext context = EvaluationContext::live(driver, slot);
    context.resolve = [&moduleId, slot](DriverField f, const QString& leftover) {
        switch (f) {
        case DriverField::Default_Value: return ResolveDefaultExpression(leftover, moduleId, slot);
        case DriverField::Maximum_Value: return ResolveMaximumExpression(leftover, moduleId, slot);
        case DriverField::Minimum_Value: return ResolveMinimumExpression(leftover, moduleId, slot);
        case DriverField::Decimal_Points: break;
        }
        return leftover;
    };
    return EvaluateExpression(field, text, rules, context);
}

QString EvaluateDriverField(DriverField field, const pugi::xml_node& record, const QString& moduleId, qint16 slot,
                            const DriverDocument& driver)
{
    return EvaluateDriverFieldOutcome(field, record, moduleId, slot, driver, LoaderRules(field)).value;
}

qint16 DecimalPointsOf(const EvaluationOutcome& outcome, qint16 unmatched)
{
    if (outcome.chainRan && !outcome.matched && !outcome.referenced)
        return unmatched;
    return ToInt16(outcome.value);
}

namespace {

// The number an XPath comparison reads from a text: blanks around, an
// optional minus, digits with an optional "." fraction; NaN for anything else.
double xpathNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nan("");
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            return std::nan("");
    }
    return digits ? t.toDouble() : std::nan("");
}

// The value-list records of a module, by record number.
class ValueLists {
public:
    explicit ValueLists(const pugi::xml_document& doc, const QString& moduleId)
    {
        for (const pugi::xml_node& r : ElementsNamed(doc, ValueListRecordName(moduleId).toStdString())) {
            const pugi::xml_node n = r.child("CM_Record_Number");
            if (!n)
                continue;
            const double key = xpathNumber(Xml::text(n));
            if (!std::isnan(key))
                byNumber_[key].push_back(r);
        }
    }

    // The code of `shown` in the lists of record `recordNumber` (its
    // Record_Number text); the empty text when none.
    QString codeOf(const QString& recordNumber, const QString& shown) const
    {
        const double key = xpathNumber(recordNumber);
        if (std::isnan(key)) {
            CheckQueryOperand(QStringLiteral("CM_Record_Number"), recordNumber);
            return QString();
        }
        const auto it = byNumber_.constFind(key);
        if (it == byNumber_.cend())
            return QString();
        for (const pugi::xml_node& r : it.value()) {
            QString code;
            if (WalkValueList(RequiredChild(r, "Value_Description"), RequiredChild(r, "Value_List"), shown, code))
                return code;
        }
        return QString();
    }

private:
    QHash<double, QVector<pugi::xml_node>> byNumber_;
};

bool loadValueLists(pugi::xml_document& doc, const QString& moduleId)
{
    if (Paths::isPlainName(moduleId) && Xml::load(doc, DriverValueListFile(moduleId)))
        return true;
    Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
    return false;
}

Failure inRecord(const Failure& f, const QString& moduleId, const pugi::xml_node& record)
{
    const QString number = Xml::childText(record, "Record_Number");
    return Failure(f.number(),
                   QStringLiteral("%1 (driver %2, record %3)").arg(f.description(), moduleId, number),
                   f.source());
}

void ensureLiveSet()
{
    if (!State().descriptors.LiveDescriptors)
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
}

qint16 int16Child(const pugi::xml_node& record, const char* name)
{
    try {
        return ToInt16(RequiredChild(record, name));
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral("%1 in element %2").arg(f.description(), QString::fromUtf8(name)));
    }
}

} // namespace

bool LoadDriverValues(const QString& moduleId, qint16 slot)
{
    if (slot == 0)
        return true;
    ensureLiveSet();
    coll_Descriptor& live = LiveDescriptors();
    SlotTables& tables = Slots();
    const QString sep = LocaleSeparator();

    auto emptyRange = [&] {
        tables.SlotFirstDescriptor[slot] = static_cast<qint16>(live.Count() + 1);
        tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    };

    DriverDocument driver;
    if (!driver.load(moduleId)) {
        emptyRange();
        return false;
    }
    pugi::xml_document valueListDoc;
    if (!loadValueLists(valueListDoc, moduleId)) {
        emptyRange();
        return false;
    }
    const ValueLists lists(valueListDoc, moduleId);

    const qint32 before = live.Count();
    const qint16 previousFirst = tables.SlotFirstDescriptor[slot];
    tables.SlotFirstDescriptor[slot] = static_cast<qint16>(before + 1);

    for (const pugi::xml_node& record : driver.records()) {
        try {
            const EvaluationOutcome dp = EvaluateDriverFieldOutcome(DriverField::Decimal_Points, record, moduleId, slot,
                                                                    driver, LoaderRules(DriverField::Decimal_Points));
            QString defaultValue = EvaluateDriverField(DriverField::Default_Value, record, moduleId, slot, driver);
            const QString maximum = EvaluateDriverField(DriverField::Maximum_Value, record, moduleId, slot, driver);
            const QString minimum = EvaluateDriverField(DriverField::Minimum_Value, record, moduleId, slot, driver);

            const QString controlType = RequiredChild(record, "Control_Type");
            const bool list = controlType == QLatin1String("COMBO");
            QString raw = list ? lists.codeOf(RequiredChild(record, "Record_Number"), defaultValue) : defaultValue;

            // One decimal for a default without one. A list parameter's
            // device code stays the code the list gave.
            const qint16 decimals = DecimalPointsOf(dp, 0);
            if (decimals > 0 && !defaultValue.contains(sep)) {
                defaultValue += sep + QLatin1Char('0');
                if (!list)
                    raw = defaultValue;
            }

            live.Add(slot, int16Child(record, "Record_Number"), int16Child(record, "Class"),
                     int16Child(record, "Instance"), int16Child(record, "Parameter_Address"),
                     RequiredChild(record, "Module_Name"), int16Child(record, "Version_Major"),
                     int16Child(record, "Version_Minor"), RequiredChild(record, "Module_Type"),
                     RequiredChild(record, "Data_Type"), int16Child(record, "Bit_Offset"),
                     int16Child(record, "Number_of_Bits"), RequiredChild(record, "Attribute"),
                     RequiredChild(record, "Storage_Location"), RequiredChild(record, "Expert_View_Access"),
                     RequiredChild(record, "Configuration_Wizard_Access"),
                     RequiredChild(record, "Data_Assembly_Access"), maximum, minimum, defaultValue, decimals,
                     controlType, QString(), RequiredChild(record, "Help_Index"), raw);
        } catch (const Failure& f) {
            // Nothing of a half-loaded module stays: the slot's range is
            // what it was before the load.
            while (live.Count() > before)
                live.Remove(live.Count());
            tables.SlotFirstDescriptor[slot] = previousFirst;
            throw inRecord(f, moduleId, record);
        } catch (const std::exception& e) {
            while (live.Count() > before)
                live.Remove(live.Count());
            tables.SlotFirstDescriptor[slot] = previousFirst;
            throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, record);
        }
    }
    tables.SlotLastDescriptor[slot] = static_cast<qint16>(live.Count());
    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    return true;
}

bool ReloadDriverLimits(const QString& moduleId, qint16 slot)
{
    if (slot == 0)
        return true;
    DriverDocument driver;
    if (!driver.load(moduleId))
        return false;
    pugi::xml_document valueListDoc;
    if (!loadValueLists(valueListDoc, moduleId))
        return false;
    const DescriptorView view = DescriptorView::live(slot);

    for (const pugi::xml_node& record : driver.records()) {
        try {
            const EvaluationOutcome dp = EvaluateDriverFieldOutcome(DriverField::Decimal_Points, record, moduleId, slot,
                                                                    driver, ReloadRules(DriverField::Decimal_Points));
            const QString maximum = EvaluateDriverFieldOutcome(DriverField::Maximum_Value, record, moduleId, slot,
                                                               driver, ReloadRules(DriverField::Maximum_Value)).value;
            const QString minimum = EvaluateDriverFieldOutcome(DriverField::Minimum_Value, record, moduleId, slot,
                                                               driver, ReloadRules(DriverField::Minimum_Value)).value;
            const DescriptorPtr d = view.at(ReadAsNumber(RequiredChild(record, "Record_Number")));
            // A chain that matches none of the stored values keeps the
            // decimal places the parameter has.
            d->decimal_points = DecimalPointsOf(dp, d->decimal_points);
            d->maximum_value = maximum;
            d->minimum_value = minimum;
        } catch (const Failure& f) {
            throw inRecord(f, moduleId, record);
        } catch (const std::exception& e) {
            throw inRecord(Failure(Failure::InvalidProcedureCall, QString::fromUtf8(e.what())), moduleId, record);
        }
    }
    return true;
}
