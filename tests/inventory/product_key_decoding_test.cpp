#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/ProductKeyDecoding.h"
#include "support/HexFixture.h"

namespace {

// Keys are compared without printing them: a failure names the case and the first position that
// differs, not the texts.
testing::AssertionResult SameKey(const CWString& actual, const char* expected)
{
    const CWString wanted(expected);
    if (actual == wanted)
        return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < actual.GetLength() && i < wanted.GetLength() && actual.GetAt(i) == wanted.GetAt(i))
        ++i;
    return testing::AssertionFailure() << "keys differ from character " << i << " (length "
                                       << actual.GetLength() << ", expected " << wanted.GetLength() << ")";
}

KeyBlock BlockOf(const std::string& fixture, std::size_t offset)
{
    const std::vector<std::uint8_t> value = LoadHexFixture("product_keys/" + fixture);
    KeyBlock block{};
    EXPECT_TRUE(ExtractKeyBlock(value.data(), value.size(), offset, block)) << fixture;
    return block;
}

enum class Decoding { kBase24, kWin8, kOffice };

CWString DecodeWith(Decoding decoding, const KeyBlock& block)
{
    switch (decoding) {
    case Decoding::kBase24:
        return DecodeKeyBase24(block);
    case Decoding::kWin8:
        return DecodeKeyWin8(block);
    default:
        return DecodeOfficeKey(block);
    }
}

}  // namespace

// Real digital-product-id values (see the comments in the fixture files) with the published keys
// they hold.
TEST(ProductKeyDecoding, RealValuesGiveTheirKeys)
{
    struct Case {
        const char* fixture;
        std::size_t offset;
        Decoding decoding;
        const char* key;
    };
    const Case cases[] = {
        {"win10_pro_generic.dpid", 52, Decoding::kWin8, "VK7JG-NPHTM-C97JM-9MPGT-3V66T"},
        {"win8_pro_oem.dpid", 52, Decoding::kWin8, "NK2HF-3VG6G-X3YMF-JFT99-HCBRC"},
        {"win10_enterprise_gvlk.dpid", 52, Decoding::kWin8, "NPPR9-FWDCX-D2C8J-H872K-2YT43"},
        {"win10_enterprise_gvlk.dpid4", 808, Decoding::kWin8, "NPPR9-FWDCX-D2C8J-H872K-2YT43"},
        {"win7_pro_gvlk.dpid", 52, Decoding::kBase24, "FJ82H-XT6CR-J8D7P-XQJJ2-GPDD4"},
        // The Office decoding: with the flag bit (keys of the newer form) and without it.
        {"win10_pro_generic.dpid", 52, Decoding::kOffice, "VK7JG-NPHTM-C97JM-9MPGT-3V66T"},
        {"win10_enterprise_gvlk.dpid4", 808, Decoding::kOffice, "NPPR9-FWDCX-D2C8J-H872K-2YT43"},
        {"win7_pro_gvlk.dpid", 52, Decoding::kOffice, "FJ82H-XT6CR-J8D7P-XQJJ2-GPDD4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " at " + std::to_string(c.offset));
        EXPECT_TRUE(SameKey(DecodeWith(c.decoding, BlockOf(c.fixture, c.offset)), c.key));
    }
}

TEST(ProductKeyDecoding, AllZeroBlock)
{
    const KeyBlock zero{};
    EXPECT_TRUE(SameKey(DecodeKeyBase24(zero), "BBBBB-BBBBB-BBBBB-BBBBB-BBBBB"));
    EXPECT_TRUE(SameKey(DecodeKeyWin8(zero), "NBBBB-BBBBB-BBBBB-BBBBB-BBBBB"));
    EXPECT_TRUE(SameKey(DecodeOfficeKey(zero), "BBBBB-BBBBB-BBBBB-BBBBB-BBBBB"));
}

// The Office flag is the 0x08 bit of byte 14: a block of the older form (byte 14 at most 6)
// decodes as the older key whatever byte 14 holds, one with the bit as the newer key.
TEST(ProductKeyDecoding, OfficeFlagIsTheBitOfByte14)
{
    for (std::uint8_t top = 0; top <= 6; ++top) {
        KeyBlock block = BlockOf("win7_pro_gvlk.dpid", 52);
        block[14] = top;
        SCOPED_TRACE("byte 14 = " + std::to_string(top));
        EXPECT_TRUE(DecodeOfficeKey(block) == DecodeKeyBase24(block));
        block[14] |= 0x08;
        EXPECT_TRUE(DecodeOfficeKey(block) == DecodeKeyWin8(block));
    }
}

// A value too short for its block holds no key and is never read past its end (the values here
// are exactly as long as stated, so a sanitizer build catches any overread).
TEST(ProductKeyDecoding, ShortValuesHaveNoBlock)
{
    struct Case {
        std::size_t size;
        std::size_t offset;
        bool hasBlock;
    };
    const Case cases[] = {
        {0, 52, false},   {51, 52, false},  {52, 52, false},   {60, 52, false},   {66, 52, false},
        {67, 52, true},   {164, 52, true},  {808, 808, false}, {815, 808, false}, {822, 808, false},
        {823, 808, true}, {1272, 808, true}, {164, 808, false},
    };
    const std::vector<std::uint8_t> full = LoadHexFixture("product_keys/win10_enterprise_gvlk.dpid4");
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", offset " + std::to_string(c.offset));
        std::vector<std::uint8_t> value(full.begin(), full.begin() + static_cast<long>(c.size));
        KeyBlock block;
        block.fill(0xAA);
        EXPECT_EQ(ExtractKeyBlock(value.data(), value.size(), c.offset, block), c.hasBlock);
        if (c.hasBlock)
            EXPECT_TRUE(std::equal(block.begin(), block.end(), full.begin() + static_cast<long>(c.offset)));
        else
            EXPECT_EQ(block, KeyBlock{});
    }
    KeyBlock block;
    EXPECT_FALSE(ExtractKeyBlock(nullptr, 100, 52, block));
}

TEST(ProductKeyDecoding, NoKeyValues)
{
    struct Case {
        const char* key;
        const char* generic;
        bool noKey;
    };
    const Case cases[] = {
        {"BBBBB-BBBBB-BBBBB-BBBBB-BBBBB", "", true},
        {"bbbbb-BBBBB-bbbbb-BBBBB-bbbbb", "", true},
        // What an all-zero block gives with the "N" insertion.
        {"NBBBB-BBBBB-BBBBB-BBBBB-BBBBB", "", true},
        {"nbbbb-bbbbb-BBBBB-BBBBB-BBBBB", "", true},
        {"NBBBB-BBBBB-BBBBB-BBBBB-BBBBC", "", false},
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "", false},
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "VK7JG-NPHTM-C97JM-9MPGT-3V66T", true},
        {"vk7jg-nphtm-c97jm-9mpgt-3v66t", "VK7JG-NPHTM-C97JM-9MPGT-3V66T", true},
        {"NPPR9-FWDCX-D2C8J-H872K-2YT43", "VK7JG-NPHTM-C97JM-9MPGT-3V66T", false},
        {"BBBBB-BBBBB-BBBBB-BBBBB-BBBBB", "VK7JG-NPHTM-C97JM-9MPGT-3V66T", true},
        // A configured key is compared whole, not as a prefix.
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "VK7JG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.generic);
        EXPECT_EQ(IsNoProductKey(CWString(c.key), CWString(c.generic)), c.noKey);
    }
}

TEST(ProductKeyDecoding, PartialKeyConfirmsOrOverrulesTheRegistryKey)
{
    struct Case {
        const char* key;
        const char* partial;
        const char* result;
    };
    const Case cases[] = {
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "3V66T", "VK7JG-NPHTM-C97JM-9MPGT-3V66T"},
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "2YT43", "XXXXX-XXXXX-XXXXX-XXXXX-2YT43"},
        // Compared exactly: letter case and length count.
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "3v66t", "XXXXX-XXXXX-XXXXX-XXXXX-3v66t"},
        {"VK7JG-NPHTM-C97JM-9MPGT-3V66T", "3V66", "XXXXX-XXXXX-XXXXX-XXXXX-3V66"},
        {"", "3V66T", "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.partial);
        EXPECT_TRUE(SameKey(ConfirmWithPartialKey(CWString(c.key), CWString(c.partial)), c.result));
    }
}

TEST(ProductKeyDecoding, PartialKeyCallbackTakesOnlyItsProperty)
{
    struct Case {
        const char* name;
        const char* value;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {"PartialProductKey", "3V66T", true, "3V66T"},
        {"PartialProductKey", "3V66TQQ", true, "3V66T"},  // at most five characters
        {"PartialProductKey", "", true, ""},
        {"partialproductkey", "3V66T", false, ""},  // the name's letter case counts
        {"Name", "Windows(R), Professional edition", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartialKeyBuffer buffer;
        EXPECT_TRUE(PartialKeyCallback(CWString(c.name), CWString(c.value), &buffer));
        EXPECT_EQ(buffer.found, c.found);
        EXPECT_STREQ(buffer.text, c.text);
    }
    EXPECT_TRUE(PartialKeyCallback(CWString("PartialProductKey"), CWString("3V66T"), nullptr));
}
