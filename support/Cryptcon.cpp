/*
 * Provides TCrypto's block modes and input handling on top of a subclass's EncipherBlock and
 * DecipherBlock. RunInput reads the chosen string, byte array or file in chunks into InputBuffer.
 * RunBuffer ciphers each chunk into ResultBuffer, and a sink then collects the bytes or writes the
 * output file. The chain register is reset from IVector once per RunInput, so CBC and CFB chain
 * across chunks but not across calls. ECB and CBC zero-pad to whole blocks, while CFB keeps the
 * exact length.
 */
#include "support/Cryptcon.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Zero characters over the whole text; a plain loop or memset before a free may be dropped
// by the optimiser, explicit_bzero is not.
void WipeText(std::string& text) { explicit_bzero(text.data(), text.size()); }

// Hands out the bytes of the selected input, at most max bytes per call; 0 at its end.
class InputReader {
public:
    // The input kind is chosen once here. Read then tells memory from file by whether File is
    // open. A file that cannot be opened throws before any chunk is ciphered.
    explicit InputReader(const TCrypto& crypto) {
        switch (crypto.InputType) {
            // The span views the TCrypto's own string, so InputString must not change while the
            // reader is in use.
            case TSourceType::SourceString: Memory = std::as_bytes(std::span(crypto.InputString)); break;
            case TSourceType::SourceByteArray: Memory = std::as_bytes(std::span(crypto.InputBytes)); break;
            case TSourceType::SourceFile:
                File.open(crypto.InputFilePath, std::ios::binary);
                if (!File) throw std::runtime_error("Cannot open " + crypto.InputFilePath);
                break;
        }
    }

    // Memory input is used up by advancing the span. A file read comes back short only at its end,
    // and a count of 0 ends RunInput's loop.
    std::size_t Read(std::uint8_t* destination, std::size_t max) {
        if (!File.is_open()) {
            const std::size_t count = std::min(max, Memory.size());
            std::memcpy(destination, Memory.data(), count);
            Memory = Memory.subspan(count);
            return count;
        }
        File.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(max));
        // End of file sets failbit, not badbit, so only a real read error throws here.
        if (File.bad()) throw std::runtime_error("Cannot read the input file");
        return static_cast<std::size_t>(File.gcount());
    }

private:
    std::span<const std::byte> Memory;
    std::ifstream File;
};

}  // namespace

TCrypto::TCrypto(std::uint8_t blockSize) : BlockSize_(blockSize) {}

TCrypto::~TCrypto() { WipeText(Key_); }

// The old key is wiped before it is replaced. The cipher uses the new key only after SetupKey runs
// again.
void TCrypto::SetKey(std::string key) {
    WipeText(Key_);
    Key_ = std::move(key);
}

void TCrypto::ClearKey() {
    WipeText(Key_);
    Key_.clear();
}

void TCrypto::EncipherBuffer() { RunBuffer(Direction::Encipher); }

void TCrypto::DecipherBuffer() { RunBuffer(Direction::Decipher); }

void TCrypto::RunBuffer(Direction direction) {
    // Every mode writes through this raw pointer. RunInput points it at ResultBuffer; a direct
    // caller must set it.
    if (OutputBuffer == nullptr) throw std::logic_error("OutputBuffer is not set");
    switch (CipherMode) {
        case TCipherMode::ECBMode: RunEcb(direction); break;
        case TCipherMode::CBCMode: RunCbc(direction); break;
        case TCipherMode::CFBMode: RunCfb(direction); break;
    }
}

void TCrypto::PadToWholeBlocks() {
    // Rounds InputLength up to a whole number of blocks. With 8-byte blocks, 13 becomes 16 and
    // bytes 13 to 15 are zeroed, while 0 stays 0. The padded length is what RunInput passes to its
    // sink.
    const std::size_t padded = (InputLength + BlockSize_ - 1u) / BlockSize_ * BlockSize_;
    if (padded > InputChunkSize) throw std::logic_error("InputLength exceeds the input buffer");
    std::fill(InputBuffer.begin() + InputLength, InputBuffer.begin() + padded, std::uint8_t{0});
    InputLength = static_cast<std::uint16_t>(padded);
}

void TCrypto::RequireChainRegister() const {
    // CBC and CFB need a register exactly one block long. ResetChainRegister gives it that size,
    // so a direct caller of EncipherBuffer must size it first.
    if (ChainRegister.size() != BlockSize_) throw std::logic_error("ChainRegister must hold one block");
}

void TCrypto::RunEcb(Direction direction) {
    PadToWholeBlocks();
    for (std::size_t offset = 0; offset < InputLength; offset += BlockSize_) {
        std::copy_n(InputBuffer.begin() + offset, BlockSize_, BlockRegister.begin());
        direction == Direction::Encipher ? EncipherBlock() : DecipherBlock();
        std::copy_n(BlockRegister.begin(), BlockSize_, OutputBuffer + offset);
    }
}

// Enciphering XORs the previous cipher block into the plain block before ciphering. Deciphering
// XORs it in afterwards and keeps the incoming cipher block as the next chain value. The chain
// value is copied before the output is written, so the step also works when OutputBuffer and
// InputBuffer share memory.
void TCrypto::RunCbc(Direction direction) {
    RequireChainRegister();
    PadToWholeBlocks();
    for (std::size_t offset = 0; offset < InputLength; offset += BlockSize_) {
        const std::uint8_t* block = InputBuffer.data() + offset;
        std::copy_n(block, BlockSize_, BlockRegister.begin());
        if (direction == Direction::Encipher) {
            for (std::size_t i = 0; i < BlockSize_; ++i) BlockRegister[i] ^= ChainRegister[i];
            EncipherBlock();
            std::copy_n(BlockRegister.begin(), BlockSize_, ChainRegister.begin());
        } else {
            DecipherBlock();
            for (std::size_t i = 0; i < BlockSize_; ++i) BlockRegister[i] ^= ChainRegister[i];
            std::copy_n(block, BlockSize_, ChainRegister.begin());
        }
        std::copy_n(BlockRegister.begin(), BlockSize_, OutputBuffer + offset);
    }
}

// With 8-byte blocks and count 3, bytes 3 to 7 move to 0 to 4 and the three cipher bytes fill 5 to
// 7. A count of 8 replaces the whole register.
void TCrypto::FeedChainRegister(const std::uint8_t* cipherBytes, std::size_t count) {
    // A short segment shifts the register towards the front and fills its end.
    std::copy(ChainRegister.begin() + count, ChainRegister.end(), ChainRegister.begin());
    std::copy_n(cipherBytes, count, ChainRegister.end() - count);
}

// Both directions encipher the chain register to make one block of keystream. A short last segment
// uses only its first count bytes, so the output is exactly as long as the input.
void TCrypto::RunCfb(Direction direction) {
    RequireChainRegister();
    if (InputLength > InputBufferSize) throw std::logic_error("InputLength exceeds the input buffer");
    for (std::size_t offset = 0; offset < InputLength; offset += BlockSize_) {
        const std::size_t count = std::min<std::size_t>(BlockSize_, InputLength - offset);
        const std::uint8_t* input = InputBuffer.data() + offset;
        std::uint8_t* output = OutputBuffer + offset;
        std::copy(ChainRegister.begin(), ChainRegister.end(), BlockRegister.begin());
        EncipherBlock();
        // Either way the cipher text is what enters the register. Deciphering feeds its input
        // before the XOR, so the cipher text is taken even when output overwrites input.
        if (direction == Direction::Decipher) FeedChainRegister(input, count);
        for (std::size_t i = 0; i < count; ++i) output[i] = input[i] ^ BlockRegister[i];
        if (direction == Direction::Encipher) FeedChainRegister(output, count);
    }
}

// The register is zeroed, then IVector is copied in. A short IVector leaves trailing zeros, and a
// longer one is cut at one block.
void TCrypto::ResetChainRegister() {
    ChainRegister.assign(BlockSize_, 0);
    std::copy_n(IVector.begin(), std::min<std::size_t>(IVector.size(), BlockSize_), ChainRegister.begin());
}

void TCrypto::RunInput(Direction direction, const ChunkSink& sink) {
    InputReader reader(*this);
    // ECB keeps no chain. CBC and CFB start again from the IV on each call.
    if (CipherMode != TCipherMode::ECBMode) ResetChainRegister();
    OutputBuffer = ResultBuffer.data();
    // An empty input never reaches the sink and yields empty output.
    while (const std::size_t count = reader.Read(InputBuffer.data(), InputChunkSize)) {
        InputLength = static_cast<std::uint16_t>(count);
        RunBuffer(direction);
        // For ECB and CBC, InputLength is now the padded length, so the sink gets whole blocks.
        sink(std::span(ResultBuffer.data(), InputLength));
    }
}

std::vector<std::uint8_t> TCrypto::RunInputToBytes(Direction direction) {
    std::vector<std::uint8_t> result;
    RunInput(direction,
             [&](std::span<const std::uint8_t> chunk) { result.insert(result.end(), chunk.begin(), chunk.end()); });
    return result;
}

void TCrypto::RunInputToFile(Direction direction) {
    // The output file is created and truncated before the input is opened. A missing input file
    // therefore still leaves an empty output file.
    std::ofstream file(OutputFilePath, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Cannot create " + OutputFilePath);
    RunInput(direction, [&](std::span<const std::uint8_t> chunk) {
        // A failed write throws out of RunInput, leaving the chunks written so far in the file.
        if (!file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size())))
            throw std::runtime_error("Cannot write " + OutputFilePath);
    });
}

std::vector<std::uint8_t> TCrypto::EncipherInput() { return RunInputToBytes(Direction::Encipher); }

std::vector<std::uint8_t> TCrypto::DecipherInput() { return RunInputToBytes(Direction::Decipher); }

void TCrypto::EncipherInputToFile() { RunInputToFile(Direction::Encipher); }

void TCrypto::DecipherInputToFile() { RunInputToFile(Direction::Decipher); }
