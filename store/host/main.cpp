// norvak-host: the operators' way to check a Norvak database without a kiosk. It connects the
// transaction store to a data source and drives one dispense cycle the way the kiosk software
// does, printing every step; or it deletes the rows earlier runs wrote. Exit status: 0 all
// steps succeeded, 1 a step failed, 2 usage or connection error.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "store/host/DeviceCassettes.h"
#include "store/host/DispenseCycle.h"
#include "store/host/ErrorLines.h"
#include "store/host/HostConnection.h"
#include "store/host/HostOptions.h"
#include "store/host/TestRows.h"
#include "support/TraceStuff.h"
#include "support/Version.h"

namespace {

void PrintDeleted(const store::DeletedTestRows& deleted) {
    std::cout << "Deleted " << deleted.transactions << " test transaction(s), " << deleted.cards << " test card(s), "
              << deleted.statuses << " status row(s).\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = store::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "norvak-host: " << error << "\n\n" << store::kHostUsage;
        return 2;
    }
    if (options->help) {
        std::cout << store::kHostUsage;
        return 0;
    }
    if (options->version) {
        std::cout << support::VersionLine("norvak-host") << "\n";
        return 0;
    }

    try {
        if (!options->traceFolder.empty()) OpenTrace(options->traceFolder, "norvak-host");
        store::SetStandardRetryPause(std::chrono::milliseconds(options->retryPauseMs));

        store::ErrorLines errors;
        TNorvakDB norvak;
        const std::string dataSource = store::ConnectStore(norvak, *options, errors);
        std::cout << "Connected to " << dataSource << " (" << norvak.Connection->traits().product << ")\n";

        int failures = 0;
        if (options->deleteTest) {
            PrintDeleted(store::DeleteTestRows(*norvak.Connection, options->bankIdNbr, options->tranCode));
        } else {
            if (options->checkTables) {
                norvak.CheckTables();
                std::cout << "CheckTables: done\n";
            }
            store::HostOptions run = *options;
            if (run.cardNbr.empty())
                run.cardNbr = store::NewTestCardNumber(*norvak.Connection, run.bankIdNbr, run.tranCode);
            failures = store::RunDispenseCycle(
                norvak, run, store::ReadDeviceCassettes(*norvak.Connection, run.devId, run.cassetteIds), errors,
                std::cout);
        }
        norvak.Close();
        CloseTrace();
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "norvak-host: " << e.what() << '\n';
        CloseTrace();
        return 2;
    }
}
