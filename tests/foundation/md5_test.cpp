#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/MD5.h"

namespace {

struct TextCase {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const TextCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, DigestsTheRfcSuite)
{
    for (const auto& c : kRfcSuite)
        EXPECT_EQ(MD5::HexDigest(c.text, std::strlen(c.text)), c.digest) << '"' << c.text << '"';
}

std::vector<unsigned char> Pattern(std::size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + 3) & 255);
    return bytes;
}

struct LengthCase {
    std::size_t length;
    const char* digest;
};

// Lengths around the padding boundaries (one or two final blocks); digests from an independent
// implementation.
const LengthCase kBoundaries[] = {
    {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
    {57, "1c805dd236c35cab25fcb1bc73802c51"},  {63, "a62f6d59e837867693f042f5b8f5a236"},
    {64, "7160b8fb5e9e4023d549c3971fbaeead"},  {65, "70bd662e7aefbda85a0f7244167b7897"},
    {119, "e84905d4214f4d1ca56c2cdcc152b143"}, {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
    {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
};

TEST(MD5, DigestTextHashesTheBytesBeforeTheTerminator)
{
    MD5 md5;
    for (const auto& c : kRfcSuite)
        EXPECT_EQ(md5.DigestText(c.text).ToNarrowString(), c.digest) << '"' << c.text << '"';
    EXPECT_EQ(md5.DigestText("abc\0def").ToNarrowString(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.DigestText(nullptr).ToNarrowString(), "d41d8cd98f00b204e9800998ecf8427e");
    // Bytes of 128 and above are hashed as they are, not converted.
    EXPECT_EQ(md5.DigestText("\xe9").ToNarrowString(), "3406877694691ddd1dfb0aca54681407");
}

TEST(MD5, PadsAtBlockBoundaries)
{
    for (const auto& c : kBoundaries) {
        const auto bytes = Pattern(c.length);
        EXPECT_EQ(MD5::HexDigest(bytes.data(), bytes.size()), c.digest) << c.length << " bytes";
    }
}

TEST(MD5, SplitUpdatesGiveTheWholeDigest)
{
    const auto bytes = Pattern(200);
    const std::string whole = MD5::HexDigest(bytes.data(), bytes.size());
    MD5 md5;
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        md5.Update(bytes.data(), split);
        md5.Update(bytes.data() + split, bytes.size() - split);
        EXPECT_EQ(MD5::ToHex(md5.Final()), whole) << "split at " << split;
    }
}

TEST(MD5, HashesAMillionBytesFedInOddChunks)
{
    const std::string chunk(997, 'a');
    MD5 md5;
    std::size_t left = 1000000;
    while (left > 0) {
        const std::size_t n = left < chunk.size() ? left : chunk.size();
        md5.Update(chunk.data(), n);
        left -= n;
    }
    EXPECT_EQ(MD5::ToHex(md5.Final()), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
