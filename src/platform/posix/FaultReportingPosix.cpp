#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "diagnostics/FaultReporting.h"
#include "platform/posix/FaultSignals.h"

namespace {

struct FaultRecord {
    std::uint32_t code;
    std::uintptr_t address;
};

// If the reporting thread cannot finish (say the faulting thread holds the log's lock), the
// handler ends the process itself after this long.
constexpr unsigned kLastResortSeconds = 10;

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

pid_t g_mainThread = 0;
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};
alignas(16) char g_alternateStack[64 * 1024];

std::uintptr_t FaultAddress([[maybe_unused]] const siginfo_t* info, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return reinterpret_cast<std::uintptr_t>(info->si_addr);
#endif
}

// Async-signal-safe calls only from here on.
void OnFault(int signal, siginfo_t* info, void* context)
{
    if (static_cast<pid_t>(::syscall(SYS_gettid)) != g_mainThread) {
        // Not the main thread: the system's default action ends the process as before.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(signal, &action, nullptr);
        ::raise(signal);
        return;
    }
    const FaultRecord record{HD_FaultCodeOfSignal(signal, info->si_code), FaultAddress(info, context)};
    const char* data = reinterpret_cast<const char*>(&record);
    std::size_t left = sizeof(record);
    while (left > 0) {
        const ssize_t written = ::write(g_pipe[1], data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    unsigned remaining = kLastResortSeconds;
    while (remaining > 0)
        remaining = ::sleep(remaining);
    ::_exit(0);
}

void ReportingThread()
{
    FaultRecord record;
    char* data = reinterpret_cast<char*>(&record);
    std::size_t got = 0;
    while (got < sizeof(record)) {
        const ssize_t n = ::read(g_pipe[0], data + got, sizeof(record) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        got += static_cast<std::size_t>(n);
    }
    HD_ReportFault(record.code, record.address);
    ::_exit(0);
}

}  // namespace

std::uint32_t HD_FaultCodeOfSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV:
        return 0xC0000005u;  // ACCESS_VIOLATION
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002u   // DATATYPE_MISALIGNMENT
                                        : 0xC0000006u;  // IN_PAGE_ERROR: a mapped file's I/O failed
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096u   // PRIV_INSTRUCTION
                                                                    : 0xC000001Du;  // ILLEGAL_INSTRUCTION
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094u;  // INT_DIVIDE_BY_ZERO
        case FPE_INTOVF: return 0xC0000095u;  // INT_OVERFLOW
        case FPE_FLTDIV: return 0xC000008Eu;  // FLT_DIVIDE_BY_ZERO
        case FPE_FLTOVF: return 0xC0000091u;  // FLT_OVERFLOW
        case FPE_FLTUND: return 0xC0000093u;  // FLT_UNDERFLOW
        case FPE_FLTRES: return 0xC000008Fu;  // FLT_INEXACT_RESULT
        case FPE_FLTSUB: return 0xC000008Cu;  // ARRAY_BOUNDS_EXCEEDED
        default: return 0xC0000090u;          // FLT_INVALID_OPERATION
        }
    default:
        return 0;
    }
}

void HD_InstallFaultReporting()
{
    if (g_installed.exchange(true))
        return;
    g_mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        g_installed = false;
        return;
    }
    std::thread(ReportingThread).detach();

    // A stack overflow leaves no stack for the handler: give it one of its own.
    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}
