#include "engine/NorvakSchemaStep.h"

namespace converter {

SchemaCheck NorvakSchemaCheck() {
    // TODO(schema): return the schema builder's check (TNorvakDB::CheckTables on the
    // destination connection) once the schema library exists; until then nothing is checked.
    return [](db::Connection&) {};
}

}  // namespace converter
