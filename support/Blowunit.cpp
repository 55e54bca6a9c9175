/*
 * Implements TBlowFish's block transform and key schedule. Each 8-byte block in the TCrypto block
 * register is split into two big-endian halves. The halves go through 16 rounds keyed by the
 * P-array and S-boxes and are written back. Both directions read the subkeys SetupKey builds, so
 * SetupKey runs after the key is set and before any block is ciphered. The destructor zeroes the
 * subkeys.
 */
#include "support/Blowunit.h"

#include <cstring>
#include <span>
#include <utility>

namespace {

constexpr std::uint8_t BlowfishBlockSize = 8;
constexpr std::size_t Rounds = 16;

// Bytes 01 02 03 04 load as the word 0x01020304.
std::uint32_t LoadBigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void StoreBigEndian(std::uint32_t word, std::uint8_t* bytes) {
    for (int i = 3; i >= 0; --i, word >>= 8) bytes[i] = static_cast<std::uint8_t>(word);
}

}  // namespace

TBlowFish::TBlowFish() : TCrypto(BlowfishBlockSize) {}

TBlowFish::~TBlowFish() {
    explicit_bzero(PArray.data(), sizeof PArray);
    explicit_bzero(SBoxes.data(), sizeof SBoxes);
}

// The four bytes of the half, most significant first, index S-boxes 0 to 3. The additions wrap
// modulo 2^32 as uint32_t arithmetic.
std::uint32_t TBlowFish::Round(std::uint32_t half) const {
    return ((SBoxes[0][half >> 24] + SBoxes[1][(half >> 16) & 0xFF]) ^ SBoxes[2][(half >> 8) & 0xFF]) +
           SBoxes[3][half & 0xFF];
}

// P[0] to P[15] go in one per round. The final swap undoes the last round's swap, and then P[16]
// and P[17] are XORed into the halves.
void TBlowFish::EncipherHalves(std::uint32_t& left, std::uint32_t& right) const {
    for (std::size_t i = 0; i < Rounds; ++i) {
        left ^= PArray[i];
        right ^= Round(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= PArray[Rounds];
    left ^= PArray[Rounds + 1];
}

// Runs the encipher steps backwards: P[17] down to P[2] in the loop, then P[1] and P[0]. With the
// same subkeys this undoes EncipherHalves.
void TBlowFish::DecipherHalves(std::uint32_t& left, std::uint32_t& right) const {
    for (std::size_t i = Rounds + 1; i > 1; --i) {
        left ^= PArray[i];
        right ^= Round(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= PArray[1];
    left ^= PArray[0];
}

void TBlowFish::TransformBlockRegister(HalvesTransform transform) {
    std::uint32_t left = LoadBigEndian(BlockRegister.data());
    std::uint32_t right = LoadBigEndian(BlockRegister.data() + 4);
    (this->*transform)(left, right);
    StoreBigEndian(left, BlockRegister.data());
    StoreBigEndian(right, BlockRegister.data() + 4);
}

void TBlowFish::EncipherBlock() { TransformBlockRegister(&TBlowFish::EncipherHalves); }

void TBlowFish::DecipherBlock() { TransformBlockRegister(&TBlowFish::DecipherHalves); }

void TBlowFish::SetupKey() {
    if (Key().size() < MinKeyLength || Key().size() > MaxKeyLength) ClearKey();
    PArray = BlowfishInitialPArray;
    SBoxes = BlowfishInitialSBoxes;
    const std::string& key = Key();
    if (key.empty()) return;

    // Cycle through the key bytes, four to a P-array word, first byte most significant.
    const std::size_t length = key.size();
    std::size_t next = 0;
    // The 18 words take 72 key bytes, with next wrapping modulo the key length. An 8-byte key
    // "ABCDEFGH" gives "ABCD", "EFGH", "ABCD" and so on.
    for (std::uint32_t& word : PArray) {
        std::uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i, next = (next + 1) % length)
            keyWord = keyWord << 8 | static_cast<std::uint8_t>(key[next]);
        word ^= keyWord;
    }

    // Replace the subkeys in order by successive encipherings of an all-zero block.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    // Each encipherment uses the subkeys as changed so far and fills two words, carrying left and
    // right on to the next. The P-array takes 9 encipherments and each S-box 128, 521 in all.
    auto refill = [&](std::span<std::uint32_t> words) {
        for (std::size_t i = 0; i < words.size(); i += 2) {
            EncipherHalves(left, right);
            words[i] = left;
            words[i + 1] = right;
        }
    };
    refill(PArray);
    for (auto& box : SBoxes) refill(box);
}
