#pragma once
// TCrypto: the block-cipher component base. It holds the component's settings, the input
// buffer, the block and chaining registers and the ECB, CBC and CFB mode engine; a descendant
// supplies the block cipher and its key set-up (TBlowFish in Blowunit.h).
//
// Two ways to use it:
//  * Buffer level: SetKey and SetupKey; fill InputBuffer and InputLength; for CBC and CFB put
//    the initialisation vector into ChainRegister (ResetChainRegister does it from IVector);
//    point OutputBuffer at an area big enough; call EncipherBuffer or DecipherBuffer.
//    ECB and CBC zero-pad the input to whole blocks, set InputLength to the padded length and
//    write that many bytes. CFB writes exactly InputLength bytes. After CBC and CFB,
//    ChainRegister holds the chaining state for a following call.
//  * Whole input: SetKey, SetupKey and CipherMode; choose InputType and fill InputString,
//    InputBytes or InputFilePath; set IVector for CBC and CFB; call EncipherInput or
//    DecipherInput (result returned) or EncipherInputToFile or DecipherInputToFile (result
//    written to OutputFilePath, created or truncated); these point OutputBuffer at an area of
//    the object's own. The input goes through the buffer in pieces of InputChunkSize bytes, so
//    only its end is padded. The output is the raw cipher or clear bytes, not encoded; ECB and
//    CBC output is the input length rounded up to whole blocks, and deciphering gives the
//    padding zeros back. An empty input gives an empty output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class TSourceType : std::uint8_t { SourceFile, SourceByteArray, SourceString };
enum class TCipherMode : std::uint8_t { ECBMode, CBCMode, CFBMode };

class TCrypto {
public:
    static constexpr std::size_t InputBufferSize = 4097;
    static constexpr std::size_t InputChunkSize = 4096;
    static constexpr std::size_t BlockRegisterSize = 65;

    TCrypto(const TCrypto&) = delete;
    TCrypto& operator=(const TCrypto&) = delete;
    // Overwrites the key text with zero characters.
    virtual ~TCrypto();

    // Published settings.
    void SetKey(std::string key);  // write-only; SetupKey makes it take effect
    TSourceType InputType = TSourceType::SourceFile;
    std::string InputFilePath;
    std::string OutputFilePath;
    std::string InputString;
    std::uint16_t InputLength = 0;
    TCipherMode CipherMode = TCipherMode::ECBMode;
    std::string IVector;

    // The input for TSourceType::SourceByteArray.
    std::vector<std::uint8_t> InputBytes;

    std::array<std::uint8_t, InputBufferSize> InputBuffer{};
    // Receives the result of EncipherBuffer and DecipherBuffer; not owned.
    std::uint8_t* OutputBuffer = nullptr;
    // The CBC chaining value or CFB feedback register, BlockSize bytes; empty when none.
    std::vector<std::uint8_t> ChainRegister;

    // The block that EncipherBlock and DecipherBlock transform in place (first BlockSize bytes).
    std::array<std::uint8_t, BlockRegisterSize> BlockRegister{};
    std::uint8_t BlockSize() const { return BlockSize_; }

    virtual void EncipherBlock() = 0;  // BlockRegister in place
    virtual void DecipherBlock() = 0;  // BlockRegister in place
    virtual void SetupKey() = 0;       // subkeys from the key
    // Throw std::logic_error when InputLength does not fit the buffer, OutputBuffer is missing
    // or ChainRegister is not one block long in CBC or CFB.
    virtual void EncipherBuffer();
    virtual void DecipherBuffer();

    // ChainRegister := the first BlockSize bytes of IVector, zero-padded.
    void ResetChainRegister();

    // Throw std::runtime_error when a file cannot be read or written.
    std::vector<std::uint8_t> EncipherInput();
    std::vector<std::uint8_t> DecipherInput();
    void EncipherInputToFile();
    void DecipherInputToFile();

protected:
    explicit TCrypto(std::uint8_t blockSize);

    const std::string& Key() const { return Key_; }
    void ClearKey();  // overwrites the key text with zeros, then empties it

private:
    enum class Direction { Encipher, Decipher };
    using ChunkSink = std::function<void(std::span<const std::uint8_t>)>;

    void RunBuffer(Direction direction);
    void RunEcb(Direction direction);
    void RunCbc(Direction direction);
    void RunCfb(Direction direction);
    void PadToWholeBlocks();
    void RequireChainRegister() const;
    void FeedChainRegister(const std::uint8_t* cipherBytes, std::size_t count);

    void RunInput(Direction direction, const ChunkSink& sink);
    std::vector<std::uint8_t> RunInputToBytes(Direction direction);
    void RunInputToFile(Direction direction);

    std::string Key_;
    const std::uint8_t BlockSize_;
    std::array<std::uint8_t, InputBufferSize> ResultBuffer{};
};
