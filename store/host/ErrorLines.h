#pragma once
// The store reports a failure only through its result and an error line in the trace log.
// ErrorLines hears those lines as they are written, so that the tool can print the reason
// beside a failed step whether or not a trace log is open.

#include <string>

namespace store {

class ErrorLines {
public:
    // Listens to the trace from now on, until destroyed.
    ErrorLines();
    ~ErrorLines();
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    // Forgets the lines heard so far.
    void Forget() { newest_.clear(); }
    // The newest error line heard since the last Forget, or a note that there was none.
    std::string Reason() const;

private:
    std::string newest_;
};

}  // namespace store
