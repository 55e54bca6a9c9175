/*
 * Hands the converter CheckNorvakSchema as the Norvak destination's check.
 */
#include "engine/NorvakSchemaStep.h"

#include "schema/NorvakPreStep.h"

namespace converter {

SchemaCheck NorvakSchemaCheck() { return CheckNorvakSchema; }

}  // namespace converter
