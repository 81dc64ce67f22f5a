// scans\scan.log as other programs may leave it, with any record stored into it: the whole
// records stay aligned, only the matching one is rewritten, and a torn tail is never read as a
// record.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "scan/CLog.h"
#include "scan/CScanLogRecord.h"

namespace {

std::string g_directory;  // ends in "/"; holds scans/scan.log

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallSilentDebugger();
    g_directory = (std::filesystem::temp_directory_path() / ("fuzz_scan_log." + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(g_directory + "scans");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    CScanLogRecord record;
    for (std::size_t i = 0; i < 3; ++i)
        record.SetMac(i, input.ConsumeRandomLengthString(24));
    record.SetIp(input.ConsumeRandomLengthString(20));
    record.SetName(input.ConsumeRandomLengthString(34));
    record.flags = input.ConsumeIntegral<std::uint32_t>();
    record.result = input.ConsumeIntegral<std::int32_t>();
    const std::string before = input.ConsumeRemainingBytesAsString();

    // A decoded record survives its own layout unchanged.
    const CScanLogRecord::Bytes once = CScanLogRecord::Parse(record.Serialize().data()).Serialize();
    FUZZ_CHECK(CScanLogRecord::Parse(once.data()).Serialize() == once);

    const std::string path = g_directory + "scans/scan.log";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(before.data(), static_cast<std::streamsize>(before.size()));
    }
    CLog log(g_directory);
    const bool stored = log.Store(record);
    const std::string after = ReadAll(path);

    constexpr std::size_t kSize = CScanLogRecord::kSize;
    const std::size_t whole = before.size() - before.size() % kSize;
    if (record.IsEmpty()) {
        FUZZ_CHECK(!stored && after == before);
        return 0;
    }
    FUZZ_CHECK(stored);
    if (after.size() == before.size()) {
        // Updated in place: one whole record differs, nothing else.
        std::size_t changed = 0;
        for (std::size_t at = 0; at < whole; at += kSize) {
            if (after.compare(at, kSize, before, at, kSize) != 0)
                ++changed;
        }
        FUZZ_CHECK(changed <= 1);
        FUZZ_CHECK(after.compare(whole, std::string::npos, before, whole, std::string::npos) == 0);
    } else {
        // Appended at the first byte after the whole records, over a torn tail.
        FUZZ_CHECK(after.size() == whole + kSize);
        FUZZ_CHECK(after.compare(0, whole, before, 0, whole) == 0);
        const CScanLogRecord::Bytes written = record.Serialize();
        FUZZ_CHECK(after.compare(whole, kSize, reinterpret_cast<const char*>(written.data()), kSize) == 0);
    }
    return 0;
}
