/*
 * Evaluates a driver expression again and again, each round taking the text the last one gave,
 * until no "#" is left in it. The three public functions differ only in the driver field they hand
 * to resolve, which also picks the rules used. A driver that does not load ends the rounds with an
 * empty text.
 */
#include "drivers/Resolvers.h"

#include "drivers/ExpressionEngine.h"
#include "platform/Prompt.h"

#include <QSet>

namespace {

QString unresolvedText(const QString& expression, const QString& moduleId)
{
    return QStringLiteral("The value expression \"%1\" in the driver of module %2 refers back to itself "
                          "and cannot be worked out. It is left as written.")
        .arg(expression, moduleId);
}

QString resolve(DriverField field, const QString& expression, const QString& moduleId, qint16 slot)
{
    QSet<QString> seen;
    QString text = expression;
    for (int depth = 0;; ++depth) {
        // Every round asks for the driver file: within an operation it is the
        // one the operation parsed, otherwise it is read anew.
        const auto driver = DriverDocument::open(moduleId);
        if (!driver->loaded())
            return QString();
        const EvaluationContext context = EvaluationContext::live(*driver, slot);
        const QString result = EvaluateExpression(field, text, ResolverRules(field), context).value;
        if (!result.contains(QLatin1Char('#')))
            return result;
        // The text goes in before the test, so a result equal to its own input stops at once, and
        // A to B to A stops in the second round. The depth test ends a chain that makes a new text
        // every time, after 32 rounds.
        seen.insert(text);
        if (seen.contains(result) || depth + 1 >= MaxResolveDepth) {
            Prompt::msgBox(unresolvedText(expression, moduleId), Prompt::Exclamation);
            return expression;
        }
        text = result;
    }
}

} // namespace

QString ResolveDefaultExpression(const QString& expression, const QString& moduleId, qint16 slot)
{
    return resolve(DriverField::Default_Value, expression, moduleId, slot);
}

QString ResolveMaximumExpression(const QString& expression, const QString& moduleId, qint16 slot)
{
    return resolve(DriverField::Maximum_Value, expression, moduleId, slot);
}

QString ResolveMinimumExpression(const QString& expression, const QString& moduleId, qint16 slot)
{
    return resolve(DriverField::Minimum_Value, expression, moduleId, slot);
}
