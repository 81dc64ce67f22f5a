#include "inventory/CLocalMachine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "diagnostics/CDebugger.h"
#include "foundation/ProcessWide.h"
#include "platform/CVersionHelper.h"
#include "platform/CWinBaseWrapper.h"

namespace {

const char16_t* const kExcludedMacAddress = u"02:00:54:55:4E:01";

// Vendor prefixes of virtual network cards: VMware, Parallels, Microsoft Hyper-V, Virtual Iron,
// Xen, VirtualBox and others.
const char16_t* const kVirtualMacPrefixes[] = {
    u"00:05:69", u"00:0C:29", u"00:50:56", u"00:1C:14", u"00:03:FF",
    u"00:15:5D", u"00:0F:4B", u"00:16:3E", u"08:00:27", u"00:1C:42",
};

constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 as the table holds it

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

CWString DottedText(std::uint32_t address)
{
    CWString text;
    // "%lu" takes 32 bits, as on Windows.
    text.Format(u"%lu.%lu.%lu.%lu", static_cast<unsigned>(address & 0xFF), static_cast<unsigned>((address >> 8) & 0xFF),
                static_cast<unsigned>((address >> 16) & 0xFF), static_cast<unsigned>(address >> 24));
    return text;
}

std::atomic<CLocalMachine*> g_localMachine{nullptr};

}  // namespace

CLocalMachine::CLocalMachine() : CLocalMachine(new CNetworkSource(), new CWinBaseWrapper(), new CVersionHelper()) {}

CLocalMachine::CLocalMachine(CNetworkSource* network, CWinBaseWrapper* winBase, CVersionHelper* versionHelper)
    : m_versionHelper(versionHelper), m_network(network), m_winBase(winBase)
{
}

CLocalMachine::~CLocalMachine()
{
    delete m_versionHelper;
    delete m_network;
    delete m_winBase;
}

void CLocalMachine::LoadNetworkIdentity()
{
    m_hasAddressTable = m_network->GetIpAddrTable(m_addresses);
    if (!m_hasAddressTable)
        m_addresses.clear();

    m_macCount = 0;
    for (CWString& mac : m_macs)
        mac.Clear();
    if (!GetMacAddressesFromAdapters())
        GetMacAddresses2();

    char name[16] = {};
    DWORD size = sizeof(name);
    if (m_winBase->GetComputerNameA(name, &size)) {
        m_computerName = CWString(name);
    } else if (m_winBase->GetLastError() == ERROR_BUFFER_OVERFLOW && size > 0) {
        std::string longer(size, '\0');
        if (m_winBase->GetComputerNameA(longer.data(), &size))
            m_computerName = CWString(longer.c_str());
    }

    m_workstation = !m_versionHelper->IsWindowsServer();
}

void CLocalMachine::AddMacAddress(const CWString& mac)
{
    if (IsExcludedMacAddress(mac) || m_macCount >= kMaxMacAddresses)
        return;
    m_macs[static_cast<size_t>(m_macCount++)] = mac;
}

bool CLocalMachine::GetMacAddressesFromAdapters()
{
    std::vector<CNetworkSource::AdapterAddress> adapters;
    if (m_network->GetAdaptersInfo(adapters) == ERROR_SUCCESS) {
        for (const auto& adapter : adapters) {
            if (m_macCount >= kMaxMacAddresses)
                break;
            CNetworkSource::MacBytes mac{};
            if (AdapterMac(adapter, mac))
                AddMacAddress(FormatMacAddress(mac));
        }
    }
    return m_macCount > 0;
}

bool CLocalMachine::GetMacAddresses2()
{
    std::vector<std::u16string> transports;
    const DWORD status = m_network->NetWkstaTransportEnum(u"", transports);
    if (status == ERROR_MORE_DATA) {
        HD_GetDebugger().WriteError(status, "CLocalMachine::GetMacAddresses2 failed: ERROR_MORE_DATA");
        return false;
    }
    if (status == CNetworkSource::kErrorInvalidLevel) {
        HD_GetDebugger().WriteError(status, "CLocalMachine::GetMacAddresses2 failed: ERROR_INVALID_LEVEL");
        return false;
    }
    if (status != CNetworkSource::kNerrSuccess) {
        CWString code;
        code.Format(u"0x%08hX: ", static_cast<unsigned>(status));
        HD_GetDebugger().WriteW(u"CLocalMachine::GetMacAddresses2 failed: ", code.GetWideText());
        return false;
    }
    // The first transport is passed over: it is not a network card's.
    for (size_t i = 1; i < transports.size(); ++i) {
        CNetworkSource::MacBytes bytes{};
        if (ParseTransportAddress(transports[i], bytes))
            AddMacAddress(FormatMacAddress(bytes));
    }
    return m_macCount > 0;
}

bool CLocalMachine::IsLocalAddress(const CWString& address) const
{
    if (address.IsEmpty() || !m_hasAddressTable)
        return false;
    const std::uint32_t packed = PackDottedAddress(address.GetNarrowString());
    if (packed == kLoopback)
        return true;
    if (packed == 0)
        return false;
    for (std::uint32_t row : m_addresses) {
        if (row == packed)
            return true;
    }
    return false;
}

CWString CLocalMachine::GetPrimaryIPAddress()
{
    m_primaryAddress = CWString(u"127.0.0.1");
    for (std::uint32_t row : m_addresses) {
        if (row != kLoopback && row != 0) {
            m_primaryAddress = DottedText(row);
            break;
        }
    }
    return m_primaryAddress;
}

CWString CLocalMachine::GetMacAddress(int index) const
{
    if (index < 0 || index >= m_macCount)
        return CWString();
    return m_macs[static_cast<size_t>(index)];
}

bool CLocalMachine::IsExcludedMacAddress(const CWString& mac)
{
    return mac.EqualsAtNoCase(kExcludedMacAddress, 0, -1);
}

bool CLocalMachine::IsVirtualMacAddress(const CWString& mac)
{
    if (mac.IsEmpty())
        return false;
    for (const char16_t* prefix : kVirtualMacPrefixes) {
        if (mac.EqualsAtNoCase(prefix, 0, 8)) {
            HD_GetDebugger().WriteW(u"VirtualMacAddress: ", mac.GetWideText());
            return true;
        }
    }
    return false;
}

CWString CLocalMachine::FormatMacAddress(const CNetworkSource::MacBytes& bytes)
{
    CWString text;
    text.Format(u"%02hX:%02hX:%02hX:%02hX:%02hX:%02hX", static_cast<unsigned short>(bytes[0]),
                static_cast<unsigned short>(bytes[1]), static_cast<unsigned short>(bytes[2]),
                static_cast<unsigned short>(bytes[3]), static_cast<unsigned short>(bytes[4]),
                static_cast<unsigned short>(bytes[5]));
    return text;
}

bool CLocalMachine::AdapterMac(const CNetworkSource::AdapterAddress& address, CNetworkSource::MacBytes& mac)
{
    mac = {};
    if (address.length != mac.size())
        return false;
    std::copy(address.bytes.begin(), address.bytes.begin() + mac.size(), mac.begin());
    return std::any_of(mac.begin(), mac.end(), [](std::uint8_t byte) { return byte != 0; });
}

bool CLocalMachine::ParseTransportAddress(const std::u16string& text, CNetworkSource::MacBytes& bytes)
{
    // Six fields of at most two hexadecimal digits each, white space allowed before each field.
    size_t at = 0;
    for (auto& byte : bytes) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        int value = 0;
        int digits = 0;
        while (digits < 2 && at < text.size() && HexValue(text[at]) >= 0) {
            value = value * 16 + HexValue(text[at++]);
            ++digits;
        }
        if (digits == 0)
            return false;
        byte = static_cast<std::uint8_t>(value);
    }
    return true;
}

std::uint32_t CLocalMachine::PackDottedAddress(const std::string& address)
{
    // Each part is read as "%li" reads it: white space, a sign, and a decimal, octal (leading
    // 0) or hexadecimal (leading 0x) number; reading stops at the first part that fails.
    std::uint32_t packed = 0;
    const char* at = address.c_str();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*at != '.')
                break;
            ++at;
        }
        char* end = nullptr;
        long long value = std::strtoll(at, &end, 0);
        if (end == at)
            break;
        at = end;
        packed |= (static_cast<std::uint32_t>(value) & 0xFF) << (8 * part);
    }
    return packed;
}

CLocalMachine& HD_GetLocalMachine()
{
    return HD_GetOrMakeProcessWide(g_localMachine, [] { return new CLocalMachine(); });
}

CLocalMachine* HD_SetLocalMachine(CLocalMachine* machine)
{
    return g_localMachine.exchange(machine);
}
