#include <gtest/gtest.h>

#include <signal.h>

#include "platform/posix/FaultSignals.h"

namespace {

struct SignalCase {
    int signal;
    int code;
    std::uint32_t exceptionCode;
};

const SignalCase kSignals[] = {
    {SIGSEGV, SEGV_MAPERR, 0xC0000005u},  {SIGSEGV, SEGV_ACCERR, 0xC0000005u},
    {SIGBUS, BUS_ADRALN, 0x80000002u},    {SIGBUS, BUS_ADRERR, 0xC0000006u},
    {SIGBUS, BUS_OBJERR, 0xC0000006u},    {SIGILL, ILL_ILLOPC, 0xC000001Du},
    {SIGILL, ILL_PRVOPC, 0xC0000096u},    {SIGILL, ILL_PRVREG, 0xC0000096u},
    {SIGFPE, FPE_INTDIV, 0xC0000094u},    {SIGFPE, FPE_INTOVF, 0xC0000095u},
    {SIGFPE, FPE_FLTDIV, 0xC000008Eu},    {SIGFPE, FPE_FLTOVF, 0xC0000091u},
    {SIGFPE, FPE_FLTUND, 0xC0000093u},    {SIGFPE, FPE_FLTRES, 0xC000008Fu},
    {SIGFPE, FPE_FLTINV, 0xC0000090u},    {SIGFPE, FPE_FLTSUB, 0xC000008Cu},
    {SIGTERM, 0, 0},
};

TEST(FaultSignals, MapToTheStructuredExceptionCodes)
{
    for (const auto& c : kSignals)
        EXPECT_EQ(HD_FaultCodeOfSignal(c.signal, c.code), c.exceptionCode) << c.signal << "/" << c.code;
}

}  // namespace
