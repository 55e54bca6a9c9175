/*
 * Tests the Blowfish classes at three levels. Single-block tests write to BlockRegister directly
 * and check known vectors and how key length and each key byte feed the key schedule. Buffer tests
 * go through RunBuffer, which fills InputBuffer and InputLength and reads InputLength bytes back,
 * to check padding, output bounds, chaining and refused calls. Whole-input tests set InputType and
 * its source field before calling EncipherInput, EncipherInputToFile or DecipherInput. Chained
 * modes depend on the chain register left by the previous call, so runs that must start fresh
 * reset it first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "tests/support/BlowfishTestUtil.h"

namespace {

// Enciphers in place and leaves the cipher text in BlockRegister, so DecipherBlock can be called
// right after.
Bytes EncipherOneBlock(TBlowFish& cipher, const Bytes& plain) {
    std::copy(plain.begin(), plain.end(), cipher.BlockRegister.begin());
    cipher.EncipherBlock();
    return Bytes(cipher.BlockRegister.begin(), cipher.BlockRegister.begin() + 8);
}

TEST(BlowfishBlock, MatchesPublishedTestVectors) {
    const struct {
        std::string key;  // hex, or the key text itself when text is set
        const char* plain;
        const char* cipher;
        bool text = false;
    } vectors[] = {
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"abcdefghijklmnopqrstuvwxyz", "424C4F5746495348", "324ED0FEF413A203", true},
    };
    TBlowFish cipher;
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        // Hex keys are decoded into raw bytes, which may include zero and 0xFF. A text key is
        // passed as written.
        Rekey(cipher, v.text ? v.key : AsText(FromHex(v.key)));
        EXPECT_EQ(EncipherOneBlock(cipher, FromHex(v.plain)), FromHex(v.cipher));
        // Works on the cipher text left in BlockRegister and must restore the plain block.
        cipher.DecipherBlock();
        EXPECT_EQ(Bytes(cipher.BlockRegister.begin(), cipher.BlockRegister.begin() + 8), FromHex(v.plain));
    }
}

// Keys shorter than 8 or longer than 65 characters encipher exactly like the empty key. Lengths 8
// and 65 are the inclusive limits that do change the output.
TEST(BlowfishKey, KeysOutsideEightToSixtyFiveCharactersActAsTheEmptyKey) {
    const Bytes plain = FromHex("0123456789ABCDEF");
    TBlowFish cipher;
    Rekey(cipher, "");
    const Bytes unkeyed = EncipherOneBlock(cipher, plain);
    const struct {
        std::size_t length;
        bool mixed;
    } cases[] = {{1, false}, {7, false}, {8, true}, {65, true}, {66, false}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Rekey(cipher, std::string(c.length, 'k'));
        EXPECT_EQ(EncipherOneBlock(cipher, plain) != unkeyed, c.mixed);
    }
}

// Changing the first, ninth, 56th or last of 65 key bytes must change the output. Setting the
// ninth to a zero byte shows that a NUL inside the key does not end it.
TEST(BlowfishKey, EveryKeyByteCounts) {
    const Bytes plain = FromHex("0000000000000000");
    TBlowFish cipher;
    Rekey(cipher, std::string(65, 'k'));
    const Bytes reference = EncipherOneBlock(cipher, plain);
    for (const std::size_t position : {0, 8, 55, 64}) {
        std::string key(65, 'k');
        key[position] = position == 8 ? '\0' : 'K';
        Rekey(cipher, key);
        EXPECT_NE(EncipherOneBlock(cipher, plain), reference) << position;
    }
}

// Every test starts from the same key and the 8-character IV "initvect".
class BlowfishModes : public testing::Test {
protected:
    void SetUp() override {
        Rekey(Cipher, "mode test key");
        Cipher.IVector = "initvect";
    }
    Bytes Run(TCipherMode mode, const Bytes& input, bool encipher) {
        Cipher.CipherMode = mode;
        // CBC and CFB restart from the IV on each Run, so runs do not depend on each other. ECB
        // uses no chain.
        if (mode != TCipherMode::ECBMode) Cipher.ResetChainRegister();
        return RunBuffer(Cipher, input, encipher);
    }
    TBlowFish Cipher;
};

// Nine input bytes come back as 16 under ECB and CBC, zero-padded, with InputLength raised to 16.
// CFB keeps all 9.
TEST_F(BlowfishModes, EcbAndCbcPadToWholeBlocksAndCfbDoesNot) {
    const Bytes nine = FromHex("010203040506070809");
    Bytes nineThenZeros = nine;
    nineThenZeros.resize(16, 0);
    const struct {
        TCipherMode mode;
        Bytes restored;
    } cases[] = {
        {TCipherMode::ECBMode, nineThenZeros},
        {TCipherMode::CBCMode, nineThenZeros},
        {TCipherMode::CFBMode, nine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const Bytes cipherText = Run(c.mode, nine, true);
        EXPECT_EQ(Cipher.InputLength, c.restored.size());
        ASSERT_EQ(cipherText.size(), c.restored.size());
        EXPECT_NE(cipherText, c.restored);
        EXPECT_EQ(Run(c.mode, cipherText, false), c.restored);
    }
}

// Output bytes 9 to 15 must keep their 0xEE marker after a 9-byte CFB run.
TEST_F(BlowfishModes, CfbWritesNoByteBeyondTheInput) {
    std::copy_n(FromHex("010203040506070809").begin(), 9, Cipher.InputBuffer.begin());
    Cipher.InputLength = 9;
    Cipher.CipherMode = TCipherMode::CFBMode;
    Cipher.ResetChainRegister();
    Bytes output(16, 0xEE);
    Cipher.OutputBuffer = output.data();
    Cipher.EncipherBuffer();
    EXPECT_EQ(Bytes(output.begin() + 9, output.end()), Bytes(7, 0xEE));
}

// Two equal 8-byte blocks give equal cipher blocks only under ECB.
TEST_F(BlowfishModes, OnlyChainingModesHideRepeatedBlocks) {
    const Bytes twoEqualBlocks = FromHex("41424344454647484142434445464748");
    const struct {
        TCipherMode mode;
        bool blocksEqual;
    } cases[] = {{TCipherMode::ECBMode, true}, {TCipherMode::CBCMode, false}, {TCipherMode::CFBMode, false}};
    for (const auto& c : cases) {
        const Bytes cipherText = Run(c.mode, twoEqualBlocks, true);
        EXPECT_EQ(std::equal(cipherText.begin(), cipherText.begin() + 8, cipherText.begin() + 8), c.blocksEqual)
            << static_cast<int>(c.mode);
    }
}

// Enciphering 24 bytes at once must equal enciphering 8 and then 16. The second part calls
// RunBuffer directly to skip the reset in Run, so the chain left by the first call carries on.
TEST_F(BlowfishModes, ChainRegisterCarriesOverToTheNextCall) {
    const Bytes data = FromHex("00112233445566778899AABBCCDDEEFF0011223344556677");
    for (const TCipherMode mode : {TCipherMode::CBCMode, TCipherMode::CFBMode}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const Bytes whole = Run(mode, data, true);
        Bytes pieces = Run(mode, Bytes(data.begin(), data.begin() + 8), true);
        const Bytes rest = RunBuffer(Cipher, Bytes(data.begin() + 8, data.end()), true);
        pieces.insert(pieces.end(), rest.begin(), rest.end());
        EXPECT_EQ(pieces, whole);
    }
}

// Every case must throw before anything is written: an input longer than the buffers hold (for ECB
// and CBC, after padding), a chaining mode with an empty chain register, or a null output pointer.
TEST_F(BlowfishModes, RefusesCallsThatWouldOverrunTheBuffers) {
    const struct {
        TCipherMode mode;
        std::uint16_t inputLength;
        bool withChainRegister;
        bool withOutput;
    } cases[] = {
        {TCipherMode::ECBMode, 4100, true, true},  // would pad to 4104
        {TCipherMode::CBCMode, 4097, true, true}, {TCipherMode::CFBMode, 4098, true, true},
        {TCipherMode::CBCMode, 8, false, true},   {TCipherMode::CFBMode, 8, false, true},
        {TCipherMode::ECBMode, 8, true, false},
    };
    Bytes output(TCrypto::InputBufferSize + 8);
    for (const auto& c : cases) {
        Cipher.CipherMode = c.mode;
        Cipher.InputLength = c.inputLength;
        Cipher.ChainRegister.assign(c.withChainRegister ? 8 : 0, 0);
        Cipher.OutputBuffer = c.withOutput ? output.data() : nullptr;
        EXPECT_THROW(Cipher.EncipherBuffer(), std::logic_error) << static_cast<int>(c.mode) << " " << c.inputLength;
    }
}

TEST_F(BlowfishModes, WholeInputIsSplitIntoBuffersAndRestoredFromEverySource) {
    std::string text(10'003, '\0');
    // i*7 alone would repeat every 256 bytes. Adding i/256 shifts each repeat, so no two buffers
    // carry the same bytes.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + i / 256);
    const auto folder = std::filesystem::temp_directory_path();
    // The process id keeps concurrent runs from sharing files.
    const std::string plainFile = folder / ("blowfish_plain_" + std::to_string(::getpid()));
    const std::string cipherFile = plainFile + ".enc";
    std::ofstream(plainFile, std::ios::binary) << text;

    for (const TCipherMode mode : {TCipherMode::ECBMode, TCipherMode::CBCMode, TCipherMode::CFBMode}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Cipher.CipherMode = mode;
        Bytes expected(text.begin(), text.end());
        // 10,003 bytes pad to 10,008 under ECB and CBC.
        if (mode != TCipherMode::CFBMode) expected.resize((text.size() + 7) / 8 * 8, 0);

        Cipher.InputType = TSourceType::SourceString;
        Cipher.InputString = text;
        const Bytes fromString = Cipher.EncipherInput();
        EXPECT_EQ(fromString.size(), expected.size());

        Cipher.InputType = TSourceType::SourceByteArray;
        Cipher.InputBytes = Bytes(text.begin(), text.end());
        EXPECT_EQ(Cipher.EncipherInput(), fromString);

        Cipher.InputType = TSourceType::SourceFile;
        Cipher.InputFilePath = plainFile;
        Cipher.OutputFilePath = cipherFile;
        Cipher.EncipherInputToFile();
        std::ifstream written(cipherFile, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(written), {}), fromString);

        // InputType is still SourceFile, so DecipherInput reads the enciphered file and must
        // return the padded plaintext.
        Cipher.InputFilePath = cipherFile;
        EXPECT_EQ(Cipher.DecipherInput(), expected);
    }
    std::filesystem::remove(plainFile);
    std::filesystem::remove(cipherFile);
}

// Empty input gives no padding block in any mode.
TEST_F(BlowfishModes, EmptyInputGivesEmptyOutput) {
    Cipher.InputType = TSourceType::SourceString;
    for (const TCipherMode mode : {TCipherMode::ECBMode, TCipherMode::CBCMode, TCipherMode::CFBMode}) {
        Cipher.CipherMode = mode;
        EXPECT_TRUE(Cipher.EncipherInput().empty());
    }
}

// A missing input file throws instead of giving empty output.
TEST(BlowfishInput, MissingInputFileIsReported) {
    TBlowFish cipher;
    cipher.InputType = TSourceType::SourceFile;
    cipher.InputFilePath = "/nonexistent/input";
    EXPECT_THROW(cipher.EncipherInput(), std::runtime_error);
}

TEST(BlowfishLifetime, DestructionOverwritesTheKey) {
    // The key is short enough to be held inside the object itself, so its bytes can be looked
    // for in the object's storage after the destructor has run.
    const std::string key = "Sh0rtKey";
    // Placement new into local storage lets the bytes be searched after the destructor runs
    // without the memory being freed.
    alignas(TBlowFish) unsigned char storage[sizeof(TBlowFish)];
    auto holdsKey = [&] {
        return std::search(std::begin(storage), std::end(storage), key.begin(), key.end()) != std::end(storage);
    };
    auto* cipher = new (storage) TBlowFish();
    cipher->SetKey(key);
    ASSERT_TRUE(holdsKey());
    cipher->~TBlowFish();
    EXPECT_FALSE(holdsKey());
}

}  // namespace
