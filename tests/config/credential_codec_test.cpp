// The stored forms of a password: letters, AES-192-CBC framing, and the old scramble.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "config/CCredentialCodec.h"

namespace {

// A key used only by these tests.
const std::array<std::uint8_t, 24> kKey = [] {
    const char text[] = "TestKey-0123456789abcdef";
    std::array<std::uint8_t, 24> key{};
    std::copy(text, text + 24, key.begin());
    return key;
}();

struct LettersCase {
    std::vector<std::uint8_t> bytes;
    std::string letters;
};

TEST(CredentialLetters, EncodesHighNibbleFirst)
{
    const LettersCase cases[] = {
        {{}, ""},
        {{0x00}, "aa"},
        {{0xFF}, "pp"},
        {{0x1F, 0xA0}, "bpka"},
        {{0x7E, 0x81}, "hoib"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCredentialCodec::EncodeLetters(c.bytes), c.letters);
        EXPECT_EQ(CCredentialCodec::DecodeLetters(c.letters), c.bytes) << c.letters;
    }
}

TEST(CredentialLetters, DecodingDropsAnOddLetterAndTakesAnyCharacter)
{
    const LettersCase cases[] = {
        {{0x1F}, "bpk"},       // the odd last letter carries nothing
        {{}, "p"},
        {{0x00}, "qq"},        // 'q' - 1 = 0x70: low four bits 0
        {{0x0F}, "AP"},        // upper case: 0x40 and 0x4F
        {{0xF0}, "\x10\x11"},  // 0x0F and 0x10
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCredentialCodec::DecodeLetters(c.letters), c.bytes) << c.letters;
}

struct KnownAnswer {
    const char* plain;
    const char* letters;
};

// Computed with OpenSSL's aes-192-cbc, zero IV, the text zero-padded to whole blocks.
const KnownAnswer kKnownAnswers[] = {
    {"", ""},
    {"Pa55word!", "kkfehobnbdeipcegfbmpeoladhdpdngo"},
    {"exactly16chars!!", "hgnbblcobjikpgkbpgfebpbgbhedhfif"},
    {"seventeen chars!!",
     "kcedijdblenhepmdmenkiohogppdclnipnnioffnombghmahidaigikgaegpkgcj"},
};

TEST(CredentialCipherForm, MatchesKnownAnswers)
{
    for (const auto& c : kKnownAnswers) {
        EXPECT_EQ(CCredentialCodec::EncryptToLetters(c.plain, kKey), c.letters) << c.plain;
        EXPECT_EQ(CCredentialCodec::DecryptFromLetters(c.letters, kKey), c.plain) << c.letters;
    }
}

TEST(CredentialCipherForm, LengthIsTwoLettersPerPaddedByte)
{
    const struct {
        std::size_t plain;
        std::size_t letters;
    } cases[] = {{0, 0}, {1, 32}, {15, 32}, {16, 32}, {17, 64}, {32, 64}, {33, 96}, {255, 512}};
    for (const auto& c : cases)
        EXPECT_EQ(CCredentialCodec::EncryptToLetters(std::string(c.plain, 'x'), kKey).size(),
                  c.letters)
            << c.plain;
}

TEST(CredentialCipherForm, RoundTripsEveryLengthUpTo255WithLettersAToPOnly)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> nonZeroByte(1, 255);
    for (std::size_t length = 0; length <= 255; ++length) {
        std::string plain(length, '\0');
        for (char& ch : plain)
            ch = static_cast<char>(nonZeroByte(random));
        const std::string letters = CCredentialCodec::EncryptToLetters(plain, kKey);
        ASSERT_TRUE(std::all_of(letters.begin(), letters.end(),
                                [](char ch) { return ch >= 'a' && ch <= 'p'; }))
            << "length " << length;
        ASSERT_EQ(CCredentialCodec::DecryptFromLetters(letters, kKey), plain)
            << "length " << length;
    }
}

TEST(CredentialCipherForm, TextEndsAtItsFirstNul)
{
    using namespace std::string_literals;
    EXPECT_EQ(CCredentialCodec::EncryptToLetters("Pa55word!\0tail"s, kKey),
              kKnownAnswers[1].letters);
}

TEST(CredentialCipherForm, DecryptionUsesWholeBlocksOnly)
{
    const std::string one = kKnownAnswers[2].letters;  // 32 letters, one block
    const struct {
        std::string letters;
        std::string plain;
    } cases[] = {
        {one + "abc", "exactly16chars!!"},              // partial second block ignored
        {one + std::string(31, 'a'), "exactly16chars!!"},
        {one.substr(0, 31), ""},                        // less than one block
        {one + "q", "exactly16chars!!"},                // odd letter ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCredentialCodec::DecryptFromLetters(c.letters, kKey), c.plain) << c.letters;
}

TEST(CredentialCipherForm, WrongKeyOrGarbageGivesBytesNotACrash)
{
    auto other = kKey;
    other[0] ^= 1;
    EXPECT_NE(CCredentialCodec::DecryptFromLetters(kKnownAnswers[1].letters, other), "Pa55word!");
    const std::string garbage = CCredentialCodec::DecryptFromLetters(std::string(64, 'Z'), kKey);
    EXPECT_LE(garbage.size(), 32u);
}

// A key check before migrating: what a value decrypts to tells the key that wrote it from
// another one.
TEST(CredentialCipherForm, DecryptsToPaddedTextOnlyUnderTheKeyThatWroteIt)
{
    for (const auto& c : kKnownAnswers) {
        if (*c.plain) {
            EXPECT_TRUE(CCredentialCodec::DecryptsToPaddedText(c.letters, kKey)) << c.plain;
        }
    }
    const std::string longest(255, '~');
    EXPECT_TRUE(CCredentialCodec::DecryptsToPaddedText(CCredentialCodec::EncryptToLetters(longest, kKey), kKey));

    const std::string one = kKnownAnswers[1].letters;
    for (const std::string& notCurrentForm :
         {std::string(), one.substr(0, 31), one + "abc", one.substr(0, 31) + "q", one.substr(0, 31) + "A"})
        EXPECT_FALSE(CCredentialCodec::DecryptsToPaddedText(notCurrentForm, kKey)) << notCurrentForm;

    // A zero fill alone would let most wrong keys through: random blocks rarely hold a zero byte.
    const std::string two = kKnownAnswers[3].letters;
    std::mt19937 random(99);
    std::uniform_int_distribution<int> printable(0x20, 0x7E);
    int passed = 0;
    for (int i = 0; i < 200; ++i) {
        auto other = kKey;
        for (auto& b : other)
            b = static_cast<std::uint8_t>(printable(random));
        passed += CCredentialCodec::DecryptsToPaddedText(one, other) ? 1 : 0;
        passed += CCredentialCodec::DecryptsToPaddedText(two, other) ? 1 : 0;
    }
    EXPECT_LT(passed, 40) << "of 400 values under wrong keys";
}

struct OldFormCase {
    const char* name;
    const char* stored;
    std::size_t destSize;
    std::string plain;
};

// "s" = 115 = 4 * 26 + 11 -> 'E' 'l'; "e" = 101 = 3 * 26 + 23 -> 'D' 'x'; the third letter of each
// group is filler.
const OldFormCase kOldForm[] = {
    {"Word", "ElQDxzDvbEkfDxaEmq", 256, "secret"},
    {"FillerIsAnyCharacter", "El?Dx ", 256, "se"},
    {"MissingThirdCharacter", "ElQDx", 256, "s"},
    {"MissingSecondCharacter", "ElQD", 256, "s"},
    {"Empty", "", 256, ""},
    {"HighestByte", "Jvk", 256, "\xFF"},
    {"TakenModulo256", "Zzz", 256, std::string(1, static_cast<char>((25 * 26 + 25) & 0xFF))},
    {"CutToDestination", "ElQDxzDvbEkf", 3, "se"},
    {"DestinationOfOne", "ElQ", 1, ""},
};

void PrintTo(const OldFormCase& c, std::ostream* os) { *os << c.name; }

class OldCredentialForm : public testing::TestWithParam<OldFormCase> {};

TEST_P(OldCredentialForm, Decodes)
{
    const OldFormCase& c = GetParam();
    std::vector<char> dest(c.destSize + 1, '#');
    const std::size_t count = CCredentialCodec::DecodeOldForm(c.stored, dest.data(), c.destSize);
    EXPECT_EQ(count, c.plain.size());
    EXPECT_EQ(std::string(dest.data()), c.plain);
    EXPECT_EQ(dest[c.destSize], '#') << "wrote past the destination";
}

INSTANTIATE_TEST_SUITE_P(Cases, OldCredentialForm, testing::ValuesIn(kOldForm),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OldCredentialFormLimits, NoDestinationOrNoTextWritesNothingHarmful)
{
    EXPECT_EQ(CCredentialCodec::DecodeOldForm("ElQ", nullptr, 10), 0u);
    char dest[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(CCredentialCodec::DecodeOldForm("ElQ", dest, 0), 0u);
    EXPECT_EQ(dest[0], '#');
    EXPECT_EQ(CCredentialCodec::DecodeOldForm(nullptr, dest, 4), 0u);
    EXPECT_EQ(dest[0], '\0');
}

}  // namespace
