#include "foundation/WideFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/TextPlatform.h"

namespace {

enum class Size { Default, Char, Short, Long32, Long64, SizeT, PtrDiff, IntMax, LongDouble, Wide };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

void AppendAscii(std::u16string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
}

// Writes prefix (sign, radix prefix) and body into the field: spaces on the left or right, or
// zeros between prefix and body when the zero flag applies.
void Emit(std::u16string& out, const Directive& directive, std::u16string_view prefix, std::u16string_view body,
          bool zeroPadAllowed)
{
    const size_t used = prefix.size() + body.size();
    const size_t pad = directive.width > 0 && static_cast<size_t>(directive.width) > used
                           ? static_cast<size_t>(directive.width) - used
                           : 0;
    if (directive.left) {
        out.append(prefix);
        out.append(body);
        out.append(pad, u' ');
    } else if (directive.zero && zeroPadAllowed) {
        out.append(prefix);
        out.append(pad, u'0');
        out.append(body);
    } else {
        out.append(pad, u' ');
        out.append(prefix);
        out.append(body);
    }
}

std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    AppendAscii(wide, text);
    return wide;
}

int64_t SignedArgument(Size size, va_list& args)
{
    switch (size) {
    case Size::Char:
        return static_cast<signed char>(va_arg(args, int));
    case Size::Short:
        return static_cast<short>(va_arg(args, int));
    case Size::Long64:
    case Size::LongDouble:
        return va_arg(args, long long);
    case Size::SizeT:
    case Size::PtrDiff:
        return va_arg(args, ptrdiff_t);
    case Size::IntMax:
        return va_arg(args, intmax_t);
    default:  // int, and "l", which is 32 bits as on Windows
        return static_cast<int32_t>(va_arg(args, int));
    }
}

uint64_t UnsignedArgument(Size size, va_list& args)
{
    switch (size) {
    case Size::Char:
        return static_cast<unsigned char>(va_arg(args, unsigned));
    case Size::Short:
        return static_cast<unsigned short>(va_arg(args, unsigned));
    case Size::Long64:
    case Size::LongDouble:
        return va_arg(args, unsigned long long);
    case Size::SizeT:
    case Size::PtrDiff:
        return va_arg(args, size_t);
    case Size::IntMax:
        return va_arg(args, uintmax_t);
    default:
        return static_cast<uint32_t>(va_arg(args, unsigned));
    }
}

void FormatInteger(std::u16string& out, const Directive& directive, char conversion, va_list& args)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (conversion == 'd' || conversion == 'i') {
        const int64_t value = SignedArgument(directive.size, args);
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        magnitude = UnsignedArgument(directive.size, args);
    }
    const int base = (conversion == 'o') ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude, base);
    std::string digits(buffer, result.ptr);
    if (conversion == 'X') {
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    }
    if (directive.precision >= 0) {
        if (magnitude == 0 && directive.precision == 0)
            digits.clear();
        if (digits.size() < static_cast<size_t>(directive.precision))
            digits.insert(0, static_cast<size_t>(directive.precision) - digits.size(), '0');
    }
    std::string prefix;
    if (conversion == 'd' || conversion == 'i') {
        if (negative)
            prefix = "-";
        else if (directive.plus)
            prefix = "+";
        else if (directive.space)
            prefix = " ";
    } else if (directive.alt) {
        if (conversion == 'o' && (digits.empty() || digits[0] != '0'))
            digits.insert(digits.begin(), '0');
        else if (conversion == 'x' && magnitude != 0)
            prefix = "0x";
        else if (conversion == 'X' && magnitude != 0)
            prefix = "0X";
    }
    Emit(out, directive, Widen(prefix), Widen(digits), directive.precision < 0);
}

std::string ToChars(double value, std::chars_format format, int precision)
{
    std::string buffer(static_cast<size_t>(precision > 0 ? precision : 0) + 400, '\0');
    for (;;) {
        auto result = precision < 0
                          ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format)
                          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format,
                                          precision);
        if (result.ec == std::errc()) {
            buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Removes trailing zeros of the fraction, and the point when nothing follows it.
void StripFractionZeros(std::string& text)
{
    const size_t exponent = text.find_first_of("eE");
    std::string mantissa = text.substr(0, exponent);
    const std::string tail = exponent == std::string::npos ? std::string() : text.substr(exponent);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    text = mantissa + tail;
}

void EnsurePoint(std::string& text)
{
    if (text.find('.') != std::string::npos)
        return;
    const size_t exponent = text.find_first_of("eEpP");
    text.insert(exponent == std::string::npos ? text.size() : exponent, ".");
}

void FormatFloat(std::u16string& out, const Directive& directive, char conversion, va_list& args)
{
    const double value = directive.size == Size::LongDouble ? static_cast<double>(va_arg(args, long double))
                                                       : va_arg(args, double);
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G' || conversion == 'A';
    const char lower = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    std::string prefix;
    if (std::signbit(value))
        prefix = "-";
    else if (directive.plus)
        prefix = "+";
    else if (directive.space)
        prefix = " ";

    std::string body;
    bool finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : "inf";
    } else {
        const double magnitude = std::fabs(value);
        const int precision = directive.precision < 0 ? 6 : directive.precision;
        switch (lower) {
        case 'f':
            body = ToChars(magnitude, std::chars_format::fixed, precision);
            if (directive.alt)
                EnsurePoint(body);
            break;
        case 'e':
            body = ToChars(magnitude, std::chars_format::scientific, precision);
            if (directive.alt)
                EnsurePoint(body);
            break;
        case 'g': {
            const int significant = precision == 0 ? 1 : precision;
            const std::string probe = ToChars(magnitude, std::chars_format::scientific, significant - 1);
            const int exponent = std::atoi(probe.c_str() + probe.find('e') + 1);
            if (significant > exponent && exponent >= -4)
                body = ToChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
            else
                body = probe;
            if (directive.alt)
                EnsurePoint(body);
            else
                StripFractionZeros(body);
            break;
        }
        default:  // 'a'
            body = ToChars(magnitude, std::chars_format::hex, directive.precision);
            if (directive.alt)
                EnsurePoint(body);
            prefix += "0x";
            break;
        }
    }
    if (upper) {
        for (char& c : body)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        for (char& c : prefix)
            if (c == 'x')
                c = 'X';
    }
    Emit(out, directive, Widen(prefix), Widen(body), finite);
}

std::u16string NarrowToWide(const char* text)
{
    std::u16string wide;
    HD_MultiByteToWide(HD_CP_ACP, text, std::char_traits<char>::length(text), false, wide);
    return wide;
}

void FormatString(std::u16string& out, const Directive& directive, bool wide, va_list& args)
{
    std::u16string text;
    if (wide) {
        const char16_t* value = va_arg(args, const char16_t*);
        if (!value) {
            text = u"(null)";
        } else {
            size_t length = 0;
            while (value[length] && (directive.precision < 0 || length < static_cast<size_t>(directive.precision)))
                ++length;
            text.assign(value, length);
        }
    } else {
        const char* value = va_arg(args, const char*);
        text = value ? NarrowToWide(value) : u"(null)";
    }
    if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
        text.resize(static_cast<size_t>(directive.precision));
    Emit(out, directive, u"", text, false);
}

void FormatChar(std::u16string& out, const Directive& directive, bool wide, va_list& args)
{
    const int value = va_arg(args, int);
    std::u16string text;
    if (wide) {
        text.push_back(static_cast<char16_t>(value));
    } else {
        const char byte = static_cast<char>(value);
        if (byte == '\0')
            text.push_back(u'\0');
        else
            HD_MultiByteToWide(HD_CP_ACP, &byte, 1, false, text);
    }
    Emit(out, directive, u"", text, false);
}

void FormatPointer(std::u16string& out, const Directive& directive, va_list& args)
{
    const auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
    char buffer[2 * sizeof(void*) + 1];
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < 2 * sizeof(void*); ++i)
        buffer[i] = kHex[(value >> (4 * (2 * sizeof(void*) - 1 - i))) & 0xF];
    Emit(out, directive, u"", Widen(std::string_view(buffer, 2 * sizeof(void*))), false);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace

std::u16string HD_FormatWide(const char16_t* format, va_list args)
{
    std::u16string out;
    if (!format)
        return out;
    va_list ap;
    va_copy(ap, args);
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Directive directive;
        for (;; ++p) {
            if (*p == u'-')
                directive.left = true;
            else if (*p == u'+')
                directive.plus = true;
            else if (*p == u' ')
                directive.space = true;
            else if (*p == u'#')
                directive.alt = true;
            else if (*p == u'0')
                directive.zero = true;
            else
                break;
        }
        if (*p == u'*') {
            directive.width = va_arg(ap, int);
            if (directive.width < 0) {
                directive.left = true;
                directive.width = -directive.width;
            }
            ++p;
        } else {
            while (IsDigit(*p))
                directive.width = directive.width * 10 + (*p++ - u'0');
        }
        if (*p == u'.') {
            ++p;
            directive.precision = 0;
            if (*p == u'*') {
                directive.precision = va_arg(ap, int);
                if (directive.precision < 0)
                    directive.precision = -1;
                ++p;
            } else {
                while (IsDigit(*p))
                    directive.precision = directive.precision * 10 + (*p++ - u'0');
            }
        }
        switch (*p) {
        case u'h':
            directive.size = p[1] == u'h' ? Size::Char : Size::Short;
            p += p[1] == u'h' ? 2 : 1;
            break;
        case u'l':
            directive.size = p[1] == u'l' ? Size::Long64 : Size::Long32;
            p += p[1] == u'l' ? 2 : 1;
            break;
        case u'q':
            directive.size = Size::Long64;
            ++p;
            break;
        case u'L':
            directive.size = Size::LongDouble;
            ++p;
            break;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4') {
                directive.size = Size::Long64;
                p += 3;
            } else if (p[1] == u'3' && p[2] == u'2') {
                directive.size = Size::Long32;
                p += 3;
            } else {
                directive.size = Size::SizeT;
                ++p;
            }
            break;
        case u'z':
            directive.size = Size::SizeT;
            ++p;
            break;
        case u't':
            directive.size = Size::PtrDiff;
            ++p;
            break;
        case u'j':
            directive.size = Size::IntMax;
            ++p;
            break;
        case u'w':
            directive.size = Size::Wide;
            ++p;
            break;
        default:
            break;
        }
        const char16_t conversion = *p;
        if (conversion == 0) {  // the format ends inside a conversion
            out.append(start);
            break;
        }
        ++p;
        const bool narrowSize = directive.size == Size::Short || directive.size == Size::Char;
        const bool wideSize = directive.size == Size::Long32 || directive.size == Size::Wide;
        switch (conversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            FormatInteger(out, directive, static_cast<char>(conversion), ap);
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            FormatFloat(out, directive, static_cast<char>(conversion), ap);
            break;
        case u's':
            FormatString(out, directive, !narrowSize, ap);
            break;
        case u'S':
            FormatString(out, directive, wideSize, ap);
            break;
        case u'c':
            FormatChar(out, directive, !narrowSize, ap);
            break;
        case u'C':
            FormatChar(out, directive, wideSize, ap);
            break;
        case u'p':
            FormatPointer(out, directive, ap);
            break;
        case u'n':
            (void)va_arg(ap, void*);  // never written: a format must not store through an argument
            break;
        default:
            out.append(start, p);
            break;
        }
    }
    va_end(ap);
    return out;
}
