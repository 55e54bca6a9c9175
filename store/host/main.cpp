// norvak-host: the operators' way to check a Norvak database without a kiosk. It connects the
// transaction store to a data source and drives one dispense cycle the way the kiosk software
// does, printing every step; or it deletes the rows earlier runs wrote. Exit status: 0 all
// steps succeeded, 1 a step failed, 2 usage or connection error.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "store/host/DeviceCassettes.h"
#include "store/host/DispenseCycle.h"
#include "store/host/ErrorLines.h"
#include "store/host/HostConnection.h"
#include "store/host/HostOptions.h"
#include "store/host/TestRows.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "support/TraceStuff.h"

namespace {

void PrintDeleted(const DeletedTestRows& deleted)
{
    std::cout << "Deleted " << deleted.transactions << " test transaction(s), " << deleted.cards << " test card(s), "
              << deleted.statuses << " status row(s).\n";
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "norvak-host: " << error << "\n\n" << kHostUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kHostUsage;
        return 0;
    }

    try {
        if (!options->traceFolder.empty())
            OpenTrace(options->traceFolder, "norvak-host");
        store::SetStandardRetryPause(std::chrono::milliseconds(options->retryPauseMs));

        ErrorLines errors;
        TNorvakDB store;
        const std::string dataSource = ConnectStore(store, *options, errors);
        std::cout << "Connected to " << dataSource << " (" << store.Connection->traits().identity.dbmsName << ")\n";

        int failures = 0;
        if (options->deleteTest) {
            PrintDeleted(DeleteTestRows(*store.Connection, options->bankIdNbr, options->tranCode));
        } else {
            if (options->checkTables) {
                store.CheckTables();
                std::cout << "CheckTables: done\n";
            }
            HostOptions run = *options;
            if (run.cardNbr.empty())
                run.cardNbr = NewTestCardNumber(*store.Connection, run.bankIdNbr, run.tranCode);
            failures = RunDispenseCycle(store, run, ReadDeviceCassettes(*store.Connection, run.devId, run.cassetteIds),
                                        errors, std::cout);
        }
        store.Close();
        CloseTrace();
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "norvak-host: " << e.what() << '\n';
        CloseTrace();
        return 2;
    }
}
