// Cross-checks the cipher against OpenSSL's Blowfish on random keys and data.

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <random>

#include "tests/support/BlowfishTestUtil.h"

namespace {

// Builds OpenSSL's Blowfish key schedule for one key and enciphers a whole input in ECB, CBC or
// 64-bit CFB, giving the output the cipher under test must match.
class Reference {
public:
    explicit Reference(const std::string& key) {
        BF_set_key(&Key, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    }

    // data is whole blocks for ECB and CBC.
    Bytes Encipher(TCipherMode mode, const Bytes& data, Bytes iv) const {
        Bytes out(data.size());
        // Starting at 0 makes CFB begin at the first byte of the IV block. iv is taken by value
        // because OpenSSL updates the IV it is given.
        int feedbackUsed = 0;
        switch (mode) {
            case TCipherMode::ECBMode:
                // Works 8 bytes at a time, so data must be whole blocks, as the comment above
                // requires.
                for (std::size_t i = 0; i < data.size(); i += 8)
                    BF_ecb_encrypt(data.data() + i, out.data() + i, &Key, BF_ENCRYPT);
                break;
            case TCipherMode::CBCMode:
                BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &Key, iv.data(), BF_ENCRYPT);
                break;
            case TCipherMode::CFBMode:
                BF_cfb64_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &Key, iv.data(),
                                 &feedbackUsed, BF_ENCRYPT);
                break;
        }
        return out;
    }

private:
    BF_KEY Key;
};

// The generator has a fixed seed, so every run draws the same keys and data and a failure can be
// reproduced.
class BlowfishAgainstOpenSsl : public testing::Test {
protected:
    // The length is drawn from MinKeyLength to MaxKeyLength inclusive, and every byte from 0 to
    // 255, zero included.
    std::string RandomKey() {
        std::string key(
            std::uniform_int_distribution<std::size_t>(TBlowFish::MinKeyLength, TBlowFish::MaxKeyLength)(Random), '\0');
        for (char& c : key) c = static_cast<char>(Byte(Random));
        return key;
    }
    Bytes RandomBytes(std::size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(Byte(Random));
        return bytes;
    }

    std::mt19937 Random{20240611};
    std::uniform_int_distribution<int> Byte{0, 255};
};

TEST_F(BlowfishAgainstOpenSsl, BuffersMatchInEveryMode) {
    TBlowFish cipher;
    for (int round = 0; round < 40; ++round) {
        for (const TCipherMode mode : {TCipherMode::ECBMode, TCipherMode::CBCMode, TCipherMode::CFBMode}) {
            const std::string key = RandomKey();
            const Bytes iv = RandomBytes(8);
            // Lengths from 1 to InputChunkSize keep the data within one buffer.
            const std::size_t length = std::uniform_int_distribution<std::size_t>(1, TCrypto::InputChunkSize)(Random);
            Bytes data = RandomBytes(length);
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", key length " << key.size()
                                            << ", data length " << length);
            Rekey(cipher, key);
            cipher.CipherMode = mode;
            cipher.ChainRegister = iv;
            const Bytes cipherText = RunBuffer(cipher, data, true);

            // ECB and CBC pad to whole blocks with zeros, so the plaintext is padded the same way,
            // for example 13 bytes to 16. Deciphering must return that padded form.
            if (mode != TCipherMode::CFBMode) data.resize((length + 7) / 8 * 8, 0);
            EXPECT_EQ(cipherText, Reference(key).Encipher(mode, data, iv));

            // Enciphering advanced the chain register, so it is set back to the IV before
            // deciphering.
            cipher.ChainRegister = iv;
            EXPECT_EQ(RunBuffer(cipher, cipherText, false), data);
        }
    }
}

// EncipherInput splits an input of more than three chunks into buffers, with the IV given as text.
// The result must equal one continuous reference pass, so chaining has to carry across each buffer
// boundary.
TEST_F(BlowfishAgainstOpenSsl, WholeInputsLongerThanOneBufferMatch) {
    TBlowFish cipher;
    for (const TCipherMode mode : {TCipherMode::ECBMode, TCipherMode::CBCMode, TCipherMode::CFBMode}) {
        const std::string key = RandomKey();
        Bytes data = RandomBytes(3 * TCrypto::InputChunkSize + 13);
        const Bytes iv = RandomBytes(8);
        Rekey(cipher, key);
        cipher.CipherMode = mode;
        cipher.IVector = AsText(iv);
        cipher.InputType = TSourceType::SourceByteArray;
        cipher.InputBytes = data;
        const Bytes cipherText = cipher.EncipherInput();
        if (mode != TCipherMode::CFBMode) data.resize((data.size() + 7) / 8 * 8, 0);
        EXPECT_EQ(cipherText, Reference(key).Encipher(mode, data, iv)) << static_cast<int>(mode);
    }
}

}  // namespace
