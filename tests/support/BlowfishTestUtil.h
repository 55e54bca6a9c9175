#pragma once
// Helpers shared by the cipher tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Blowunit.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs bytes (at most one buffer) through EncipherBuffer or DecipherBuffer and returns the
// InputLength bytes written.
inline Bytes RunBuffer(TCrypto& crypto, const Bytes& input, bool encipher) {
    std::copy(input.begin(), input.end(), crypto.InputBuffer.begin());
    crypto.InputLength = static_cast<std::uint16_t>(input.size());
    Bytes output(TCrypto::InputBufferSize + 8, 0xEE);
    crypto.OutputBuffer = output.data();
    encipher ? crypto.EncipherBuffer() : crypto.DecipherBuffer();
    output.resize(crypto.InputLength);
    return output;
}

inline void Rekey(TBlowFish& cipher, const std::string& key) {
    cipher.SetKey(key);
    cipher.SetupKey();
}
