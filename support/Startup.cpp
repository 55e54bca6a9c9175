/*
 * Holds the process-wide timer and cipher behind pointers that InitSupportModules fills once. The
 * accessors throw std::logic_error until it has run.
 */
#include "support/Startup.h"

#include <stdexcept>

#include "support/TraceStuff.h"

namespace {

constexpr const char* DefaultCipherKey = "gl88K+YlDCAc8iCSv3dkdMGkEjxqZ7Tu";

// Created once and never freed: they serve until the process ends.
TInternalTimer* InternalTimer = nullptr;
TBlowFish* BlowFish = nullptr;

// Turns a null instance into a std::logic_error instead of a null dereference.
template <typename T>
T& Require(T* instance) {
    if (instance == nullptr) throw std::logic_error("InitSupportModules has not run");
    return *instance;
}

}  // namespace

void InitSupportModules() {
    CloseTrace();
    // Later calls keep the existing instances and their settings; only the trace log is closed
    // again.
    if (InternalTimer == nullptr) InternalTimer = new TInternalTimer();
    if (BlowFish == nullptr) {
        BlowFish = new TBlowFish();
        // Only stores the key; SetupKey must still run before the cipher is used.
        BlowFish->SetKey(DefaultCipherKey);
        BlowFish->InputType = TSourceType::SourceString;
        BlowFish->CipherMode = TCipherMode::ECBMode;
    }
}

TInternalTimer& SharedInternalTimer() { return Require(InternalTimer); }

TBlowFish& SharedBlowFish() { return Require(BlowFish); }
