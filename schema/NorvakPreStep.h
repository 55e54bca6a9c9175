#pragma once
// The converter's step before a Norvak run copies its first table: bring the destination up
// to the Norvak schema.

#include "dbaccess/Connection.h"

// Runs the Norvak schema check on the open destination connection, which stays the caller's.
// An error the check does not handle itself (a failing auth_params row test) passes to the
// caller as db::Error.
void CheckNorvakSchema(db::Connection& destination);
