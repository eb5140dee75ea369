#pragma once
// Error reporting of trapped failures, and the numbered errors of the
// record classes.
#include <QString>
#include <QStringList>
#include <functional>

// Shows "Error In " + location while the switch is 1 (every caller passes
// ShowErrorMessages): an OK button, no icon, the application's title.
void ReportError(qint16 showErrorMessages, const QString& location);

// For traps whose location text already begins with "Error In ": shows the
// text whole, in the same box and under the same switch.
void ShowTrappedError(const QString& completeText);

// The base that object-defined error numbers are added to.
constexpr qint32 ObjectErrorBase = -2147221504; // 0x80040000

// The description of a numbered error: the program defines no texts.
QString GetErrorText(qint32 number);

// Raises error number + ObjectErrorBase with the given source and the text
// of GetErrorText; never returns. A number whose sum leaves the 32-bit range
// raises an overflow failure instead.
[[noreturn]] void RaiseError(qint32 number, const QString& source);

// A window operation (a hook) that a caller needs but nobody installed: a
// warning in the program's log, once per name until the state is reset, and
// the name kept in the list below (tests look at it).
void ReportMissingHook(const QString& name);
QStringList MissingHooks();

// Runs an installed hook with the arguments; reports a missing one by name
// and gives R's empty value.
template <class R, class... P, class... A>
R CallHook(const std::function<R(P...)>& hook, const char* name, A&&... args)
{
    if (hook)
        return hook(std::forward<A>(args)...);
    ReportMissingHook(QString::fromLatin1(name));
    return R();
}
