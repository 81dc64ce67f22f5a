// Product-key decoding on values of any length and content, at any offset: a key is 29
// characters in five groups or no key at all, and nothing is read past the value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "inventory/ProductKeyDecoding.h"

namespace {

const std::u16string kAlphabet = u"BCDFGHJKMPQRTVWXY2346789";

void CheckKey(const CWString& key, bool mayHoldN)
{
    const std::u16string& text = key.GetWideString();
    if (text.empty())
        return;
    FUZZ_CHECK(text.size() == 29);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 6 == 5)
            FUZZ_CHECK(text[i] == u'-');
        else
            FUZZ_CHECK(kAlphabet.find(text[i]) != std::u16string::npos || (mayHoldN && text[i] == u'N'));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t offset = input.ConsumeIntegralInRange<std::size_t>(0, 1024);
    const std::u16string partial = [&] {
        const std::string bytes = input.ConsumeRandomLengthString(8);
        return std::u16string(bytes.begin(), bytes.end());
    }();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    // A copy of exactly the value's size, so that the address sanitizer sees any read past it.
    std::unique_ptr<std::uint8_t[]> value(new std::uint8_t[rest.size()]);
    std::memcpy(value.get(), rest.data(), rest.size());

    for (std::size_t at : {offset, kDigitalProductIdBlockOffset, kDigitalProductId4BlockOffset}) {
        KeyBlock block;
        if (!ExtractKeyBlock(value.get(), rest.size(), at, block)) {
            FUZZ_CHECK(block == KeyBlock{});
            continue;
        }
        FUZZ_CHECK(std::memcmp(block.data(), value.get() + at, kKeyBlockSize) == 0);
        CheckKey(DecodeKeyBase24(block), false);
        CheckKey(DecodeKeyWin8(block), true);
        const CWString office = DecodeOfficeKey(block);
        CheckKey(office, true);
        (void)IsNoProductKey(office, CWString(partial));
        (void)ConfirmWithPartialKey(office, CWString(partial));
    }
    (void)MaskedProductKey(CWString(partial));
    return 0;
}
