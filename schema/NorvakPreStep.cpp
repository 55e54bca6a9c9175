/*
 * Points a local TNorvakDB store and both of its queries at the caller's destination connection,
 * then runs the store's CheckTables.
 */
#include "schema/NorvakPreStep.h"

#include "store/NorvakDB.h"

void CheckNorvakSchema(db::Connection& destination) {
    TNorvakDB store;
    store.Connection = &destination;
    store.Query1->setConnection(&destination);
    store.Query2->setConnection(&destination);
    store.CheckTables();
}
