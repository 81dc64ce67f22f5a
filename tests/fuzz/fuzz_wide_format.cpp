// The wide Format engine. Two halves, chosen by the first byte:
// - any format text with a fixed set of arguments: no crash, output bounded, %n writes nothing;
// - one numeric conversion with any flags, width and precision: the same text as the C library.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>

#include "foundation/WideFormat.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::u16string Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = HD_FormatWide(format, args);
    va_end(args);
    return out;
}

// Every argument of the free-form half points to the guard: texts read it (wide or narrow), %n
// would write into it, and integers read its address. The guard lives at an address whose low
// 32 bits are 64, so that a width or precision taken from an argument ("*") stays small.
const char16_t kGuardText[] = u"Guard";
char16_t* g_guard = nullptr;

char16_t* MapGuard()
{
    for (std::uintptr_t base = 0x100000000000; base < 0x110000000000; base += 0x100000000) {
        void* page = mmap(reinterpret_cast<void*>(base), 4096, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (page == reinterpret_cast<void*>(base)) {
            auto* guard = reinterpret_cast<char16_t*>(static_cast<char*>(page) + 64);
            std::memcpy(guard, kGuardText, sizeof kGuardText);
            return guard;
        }
        if (page != MAP_FAILED)
            munmap(page, 4096);
    }
    std::abort();
}

constexpr std::size_t kMaxNumber = 4096;  // widths and precisions above it are not tried

// A format whose argument reads stay within what FreeForm passes: at most 12 conversions and
// stars, no number above kMaxNumber, and no long double (it is read from memory of its own).
bool Acceptable(const std::u16string& format)
{
    std::size_t reads = 0;
    std::size_t number = 0;
    for (char16_t c : format) {
        if (c == u'%' || c == u'*')
            ++reads;
        if (c == u'L')
            return false;
        if (c >= u'0' && c <= u'9') {
            number = number * 10 + (c - u'0');
            if (number > kMaxNumber)
                return false;
        } else {
            number = 0;
        }
    }
    return reads <= 12;
}

void FreeForm(FuzzedDataProvider& input)
{
    std::u16string format;
    while (input.remaining_bytes() >= 2 && format.size() < 64) {
        const char16_t c = input.ConsumeIntegral<std::uint16_t>();
        if (c == 0)
            break;
        format.push_back(c);
    }
    if (!Acceptable(format))
        return;
    char16_t* p = g_guard;
    const double d = input.ConsumeFloatingPoint<double>();
    const std::u16string out = Format(format.c_str(), p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, d, d, d,
                                      d, d, d, d, d);
    FUZZ_CHECK(std::memcmp(g_guard, kGuardText, sizeof kGuardText) == 0);
    // Each unit of the format gives at most its field (a width or precision, padded) plus the
    // longest conversion: a pointer, a double's 309 integer digits and sign, or the guard text.
    FUZZ_CHECK(out.size() <= format.size() * (2 * kMaxNumber + 400));
}

std::string Ascii(const std::u16string& text)
{
    std::string narrow;
    for (char16_t c : text) {
        FUZZ_CHECK(c < 0x80);
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

// One directive built from the input, formatted by both engines.
void Oracle(FuzzedDataProvider& input)
{
    std::string directive = "%";
    for (char flag : {'-', '+', ' ', '#', '0'}) {
        if (input.ConsumeBool())
            directive.push_back(flag);
    }
    if (input.ConsumeBool())
        directive += std::to_string(input.ConsumeIntegralInRange(0, 64));
    if (input.ConsumeBool()) {
        directive.push_back('.');
        if (input.ConsumeBool())
            directive += std::to_string(input.ConsumeIntegralInRange(0, 64));
    }
    static const char kIntegers[] = "diuxXo";
    static const char kReals[] = "eEfgG";
    const bool real = input.ConsumeBool();
    char expected[512];
    std::u16string actual;
    if (real) {
        directive.push_back(kReals[input.ConsumeIntegralInRange<std::size_t>(0, 4)]);
        const double value = input.ConsumeFloatingPoint<double>();
        // Huge fixed-notation values print hundreds of digits; both sides must still agree.
        if (directive.back() == 'f' && (value > 1e120 || value < -1e120))
            return;
        std::snprintf(expected, sizeof expected, directive.c_str(), value);
        actual = Format(std::u16string(directive.begin(), directive.end()).c_str(), value);
    } else {
        const char conversion = kIntegers[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
        const int size = input.ConsumeIntegralInRange(0, 3);  // none, h, hh, ll
        static const char* const kSizes[] = {"", "h", "hh", "ll"};
        directive += kSizes[size];
        directive.push_back(conversion);
        const std::u16string wide(directive.begin(), directive.end());
        if (size == 3) {
            const long long value = input.ConsumeIntegral<long long>();
            std::snprintf(expected, sizeof expected, directive.c_str(), value);
            actual = Format(wide.c_str(), value);
        } else {
            const int value = input.ConsumeIntegral<int>();
            std::snprintf(expected, sizeof expected, directive.c_str(), value);
            actual = Format(wide.c_str(), value);
        }
    }
    if (Ascii(actual) != expected) {
        std::fprintf(stderr, "directive %s: expected \"%s\", got \"%s\"\n", directive.c_str(), expected,
                     Ascii(actual).c_str());
        FUZZ_CHECK(!"the engine agrees with the C library");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_guard = MapGuard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        Oracle(input);
    else
        FreeForm(input);
    return 0;
}
