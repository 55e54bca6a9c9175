#pragma once
// The published initial subkeys of the Blowfish cipher, copied into a key schedule before
// the key is mixed in.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t BlowfishPArraySize = 18;
inline constexpr std::size_t BlowfishSBoxCount = 4;
inline constexpr std::size_t BlowfishSBoxSize = 256;

extern const std::array<std::uint32_t, BlowfishPArraySize> BlowfishInitialPArray;
extern const std::array<std::array<std::uint32_t, BlowfishSBoxSize>, BlowfishSBoxCount> BlowfishInitialSBoxes;
