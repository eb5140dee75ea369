#pragma once
// The working-set resolvers: what a working set's build or relation update
// leaves holding "#" after a chain is worked out again against the module's
// driver file. A reference reads the driver text of the field it names (its
// "+n"/"-n" operand applied); where that text is itself an expression, the
// fall-back working set's own property of the record (default_value,
// maximum_value or minimum_value, by the resolver) is taken instead. A chain
// compares the driver texts of its conditions, "=" included; a later match
// wins; a result naming a record takes that record's driver text. Record and
// field are split at the locale's decimal separator, as in every evaluator.
//
// While the result still holds "#" it is resolved again. A text that never
// settles (a cycle of references, a "#" that is no expression) is a failure
// after MaxResolveDepth rounds, or as soon as a text comes back: the caller's
// trap reports it once. Other failures (malformed expressions, a fall-back
// position the set does not hold) reach the caller's trap as well. The
// resolvers write nothing.
#include "drivers/ExpressionEngine.h"

#include <QString>

// With the caller's loaded driver document (each file is parsed once per
// operation).
QString ResolveWorkingSetReference(DriverField field, const QString& expression, const DriverDocument& driver,
                                   const coll_Descriptor& fallback);

// Each loads the module's driver file for the call; the empty text when it
// does not load (after "Failed to load xml data from file.").
QString ResolveDefaultReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback);
QString ResolveMaximumReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback);
QString ResolveMinimumReference(const QString& expression, const QString& moduleType, const coll_Descriptor& fallback);
