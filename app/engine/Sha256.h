#pragma once
// SHA-256 through OpenSSL's libcrypto: whole texts at once, or a digest fed piece by piece and
// begun again for each row.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace app {

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void begin();
    void add(std::string_view bytes);
    Sha256Digest end();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of `bytes` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace app
