#pragma once
// The resolvers of leftover expressions: what an evaluation of a slot's
// driver field leaves holding "#" is worked out again against the driver
// file's own texts (and the slot's live descriptors where a referenced driver
// text is itself an expression).
//
// Each takes the expression, the module id and the slot (1 to 9) and returns
// the resolved text, or the empty text when the driver file does not load
// (after "Failed to load xml data from file."). While the result still holds
// "#" it is resolved again; a text that never settles (a cycle of references,
// a "#" that is no expression) stops, is reported once, and comes back as it
// was passed in.
#include <QString>

QString ResolveDefaultExpression(const QString& expression, const QString& moduleId, qint16 slot);
QString ResolveMaximumExpression(const QString& expression, const QString& moduleId, qint16 slot);
QString ResolveMinimumExpression(const QString& expression, const QString& moduleId, qint16 slot);

// The most nested resolutions one call makes before it gives up.
constexpr int MaxResolveDepth = 32;
