#include "support/CapturingDebugger.h"

#include "platform/win_types.h"

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x100 ? static_cast<char>(*text) : '?';
    return out;
}

std::string Join(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr)
{
    std::string out;
    for (const char* part : {a, b, c, d}) {
        if (part)
            out += part;
    }
    return out;
}

std::string JoinW(const char16_t* a, const char16_t* b = nullptr, const char16_t* c = nullptr,
                  const char16_t* d = nullptr)
{
    return Narrow(a) + Narrow(b) + Narrow(c) + Narrow(d);
}

} // namespace

void CCapturingDebugger::WriteNumberVerbose(const char* message, const char* text, int number)
{
    if (verbose)
        entries.push_back({"WriteNumberVerbose", Join(message, text) + std::to_string(number), 0});
}

void CCapturingDebugger::WriteVerbose(const char* part1, const char* part2, const char* part3, const char* part4)
{
    if (verbose)
        entries.push_back({"WriteVerbose", Join(part1, part2, part3, part4), 0});
}

void CCapturingDebugger::WriteNumberVerboseW(const char16_t* message, const char16_t* text, int number)
{
    if (verbose)
        entries.push_back({"WriteNumberVerboseW", JoinW(message, text) + std::to_string(number), 0});
}

void CCapturingDebugger::WriteVerboseW(const char16_t* part1, const char16_t* part2, const char16_t* part3,
                                       const char16_t* part4)
{
    if (verbose)
        entries.push_back({"WriteVerboseW", JoinW(part1, part2, part3, part4), 0});
}

void CCapturingDebugger::WriteW(const char16_t* part1, const char16_t* part2, const char16_t* part3,
                                const char16_t* part4)
{
    entries.push_back({"WriteW", JoinW(part1, part2, part3, part4), 0});
}

void CCapturingDebugger::Write(const char* part1, const char* part2, const char* part3, const char* part4)
{
    entries.push_back({"Write", Join(part1, part2, part3, part4), 0});
}

void CCapturingDebugger::WriteErrorW(std::uint32_t code, const char16_t* part1, const char16_t* part2,
                                     const char16_t* part3)
{
    entries.push_back({"WriteErrorW", JoinW(part1, part2, part3), code});
}

void CCapturingDebugger::WriteError(std::uint32_t code, const char* part1, const char* part2, const char* part3)
{
    entries.push_back({"WriteError", Join(part1, part2, part3), code});
}

void CCapturingDebugger::WriteLastErrorW(const char16_t* part1, const char16_t* part2, const char16_t* part3)
{
    entries.push_back({"WriteLastErrorW", JoinW(part1, part2, part3), ::GetLastError()});
}

void CCapturingDebugger::WriteLastError(const char* part1, const char* part2, const char* part3)
{
    entries.push_back({"WriteLastError", Join(part1, part2, part3), ::GetLastError()});
}

std::vector<std::string> CCapturingDebugger::Texts() const
{
    std::vector<std::string> texts;
    for (const Entry& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

bool CCapturingDebugger::Has(const std::string& operation, const std::string& text) const
{
    for (const Entry& entry : entries) {
        if (entry.operation == operation && entry.text == text)
            return true;
    }
    return false;
}
