/*
 * Cassettes are owned by their device through unique_ptr and point back to it; positions are
 * 1-based indexes into that list, and lookups by id scan it in order. The setters skip unchanged
 * values and log changes under the device's trace prefix.
 */
#include "store/Device.h"

#include <cstdio>

#include "store/DispenserNames.h"
#include "support/TraceStuff.h"

void TCassette::SetStatus(std::uint8_t code) {
    if (code == Status) return;
    Device->DevLog("Setting cannister " + std::to_string(CassetteId) + " to " + std::string(CassetteStatusName(code)));
    Status = code;
    if (Device->OnCassetteStatus) Device->OnCassetteStatus(*this);
}

void TCassette::SetHostCycles(std::int32_t count) {
    if (count == HostCycles) return;
    if (HostCycles > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "Can ID %d Host Cyc going from %d to %d", CassetteId, HostCycles, count);
        Device->DevLog(line);
    }
    HostCycles = count;
}

TCassette& TDevice::AddCassette(std::int32_t cassetteId) {
    // Each cassette lives in its own allocation, so the returned reference stays valid when the
    // list later grows.
    auto& cassette = *Cassettes.emplace_back(std::make_unique<TCassette>(*this));
    cassette.CassetteId = cassetteId;
    return cassette;
}

TCassette* TDevice::Cassette(int i) const {
    if (i < 1 || i > CassetteCount()) return nullptr;
    return Cassettes[static_cast<std::size_t>(i - 1)].get();
}

int TDevice::CassettePosition(std::int32_t cassetteId) const {
    for (int i = 1; i <= CassetteCount(); ++i)
        if (Cassette(i)->CassetteId == cassetteId) return i;
    return 0;
}

void TDevice::DevLog(const std::string& text) const { WriteTrace("Dev " + std::to_string(DevId) + ": " + text); }
