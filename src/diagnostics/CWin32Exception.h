#pragma once

#include <cstddef>
#include <cstdint>

// A structured exception of the main thread (an access violation, a division by zero, ...) as
// an object the fault handler can describe and report. On Linux the fault handler maps the
// hardware signals to the same codes.
class CWin32Exception {
public:
    // address: where the fault happened (the exception record's address; the faulting
    // instruction on Linux).
    CWin32Exception(std::uint32_t code, std::uintptr_t address) : code_(code), address_(address) {}

    std::uint32_t GetCode() const { return code_; }
    std::uintptr_t GetAddress() const { return address_; }

    // Writes the one-line description; true for a known code, false ("Unknown exception.")
    // otherwise. The text is cut to fit the buffer.
    bool Describe(char* buffer, std::size_t size) const;
    // Logs the description and counts the exception on the process-wide watchdog.
    void Report() const;

    // The name of a known code without its "EXCEPTION_" prefix; null for an unknown one.
    static const char* NameOf(std::uint32_t code);

private:
    std::uint32_t code_;
    std::uintptr_t address_;
};
