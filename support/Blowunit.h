#pragma once
// TBlowFish: the Blowfish block cipher (64-bit blocks, 16 rounds) for the TCrypto engine.
// A block's left half is bytes 0 to 3 and its right half bytes 4 to 7, each big-endian.

#include "support/BlowfishConstants.h"
#include "support/Cryptcon.h"

class TBlowFish final : public TCrypto {
public:
    static constexpr std::size_t MinKeyLength = 8;
    static constexpr std::size_t MaxKeyLength = 65;

    TBlowFish();
    // Overwrites the subkeys, which are as secret as the key itself.
    ~TBlowFish() override;

    void EncipherBlock() override;
    void DecipherBlock() override;
    // Builds the subkeys from the key. A key shorter than MinKeyLength or longer than
    // MaxKeyLength is replaced by the empty key, which leaves the published initial subkeys
    // unmixed. Every byte of the key counts, zero bytes included.
    void SetupKey() override;

private:
    std::uint32_t Round(std::uint32_t half) const;
    void EncipherHalves(std::uint32_t& left, std::uint32_t& right) const;
    void DecipherHalves(std::uint32_t& left, std::uint32_t& right) const;
    using HalvesTransform = void (TBlowFish::*)(std::uint32_t&, std::uint32_t&) const;
    void TransformBlockRegister(HalvesTransform transform);

    std::array<std::uint32_t, BlowfishPArraySize> PArray{};
    std::array<std::array<std::uint32_t, BlowfishSBoxSize>, BlowfishSBoxCount> SBoxes{};
};
