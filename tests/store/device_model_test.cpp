// The device and cassette model: cassette lookup by position and id, status and cycle-count
// changes with their log lines and event, and the fixed name and status-code tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Device.h"
#include "store/DispenserNames.h"
#include "store/TranRec.h"
#include "tests/store/TraceCapture.h"

using Lines = std::vector<std::string>;

// Checks TDevice and TCassette without a database. Cassettes are kept in insertion order and found
// by 1-based position or by id. SetStatus and SetHostCycles log through the trace, and
// OnCassetteStatus is raised only when a status really changes. The tests also check that the name
// and status-code tables and the record's fixed-size texts hold fixed contents. Tests that read
// log lines create a TraceCapture first, which opens the log in a temporary folder.
TEST(DeviceModel, CassetteByPosition) {
    TDevice device(7);
    // Positions are 1-based, so with no cassettes even position 1 is null.
    EXPECT_EQ(device.Cassette(1), nullptr);
    auto& first = device.AddCassette(11);
    auto& second = device.AddCassette(12);
    EXPECT_EQ(device.CassetteCount(), 2);
    // Zero, negative and past-the-end positions give null rather than failing.
    EXPECT_EQ(device.Cassette(0), nullptr);
    EXPECT_EQ(device.Cassette(1), &first);
    EXPECT_EQ(device.Cassette(2), &second);
    EXPECT_EQ(device.Cassette(3), nullptr);
    EXPECT_EQ(device.Cassette(-1), nullptr);
    // AddCassette links each cassette back to its device.
    EXPECT_EQ(first.Device, &device);
}

TEST(DeviceModel, CassettePositionFindsTheFirstOfDuplicateIds) {
    TDevice device(1);
    device.AddCassette(9);
    device.AddCassette(4);
    device.AddCassette(4);
    // The first cassette with id 4 sits at position 2; an absent id gives 0.
    EXPECT_EQ(device.CassettePosition(4), 2);
    EXPECT_EQ(device.CassettePosition(5), 0);
}

TEST(DeviceModel, SetStatusLogsAndRaisesTheEventOnlyOnAChange) {
    TraceCapture trace;
    TDevice device(7);
    std::vector<TCassette*> changed;
    device.OnCassetteStatus = [&](TCassette& cassette) { changed.push_back(&cassette); };
    auto& cassette = device.AddCassette(2);

    // A new cassette's status is 0, so setting 0 is not a change and raises nothing.
    cassette.SetStatus(0);
    EXPECT_TRUE(changed.empty());
    cassette.SetStatus(1);
    EXPECT_EQ(cassette.Status, 1);
    cassette.SetStatus(1);
    cassette.SetStatus(3);

    // Of the four calls only 0 to 1 and 1 to 3 are changes. Each raises the event once and logs
    // one line named from CassetteStatusNames.
    EXPECT_EQ(changed, (std::vector<TCassette*>{&cassette, &cassette}));
    EXPECT_EQ(trace.lines(), (Lines{"Dev 7: Setting cannister 2 to Empty", "Dev 7: Setting cannister 2 to Not Used"}));
}

TEST(DeviceModel, SetStatusWithoutHandler) {
    TDevice device(3);
    auto& cassette = device.AddCassette(1);
    // With OnCassetteStatus unset, a change still stores the status.
    cassette.SetStatus(4);
    EXPECT_EQ(cassette.Status, 4);
}

TEST(DeviceModel, SetHostCyclesLogsChangesFromAPositiveCount) {
    TraceCapture trace;
    TDevice device(7);
    auto& cassette = device.AddCassette(2);

    cassette.SetHostCycles(40);  // from 0: not logged
    EXPECT_EQ(cassette.HostCycles, 40);
    cassette.SetHostCycles(40);  // no change
    // Only this change is logged, because the old count, 40, is positive.
    cassette.SetHostCycles(0);
    // Set directly so that the next call starts from a negative count.
    cassette.HostCycles = -5;
    cassette.SetHostCycles(9);  // from a negative count: not logged

    EXPECT_EQ(cassette.HostCycles, 9);
    EXPECT_EQ(trace.lines(), (Lines{"Dev 7: Can ID 2 Host Cyc going from 40 to 0"}));
}

TEST(DeviceModel, NameTablesKeepTheirOrder) {
    EXPECT_EQ(CassetteStatusNames[0], "OK");
    EXPECT_EQ(CassetteStatusNames[3], "Not Used");
    EXPECT_EQ(CassetteStatusNames[5], "Testing");
    // Past the end of the table, CassetteStatusName gives empty text.
    EXPECT_EQ(CassetteStatusName(6), "");

    EXPECT_EQ(DeviceStateNames[0], "Ready");
    EXPECT_EQ(DeviceStateNames[7], "Waiting for Down response (to begin load)");
    // Two states share one name.
    EXPECT_EQ(DeviceStateNames[13], DeviceStateNames[16]);
    EXPECT_EQ(DeviceStateNames[22], "No Server");
    EXPECT_EQ(DeviceStateNames[23], "Unknown");
    EXPECT_EQ(DeviceStateNames[24], "");

    EXPECT_EQ(SensorNames[0], "Vibration");
    EXPECT_EQ(SensorNames[7], "Cassette 1");
    EXPECT_EQ(SensorNames[16], "DPM Pockets");
    EXPECT_EQ(SensorStateNames[0], "Inactive/out");
    EXPECT_EQ(SensorStateNames[1], "Active/in");

    // Each entry holds an out-of-notes code and a low-on-notes code.
    EXPECT_EQ(CassetteStatusCodes[0].OutOfNotes, "0013");
    EXPECT_EQ(CassetteStatusCodes[0].LowOnNotes, "0012");
    EXPECT_EQ(CassetteStatusCodes[3].LowOnNotes, "0030");
    EXPECT_EQ(CassetteStatusCodes[5].OutOfNotes, "9012");
    EXPECT_EQ(CassetteStatusCodes[5].LowOnNotes, "9014");
}

TEST(TranRecord, ReceiptNumbers) {
    const struct {
        const char* cardNbr;
        const char* receipt;
    } cases[] = {
        {"123456789012", "345678"},
        {"12345", "000001"},
        {"", "000000"},
        {"123456789012345", "678901"},
    };
    // ReceiptNumber takes the six digits before the last four and pads them with zeros on the
    // left: 123456789012 gives 345678, and 12345 gives 000001.
    for (const auto& c : cases) EXPECT_EQ(ReceiptNumber(c.cardNbr), c.receipt) << c.cardNbr;
}

TEST(TranRecord, ShortTextsKeepTheirRoom) {
    TTranRec tran{};
    tran.TranCode.assign("WDLX1");
    // TranCode holds four characters, so assign drops the rest and Length stays 4.
    EXPECT_EQ(tran.TranCode.Length, 4);
    EXPECT_EQ(tran.TranCode.str(), "WDLX");
    // An empty text is kept as empty.
    tran.CardStatus.assign("");
    EXPECT_EQ(tran.CardStatus.str(), "");
}
