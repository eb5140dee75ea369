/*
 * Evaluates a value expression round after round, feeding each result back in until one holds no
 * "#". The three field-specific functions share one path: resolve loads the module's driver file,
 * then ResolveWorkingSetReference runs the loop under the rules of the field it is given. An
 * expression that does not settle leaves as a Failure exception, not as an empty text.
 */
#include "wizards/WorkingSetResolvers.h"

#include "drivers/Resolvers.h"
#include "platform/Failure.h"

#include <QSet>

QString ResolveWorkingSetReference(DriverField field, const QString& expression, const DriverDocument& driver,
                                   const coll_Descriptor& fallback)
{
    EvaluationContext context;
    context.driver = &driver;
    context.references = context.conditions = context.results = DescriptorView::workingSet(fallback);
    const EvaluationRules rules = WorkingSetResolverRules(field);
    QSet<QString> seen;
    QString text = expression;
    // The bound counts evaluations: were MaxResolveDepth 3, a third result still holding "#"
    // (depth 2) would throw.
    for (int depth = 0;; ++depth) {
        const QString result = EvaluateExpression(field, text, rules, context).value;
        if (!result.contains(QLatin1Char('#')))
            return result;
        // The input is stored before the test, so a text that yields itself fails in its first
        // round, and A giving B giving A fails in the second.
        seen.insert(text);
        if (seen.contains(result) || depth + 1 >= MaxResolveDepth)
            throw Failure(Failure::InvalidProcedureCall,
                          QStringLiteral("The value expression \"%1\" in the driver of module %2 does not settle")
                              .arg(expression, driver.moduleId()));
        text = result;
    }
}

namespace {

QString resolve(DriverField field, const QString& expression, const QString& moduleType,
                const coll_Descriptor& fallback)
{
    DriverDocument driver;
    if (!driver.load(moduleType))
        return QString();
    return ResolveWorkingSetReference(field, expression, driver, fallback);
}

} // namespace

QString ResolveDefaultReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback)
{
    return resolve(DriverField::Default_Value, expression, moduleType, fallback);
}

QString ResolveMaximumReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback)
{
    return resolve(DriverField::Maximum_Value, expression, moduleType, fallback);
}

QString ResolveMinimumReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback)
{
    return resolve(DriverField::Minimum_Value, expression, moduleType, fallback);
}
