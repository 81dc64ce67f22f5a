#include "scan/CScanLogRecord.h"

#include <cstring>

#include "foundation/LittleEndian.h"

namespace {

constexpr std::size_t kMacOffset = 0;
constexpr std::size_t kIpOffset = 60;
constexpr std::size_t kNameOffset = 76;
constexpr std::size_t kFlagsOffset = 106;
constexpr std::size_t kTimeOffset = 110;
constexpr std::size_t kResultOffset = 114;
constexpr std::size_t kHardwareOffset = 118;
constexpr std::size_t kSoftwareOffset = 122;
constexpr std::size_t kReservedOffset = 126;

void PutText(std::uint8_t* out, std::size_t fieldSize, const std::string& text)
{
    const std::string cut = CScanLogRecord::Cut(text, fieldSize);
    std::memcpy(out, cut.data(), cut.size());
}

std::string GetText(const std::uint8_t* in, std::size_t fieldSize)
{
    std::size_t length = 0;
    while (length + 1 < fieldSize && in[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(in), length);
}

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string CScanLogRecord::Cut(const std::string& text, std::size_t fieldSize)
{
    // The field also ends at an embedded NUL, as the C string it is stored as would.
    std::string cut = text.substr(0, text.find('\0'));
    if (cut.size() > fieldSize - 1)
        cut.resize(fieldSize - 1);
    return cut;
}

CScanLogRecord::Bytes CScanLogRecord::Serialize() const
{
    Bytes bytes{};
    for (std::size_t i = 0; i < macs.size(); ++i)
        PutText(bytes.data() + kMacOffset + i * kMacSize, kMacSize, macs[i]);
    PutText(bytes.data() + kIpOffset, kIpSize, ip);
    PutText(bytes.data() + kNameOffset, kNameSize, name);
    HD_StoreLittleEndian32(bytes.data() + kFlagsOffset, flags);
    HD_StoreLittleEndian32(bytes.data() + kTimeOffset, time);
    HD_StoreLittleEndian32(bytes.data() + kResultOffset, static_cast<std::uint32_t>(result));
    HD_StoreLittleEndian32(bytes.data() + kHardwareOffset, static_cast<std::uint32_t>(hardwareCount));
    HD_StoreLittleEndian32(bytes.data() + kSoftwareOffset, static_cast<std::uint32_t>(softwareCount));
    for (std::size_t i = 0; i < reserved.size(); ++i)
        HD_StoreLittleEndian32(bytes.data() + kReservedOffset + 4 * i, reserved[i]);
    return bytes;
}

CScanLogRecord CScanLogRecord::Parse(const std::uint8_t* bytes)
{
    CScanLogRecord record;
    for (std::size_t i = 0; i < record.macs.size(); ++i)
        record.macs[i] = GetText(bytes + kMacOffset + i * kMacSize, kMacSize);
    record.ip = GetText(bytes + kIpOffset, kIpSize);
    record.name = GetText(bytes + kNameOffset, kNameSize);
    record.flags = HD_LoadLittleEndian32(bytes + kFlagsOffset);
    record.time = HD_LoadLittleEndian32(bytes + kTimeOffset);
    record.result = static_cast<std::int32_t>(HD_LoadLittleEndian32(bytes + kResultOffset));
    record.hardwareCount = static_cast<std::int32_t>(HD_LoadLittleEndian32(bytes + kHardwareOffset));
    record.softwareCount = static_cast<std::int32_t>(HD_LoadLittleEndian32(bytes + kSoftwareOffset));
    for (std::size_t i = 0; i < record.reserved.size(); ++i)
        record.reserved[i] = HD_LoadLittleEndian32(bytes + kReservedOffset + 4 * i);
    return record;
}

bool CScanLogRecord::IsEmpty() const
{
    for (const std::string& mac : macs) {
        if (!mac.empty())
            return false;
    }
    return ip.empty() && name.empty();
}

bool HD_ScanLogRecordsMatch(const CScanLogRecord& fresh, const CScanLogRecord& stored)
{
    for (const std::string& mac : fresh.macs) {
        if (mac.empty())
            break;
        for (const std::string& storedMac : stored.macs) {
            if (storedMac.empty())
                break;
            if (EqualNoCase(mac, storedMac))
                return true;
        }
    }
    if (!fresh.macs[0].empty() && !stored.macs[0].empty())
        return false;
    // One side has no MAC address: the name is all that is left to go by.
    if ((fresh.name.empty() && fresh.ip.empty()) || stored.name.empty())
        return false;
    return !fresh.name.empty() && EqualNoCase(fresh.name, stored.name);
}

void HD_MergeStoredScanLogRecord(CScanLogRecord& fresh, const CScanLogRecord& stored)
{
    fresh.flags |= stored.flags & (CScanLogRecord::kByAssetScan | CScanLogRecord::kByWorkMonitor);
    fresh.reserved = stored.reserved;
    if (fresh.name.empty())
        fresh.name = stored.name;
    if (fresh.ip.empty())
        fresh.ip = stored.ip;
}
