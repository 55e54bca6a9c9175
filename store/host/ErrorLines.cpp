/*
 * Keeps the newest trace line that starts with "Error " or "DB error ". The listener is set on
 * construction and cleared on destruction.
 */
#include "store/host/ErrorLines.h"

#include "support/TraceStuff.h"

namespace store {

ErrorLines::ErrorLines() {
    SetTraceListener([this](const std::string& text) {
        if (text.rfind("Error ", 0) == 0 || text.rfind("DB error ", 0) == 0) newest_ = text;
    });
}

ErrorLines::~ErrorLines() { SetTraceListener({}); }

std::string ErrorLines::Reason() const { return newest_.empty() ? "no error line was logged" : newest_; }

}  // namespace store
