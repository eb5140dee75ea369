#pragma once
// Evaluating the value fields of one driver record against the live
// descriptors of a slot, as the slot loader and the re-evaluation of limits do.
#include "drivers/ExpressionEngine.h"

#include <pugixml.hpp>

// Evaluates one value field of a driver record for the slot being built.
// The field's leftover expressions go to the field's resolver. Malformed
// expressions and references to records the slot does not hold yet are
// failures. The outcome tells how the value came about.
EvaluationOutcome EvaluateDriverFieldOutcome(DriverField field, const pugi::xml_node& record, const QString& moduleId,
                                             qint16 slot, const DriverDocument& driver, const EvaluationRules& rules);

// The context the loader and the re-evaluation use for one slot: the live
// descriptors of the slot, the module's driver document, and the field
// resolvers for leftovers.
EvaluationContext DriverFieldContext(const DriverDocument& driver, const QString& moduleId, qint16 slot);

// The loader's evaluation: the field's working value as text.
QString EvaluateDriverField(DriverField field, const pugi::xml_node& record, const QString& moduleId, qint16 slot,
                            const DriverDocument& driver);

// The decimal places a Decimal_Points outcome stands for. A chain in which no
// clause held gives `unmatched`; any other text that is not a whole number
// in the 16-bit range is a failure.
qint16 DecimalPointsOf(const EvaluationOutcome& outcome, qint16 unmatched);
