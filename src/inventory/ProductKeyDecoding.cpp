#include "inventory/ProductKeyDecoding.h"

#include <cstring>

#include "foundation/SecureZero.h"
#include "platform/CWMI.h"

namespace {

constexpr char16_t kAlphabet[] = u"BCDFGHJKMPQRTVWXY2346789";
constexpr std::size_t kKeyDigits = 25;
constexpr std::uint8_t kWin8FlagBit = 0x08;

// The 25 digits, most significant first, each as its alphabet character. `block` is worked on in
// place. Returns the most significant digit (the last one the divisions produce).
unsigned ExtractDigits(KeyBlock& block, char16_t (&characters)[kKeyDigits])
{
    unsigned digit = 0;
    for (std::size_t produced = 0; produced < kKeyDigits; ++produced) {
        unsigned carry = 0;
        for (std::size_t i = kKeyBlockSize; i-- > 0;) {
            carry = carry * 256 + block[i];
            block[i] = static_cast<std::uint8_t>(carry / 24);
            carry %= 24;
        }
        digit = carry;
        characters[kKeyDigits - 1 - produced] = kAlphabet[digit];
    }
    return digit;
}

// Five groups of five joined by "-".
CWString Group(const char16_t (&characters)[kKeyDigits])
{
    char16_t text[kKeyDigits + 4];
    std::size_t out = 0;
    for (std::size_t i = 0; i < kKeyDigits; ++i) {
        if (i > 0 && i % 5 == 0)
            text[out++] = u'-';
        text[out++] = characters[i];
    }
    CWString key(text, out);
    SecureZero(text, sizeof(text));
    return key;
}

// The first character dropped and "N" placed after the first m of the remaining ones.
void InsertN(char16_t (&characters)[kKeyDigits], unsigned m)
{
    for (unsigned i = 0; i < m; ++i)
        characters[i] = characters[i + 1];
    characters[m] = u'N';
}

CWString Decode(const KeyBlock& source, bool clearFlag, bool insertN)
{
    KeyBlock block = source;
    if (clearFlag)
        block[14] &= static_cast<std::uint8_t>(~kWin8FlagBit);
    char16_t characters[kKeyDigits];
    unsigned m = ExtractDigits(block, characters);
    if (insertN)
        InsertN(characters, m);
    CWString key = Group(characters);
    SecureZero(block.data(), block.size());
    SecureZero(characters, sizeof(characters));
    return key;
}

}  // namespace

const char16_t kEmptyProductKey[] = u"BBBBB-BBBBB-BBBBB-BBBBB-BBBBB";
const char16_t kEmptyProductKeyWin8[] = u"NBBBB-BBBBB-BBBBB-BBBBB-BBBBB";
const char16_t kPartialProductKeyPrefix[] = u"XXXXX-XXXXX-XXXXX-XXXXX-";

bool ExtractKeyBlock(const std::uint8_t* data, std::size_t size, std::size_t offset, KeyBlock& block)
{
    block.fill(0);
    if (data == nullptr || offset > size || size - offset < kKeyBlockSize)
        return false;
    std::memcpy(block.data(), data + offset, kKeyBlockSize);
    return true;
}

CWString DecodeKeyBase24(const KeyBlock& block)
{
    return Decode(block, false, false);
}

CWString DecodeKeyWin8(const KeyBlock& block)
{
    return Decode(block, true, true);
}

CWString DecodeOfficeKey(const KeyBlock& block)
{
    // The flag is the bit itself. A key of the older form never sets it: 24^25 is below 7 * 2^112,
    // so byte 14 of such a block is at most 6.
    bool flag = (block[14] & kWin8FlagBit) != 0;
    return Decode(block, true, flag);
}

bool IsNoProductKey(const CWString& key, const CWString& genericKey)
{
    if (key.EqualsAtNoCase(kEmptyProductKey, 0, -1) || key.EqualsAtNoCase(kEmptyProductKeyWin8, 0, -1))
        return true;
    return !genericKey.IsEmpty() && key.EqualsAtNoCase(genericKey, 0, -1);
}

CWString MaskedProductKey(const CWString& partialKey)
{
    CWString key(kPartialProductKeyPrefix);
    key.Append(partialKey);
    return key;
}

CWString ConfirmWithPartialKey(const CWString& key, const CWString& partialKey)
{
    constexpr std::size_t kLastGroup = 24;
    const std::u16string& text = key.GetWideString();
    const std::u16string lastGroup = text.size() > kLastGroup ? text.substr(kLastGroup) : std::u16string();
    if (lastGroup == partialKey.GetWideString())
        return key;
    return MaskedProductKey(partialKey);
}

CWString ConfirmWithLicensingRecords(const CWString& key, const std::vector<LicensingRecord>& records)
{
    if (records.empty())
        return key;
    for (const LicensingRecord& record : records) {
        if (ConfirmWithPartialKey(key, record.partialKey) == key)
            return key;
    }
    const CWString licensed = LicensedPartialKey(records);
    return MaskedProductKey(licensed.IsEmpty() ? records.front().partialKey : licensed);
}

CWString LicensedPartialKey(const std::vector<LicensingRecord>& records)
{
    for (const LicensingRecord& record : records) {
        if (record.licensed)
            return record.partialKey;
    }
    return CWString();
}

bool PartialKeyCallback(const CWString& name, const CWString& value, void* context)
{
    auto* buffer = static_cast<PartialKeyBuffer*>(context);
    if (!buffer || name.GetWideString() != u"PartialProductKey")
        return true;
    value.CopyToNarrowBuffer(buffer->text, sizeof(buffer->text));
    buffer->found = true;
    return true;
}

bool LicensingRecordCallback(const CWString& name, const CWString& value, void* context)
{
    auto* buffer = static_cast<LicensingRecordBuffer*>(context);
    if (!buffer)
        return true;
    if (name.GetWideString() == u"LicenseStatus")
        buffer->licensed = value.GetWideString() == u"1";
    return PartialKeyCallback(name, value, &buffer->key);
}

bool ReadPartialKeyAndCloseQuery(CWMI& wmi, CWString& partialKey)
{
    PartialKeyBuffer buffer;
    wmi.EnumerateProperties(&PartialKeyCallback, &buffer);
    wmi.CloseQuery();
    if (!buffer.found)
        return false;
    partialKey = CWString(buffer.text);
    return true;
}
