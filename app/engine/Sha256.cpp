/*
 * Holds an OpenSSL digest context in a reusable SHA-256 object. begin() readies the context, add()
 * feeds it bytes, and end() returns the 32-byte digest.
 */
#include "app/engine/Sha256.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace app {

struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // A null context from EVP_MD_CTX_new() is reported as std::bad_alloc.
    if (!context_->md) throw std::bad_alloc();
    // The object takes add() at once; after end(), begin() must be called before the next digest.
    begin();
}

Sha256::~Sha256() = default;

void Sha256::begin() {
    if (EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 unavailable");
}

void Sha256::add(std::string_view bytes) { EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()); }

Sha256Digest Sha256::end() {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest.data(), &length);
    return digest;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.add(bytes);
    const Sha256Digest digest = sha.end();
    // Each byte is written as two lower-case hex digits with no separator, 64 characters in all.
    return fmt::format("{:02x}", fmt::join(digest, ""));
}

}  // namespace app
