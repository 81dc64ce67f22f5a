#include <gtest/gtest.h>

#include <string>

#include "package/Sha256.h"

namespace {

struct DigestCase {
    std::string message;
    const char* digest;
};

// The examples published with FIPS 180-4 (one block, two blocks, a million 'a') and the empty
// message; the 55/56/64-byte lengths are where the padding spills into another block.
TEST(Sha256, DigestsThePublishedExamples)
{
    const DigestCase cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(package::Sha256::HexDigest(c.message.data(), c.message.size()), c.digest)
            << c.message.size() << " bytes";
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (size_t cut : {size_t(1), size_t(7), size_t(55)}) {
        package::Sha256 sha;
        sha.Update(message.data(), cut);
        sha.Update(message.data() + cut, message.size() - cut);
        const std::array<uint8_t, 32> digest = sha.Final();
        EXPECT_EQ(digest[0], 0x24) << cut;
        EXPECT_EQ(digest[31], 0xc1) << cut;
    }
}

}  // namespace
