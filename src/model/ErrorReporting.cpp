/*
 * Turns trapped failures into message boxes, numbered errors into thrown failures, and absent
 * hooks into one log warning per name. The boxes appear only while their switch is exactly 1;
 * throwing and hook logging do not depend on it.
 */
#include "model/ErrorReporting.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHooks, "configurator.hooks")

struct MissingHookLog {
    QStringList names;
};
} // namespace

void ReportError(qint16 showErrorMessages, const QString& location)
{
    if (showErrorMessages == 1)
        Prompt::msgBox(QStringLiteral("Error In ") + location, Prompt::OKOnly);
}

void ShowTrappedError(const QString& completeText)
{
    if (Flags().ShowErrorMessages == 1)
        Prompt::msgBox(completeText, Prompt::OKOnly);
}

QString GetErrorText(qint32) { return QStringLiteral("An unknown error has occurred!"); }

void RaiseError(qint32 number, const QString& source)
{
    const QString description = GetErrorText(number);
    // Added in 64 bits so the range test sees the true sum: with the negative base, -262144 just
    // fits, while -262145 gives -2147483649 and overflows.
    const qint64 sum = qint64(number) + ObjectErrorBase;
    if (sum < INT32_MIN || sum > INT32_MAX)
        throw Failure::overflow();
    throw Failure(static_cast<qint32>(sum), description, source);
}

void ReportMissingHook(const QString& name)
{
    auto& log = LayerState<MissingHookLog>();
    if (log.names.contains(name))
        return;
    log.names << name;
    qCWarning(lcHooks).noquote() << "Not installed:" << name;
}

QStringList MissingHooks() { return LayerState<MissingHookLog>().names; }
