#pragma once
// The schema check the converter runs on a Norvak destination before copying.

#include "engine/TableCopyRun.h"

namespace converter {

SchemaCheck NorvakSchemaCheck();

}  // namespace converter
