#pragma once
// The fixed vocabulary of the dispenser model: names of cassette statuses, device states,
// sensors and sensor states, and the dispenser status codes that report a cassette out of
// notes or low on notes. Their order is fixed: hosts index them by code.

#include <array>
#include <cstdint>
#include <string_view>

// Indexed by TCassette::Status.
inline constexpr std::array<std::string_view, 6> CassetteStatusNames = {
    "OK", "Empty", "Fatal", "Not Used", "Low", "Testing",
};

// Indexed by the device state; 13 and 16 carry the same name.
inline constexpr std::array<std::string_view, 25> DeviceStateNames = {
    "Ready",
    "Disconnected",
    "Waiting for Up response",
    "Waiting for Down response",
    "Waiting for Status",
    "Down",
    "Waiting for Transaction reply",
    "Waiting for Down response (to begin load)",
    "Loading...",
    "Waiting for Config",
    "Supervisor mode",
    "Wait Reset",
    "Wait Read Cassettes",
    "Wait Present",
    "Wait Totals",
    "Wait Reset Totals",
    "Wait Present",
    "Wait Test Dispense",
    "Wait Test Reject",
    "Wait Totals pre-Dispense",
    "Wait Totals after Timeout",
    "Wait for Reset on bad dispense",
    "No Server",
    "Unknown",
    "",
};

inline constexpr std::array<std::string_view, 17> SensorNames = {
    "Vibration",     "Door contact",  "Silent signal",       "Electronics enclosure",
    "Deposit bin",   "Card bin",      "Currency reject bin", "Cassette 1",
    "Cassette 2",    "Cassette 3",    "Cassette 4",          "Coin dispenser",
    "Coin hopper 1", "Coin hopper 2", "Coin hopper 3",       "Coin hopper 4",
    "DPM Pockets",
};

inline constexpr std::array<std::string_view, 2> SensorStateNames = {"Inactive/out", "Active/in"};

// Status codes (of status_desc) the dispenser reports per cassette; index 0 is cassette 1.
struct TCassetteStatusCodes {
    std::string_view OutOfNotes;
    std::string_view LowOnNotes;
};
inline constexpr std::array<TCassetteStatusCodes, 6> CassetteStatusCodes = {{
    {"0013", "0012"},
    {"0016", "0018"},
    {"0019", "0024"},
    {"0025", "0030"},
    {"9011", "9013"},
    {"9012", "9014"},
}};

// The name of a cassette status code; codes without a name (above 5) give an empty text.
constexpr std::string_view CassetteStatusName(std::uint8_t code) {
    return code < CassetteStatusNames.size() ? CassetteStatusNames[code] : std::string_view{};
}
