#pragma once
// An owned ODBC handle. Kept free of the ODBC headers so that the layer's public classes can
// hold one; the calls that use it live in OdbcCall.h.

#include <utility>

namespace dbaccess {

// An ODBC handle of one type, freed on destruction (statements and connections are
// disconnected or closed by their owners first).
class OdbcHandle {
public:
    OdbcHandle() = default;
    OdbcHandle(short type, void* handle) : type_(type), handle_(handle) {}
    OdbcHandle(OdbcHandle&& other) noexcept { swap(other); }
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        OdbcHandle(std::move(other)).swap(*this);
        return *this;
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    ~OdbcHandle() { reset(); }

    void reset();
    void* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void swap(OdbcHandle& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(handle_, other.handle_);
    }

private:
    short type_ = 0;
    void* handle_ = nullptr;
};

}  // namespace dbaccess
