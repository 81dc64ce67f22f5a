// The WMI step of a machine scan over a fake WMI service: what each catalogue row makes of its
// records, the item cap, the hot-fix row's operating-system test, the retries after time-outs,
// the total memory with and without a connection, and the installer products at the end.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/WmiQueryCatalogue.h"
#include "platform/CMemoryStatusSource.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CWMI.h"
#include "platform/CWinBaseWrapper.h"
#include "support/CountingWatchDog.h"
#include "support/FakeInstaller.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeOperatingSystem.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/FakeWmi.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"

namespace {

using Row = CFakeWmiService::Row;

constexpr HRESULT kTimedOut = 0x40004;

class FakeMemory : public CMemoryStatusSource {
public:
    explicit FakeMemory(std::uint64_t bytes, bool readable = true) : m_bytes(bytes), m_readable(readable) {}
    bool GetTotalPhysicalMemory(std::uint64_t& bytes) override
    {
        bytes = m_readable ? m_bytes : 0;
        return m_readable;
    }

private:
    std::uint64_t m_bytes;
    bool m_readable;
};

CWmiValue Text(const char16_t* text) { return CWmiValue::String(text); }

// The catalogue row of a section key and a class named in its query.
std::u16string Query(const char* section, const char* className)
{
    for (const WmiQueryDefinition* row = g_wmiQueries; row->section[0]; ++row) {
        if (std::string(row->section) == section && std::string(row->query).find(className) != std::string::npos)
            return CWString(row->query).GetWideString();
    }
    ADD_FAILURE() << "no row " << section << " " << className;
    return u"";
}

std::vector<std::pair<std::string, std::string>> Attributes(const TiXmlElement* element)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->Name(), a->Value());
    return attributes;
}

class WmiScanTest : public testing::Test {
protected:
    WmiScanTest() : local({"00:11:22:33:44:55"}, {"192.168.1.20"}) {}

    CMachine& Machine(const char* address = "127.0.0.1")
    {
        steps = new CInventorySteps(new CMachineIdentity(new FakeNetworkSource(network),
                                                         new FakeServerInfoSource(server),
                                                         new FakeServiceControl(services), new CWinBaseWrapper(),
                                                         registry.NewWrapper()),
                                    registry.NewWrapper(), nullptr, new FakeMemory(memory, memoryReadable));
        machine = std::make_unique<CMachine>(CWString(address), CWString("PC1"), CWString(),
                                             CMachine::kDocumentCodePage, nullptr, new CWMI(wmi.NewApi(), log),
                                             new FakeInstaller(products), os.NewInfo().release(), steps);
        return *machine;
    }

    std::string Attribute(const char* name) const
    {
        const char* value = machine->GetMachineAttribute(name);
        return value ? value : "<none>";
    }

    std::vector<const TiXmlElement*> Items() const
    {
        std::vector<const TiXmlElement*> items;
        if (const TiXmlElement* hardware = machine->GetHardware()) {
            for (const TiXmlElement* item = hardware->FirstChildElement(); item; item = item->NextSiblingElement())
                items.push_back(item);
        }
        return items;
    }

    bool Queried(const std::u16string& query) const
    {
        const auto& queries = wmi.state->queries;
        return std::find(queries.begin(), queries.end(), query) != queries.end();
    }

    ScopedLocalMachine local;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    CFakeWmiService wmi;
    FakeWindows windows;  // Windows 7 SP1
    CFakeOperatingSystem os{windows};
    std::vector<FakeInstaller::Product> products;
    std::uint64_t memory = 6ULL * 1024 * 1024 * 1024 + 1000;  // not a whole number of KiB
    bool memoryReadable = true;
    RecordingDebugger log;
    ScopedDebugger scopedLog{&log};
    CountingWatchDog watchDog;
    CInventorySteps* steps = nullptr;  // owned by the machine
    std::unique_ptr<CMachine> machine;
};

TEST_F(WmiScanTest, EachRowFeedsItsPartOfTheRecord)
{
    wmi.SetQueryRows(Query("GENERAL", "Win32_ComputerSystemProduct"),
                     {{{u"UUID", Text(u"4C4C4544-0042-3510-8052-B4C04F565931")}}});
    wmi.SetQueryRows(Query("GENERAL", "Win32_OperatingSystem"),
                     {{{u"Caption", Text(u"Microsoft Windows 10 Pro")}, {u"Version", Text(u"10.0.19045")},
                       {u"RegisteredUser", Text(u"")}, {u"InstallDate", CWmiValue::Null()}}});
    wmi.SetQueryRows(Query("GENERAL2", "Win32_BIOS"), {{{u"SerialNumber", Text(u"  ")}}});
    wmi.SetQueryRows(Query("GENERAL2", "Win32_SystemEnclosure"),
                     {{{u"ChassisTypes", CWmiValue::Array(CWmiValue::kUI2, {CWmiValue::Integer(CWmiValue::kUI2, 10)})},
                       {u"SerialNumber", Text(u"ENC-1")}}});
    wmi.SetQueryRows(Query("9", "Win32_DiskDrive"),
                     {{{u"Name", Text(u"\\\\.\\PHYSICALDRIVE0")}, {u"Model", Text(u"Fast Disk 1TB")},
                       {u"Caption", Text(u"Disk caption")}, {u"DeviceID", Text(u"\\\\.\\PHYSICALDRIVE0")},
                       {u"Size", Text(u"1000202273280")}, {u"Status", Text(u"OK")}},
                      {{u"Caption", Text(u"Second disk")}, {u"DeviceID", Text(u" ")}}});
    wmi.SetQueryRows(Query("11", "Win32_PhysicalMemory"),
                     {{{u"Capacity", Text(u"4294967296")}, {u"MemoryType", Text(u"0")}, {u"Caption", Text(u"Memory")},
                       {u"BankLabel", Text(u"")}},
                      {{u"Capacity", Text(u"4294967296")}, {u"MemoryType", Text(u"17")}, {u"BankLabel", Text(u"BANK 1")}}});
    wmi.SetQueryRows(Query("SOFTWARE_QUICKFIX", "Win32_QuickFixEngineering"),
                     {{{u"HotFixID", Text(u"KB5005565")}, {u"Description", Text(u"Security Update")}},
                      {{u"HotFixID", Text(u"")}, {u"Description", Text(u"Update")}},
                      {{u"Description", Text(u"Update")}}});
    services.services = {"Pellbrook Agent"};

    EXPECT_TRUE(Machine().Scan());
    EXPECT_TRUE(machine->wmiConnected);
    EXPECT_TRUE(machine->agentInstalled);
    EXPECT_EQ(machine->statusFlags & CMachine::kNoWmiGeneralData, 0u);
    EXPECT_EQ(Attribute("UUID"), "4C4C4544-0042-3510-8052-B4C04F565931");
    EXPECT_EQ(Attribute("OS"), "Microsoft Windows 10 Pro");
    EXPECT_EQ(Attribute("Version"), "10.0.19045");
    EXPECT_EQ(Attribute("InstallDate"), "<none>");  // NULL is never delivered
    EXPECT_EQ(Attribute("MachineSerial"), "ENC-1");  // the BIOS's was blank
    EXPECT_EQ(Attribute("ChassisTypes"), "10");
    EXPECT_EQ(Attribute("TotalPhysicalMemory"), "8589934592");  // the modules' capacity

    const auto items = Items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(Attributes(items[0]), (std::vector<std::pair<std::string, std::string>>{
                                        {"type", "9"}, {"id", "\\\\.\\PHYSICALDRIVE0"}, {"name", "Fast Disk 1TB"},
                                        {"status", "OK"}}));
    EXPECT_EQ(Attributes(items[1]), (std::vector<std::pair<std::string, std::string>>{
                                        {"type", "9"}, {"id", "9002"}, {"name", "Second disk"}}));
    EXPECT_EQ(Attributes(items[2]), (std::vector<std::pair<std::string, std::string>>{
                                        {"type", "11"}, {"id", "11001"}, {"name", "Memory"}}));
    EXPECT_EQ(Attributes(items[3]), (std::vector<std::pair<std::string, std::string>>{
                                        {"type", "11"}, {"id", "BANK 1"}, {"name", "SDRAM"}}));
    EXPECT_EQ(g_currentHardwareType, 11);

    // The caption as a product, then the hot fixes; an empty id leaves an empty text, listed once.
    CSoftware& software = machine->GetSoftwareList();
    EXPECT_NE(software.Find(CWString("Microsoft Windows 10 Pro")), nullptr);
    EXPECT_EQ(software.GetHotFixCount(), 2u);
    // One heartbeat per record read: 1 + 1 + 1 + 1 + 2 + 2 + 3.
    EXPECT_EQ(watchDog.heartbeats, 11);
    // The software-row time-out applies from the hot-fix row on.
    EXPECT_EQ(wmi.state->nextTimeouts.back(), 60000);
    EXPECT_EQ(wmi.state->nextTimeouts.front(), 30000);
    machine.reset();
    EXPECT_EQ(wmi.LiveObjects(), 0);
}

TEST_F(WmiScanTest, ANumberedRowGivesAtMost999Items)
{
    std::vector<Row> modules(1005, Row{{u"Capacity", Text(u"1024")}});
    wmi.SetQueryRows(Query("11", "Win32_PhysicalMemory"), modules);
    wmi.SetQueryRows(Query("13", "Win32_Processor"), {{{u"Name", Text(u"CPU")}}});
    Machine().Scan();
    const auto items = Items();
    ASSERT_EQ(items.size(), 1000u);
    EXPECT_STREQ(items[998]->Attribute("id"), "11999");
    EXPECT_STREQ(items[999]->Attribute("type"), "13");
    EXPECT_EQ(Attribute("TotalPhysicalMemory"), std::to_string(999 * 1024));
    // No general data: the machine says so and the step reports it.
    EXPECT_TRUE(machine->statusFlags & CMachine::kNoWmiGeneralData);
}

TEST_F(WmiScanTest, TheHotFixRowRunsFromVistaAndServer2008On)
{
    struct Case {
        const char* what;
        DWORD major, minor;
        BYTE productType;
        bool runs;
    };
    const Case cases[] = {
        {"Windows XP", 5, 1, VER_NT_WORKSTATION, false},
        {"Windows Server 2003", 5, 2, VER_NT_SERVER, false},
        {"Windows Vista", 6, 0, VER_NT_WORKSTATION, true},
        {"Windows Server 2008", 6, 0, VER_NT_SERVER, true},
        {"Windows 10 (as reported to the process)", 6, 2, VER_NT_WORKSTATION, true},
    };
    const std::u16string hotFixes = Query("SOFTWARE_QUICKFIX", "Win32_QuickFixEngineering");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os.windows.reportedMajor = c.major;
        os.windows.reportedMinor = c.minor;
        os.windows.servicePackMajor = 0;
        os.windows.productType = c.productType;
        wmi.state->queries.clear();
        Machine().Scan();
        EXPECT_EQ(Queried(hotFixes), c.runs);
        EXPECT_TRUE(Queried(Query("16", "Win32_FloppyDrive")));
    }
}

TEST_F(WmiScanTest, WithoutAConnection)
{
    struct Case {
        const char* what;
        const char* address;
        bool readable;
        std::string memory;
    };
    const Case cases[] = {
        {"local: the computer's memory in whole KiB", "127.0.0.1", true, "6442450944"},
        {"local, memory unreadable", "127.0.0.1", false, "<none>"},
        {"another address has no fallback", "10.0.0.9", true, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wmi.FailHost(u"127.0.0.1", 0x80041015);
        wmi.FailHost(u"10.0.0.9", 0x80041015);
        wmi.FailHost(u"PC1", 0x80041015);
        memoryReadable = c.readable;
        products = {{u"{11111111-1111-1111-1111-111111111111}", {{u"InstalledProductName", u"Tool"}}, {},
                     INSTALLSTATE_DEFAULT}};
        wmi.state->queries.clear();
        CMachine& m = Machine(c.address);
        EXPECT_FALSE(steps->ScanWMI(m));
        EXPECT_FALSE(m.wmiConnected);
        EXPECT_TRUE(m.statusFlags & CMachine::kNoWmiGeneralData);
        EXPECT_TRUE(wmi.state->queries.empty());
        EXPECT_EQ(Attribute("TotalPhysicalMemory"), c.memory);
        // The installer products are still listed.
        EXPECT_NE(m.GetSoftwareList().Find(CWString("Tool")), nullptr);
    }
}

TEST_F(WmiScanTest, TheFallbackHostConnects)
{
    wmi.FailHost(u"127.0.0.1", 0x80041015);  // as Wine answers for the address
    wmi.SetQueryRows(Query("GENERAL", "Win32_ComputerSystemProduct"), {{{u"UUID", Text(u"0000-FFFF")}}});
    EXPECT_TRUE(Machine().Scan());
    EXPECT_TRUE(machine->wmiConnected);
    EXPECT_EQ(Attribute("UUID"), "0000-FFFF");
}

// Each retry helper retries at once, up to twice, only after a time-out, and says when a retry
// succeeded.
TEST_F(WmiScanTest, RetriesAfterTimeOuts)
{
    struct Case {
        const char* what;
        HRESULT failure;
        int times;  // failing Next calls
        bool opened;
        int runs;  // queries run
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"first try", 0, 0, true, 1, {}},
        {"after one time-out", kTimedOut, 1, true, 2, {"CMachine::OpenWMIQueryWithRetries successful after 1 retries"}},
        {"after two time-outs", kTimedOut, 2, true, 3, {"CMachine::OpenWMIQueryWithRetries successful after 2 retries"}},
        {"three time-outs", kTimedOut, 3, false, 3, {}},
        {"another failure is not retried", static_cast<HRESULT>(0x80041001), 1, false, 1, {}},
    };
    const std::u16string query = Query("13", "Win32_Processor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wmi = CFakeWmiService();
        wmi.SetQueryRows(query, {{{u"Name", Text(u"CPU")}}, {{u"Name", Text(u"CPU 2")}}});
        Machine();
        CWMI& client = *machine->GetWmi();
        ASSERT_TRUE(client.Open(u"\\\\.\\ROOT\\CIMV2", nullptr, nullptr, true));
        if (c.times)
            wmi.Fail("Next", c.failure, 0, c.times);
        log.Clear();
        EXPECT_EQ(steps->OpenWMIQueryWithRetries(client, CWString(query), 30000), c.opened);
        EXPECT_EQ(std::count(wmi.state->queries.begin(), wmi.state->queries.end(), query), c.runs);
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            if (line.rfind("CMachine::", 0) == 0)
                lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
    }

    // The next-record helper: a time-out closes the query, so its retries find no record.
    wmi = CFakeWmiService();
    wmi.SetQueryRows(query, {{{u"Name", Text(u"CPU")}}, {{u"Name", Text(u"CPU 2")}}});
    Machine();
    CWMI& client = *machine->GetWmi();
    ASSERT_TRUE(client.Open(u"\\\\.\\ROOT\\CIMV2", nullptr, nullptr, true));
    ASSERT_TRUE(steps->OpenWMIQueryWithRetries(client, CWString(query), 30000));
    wmi.Fail("Next", kTimedOut, 0, 1);
    EXPECT_FALSE(steps->GetNextWMIRecordWithRetries(client, 30000));
    EXPECT_EQ(wmi.CallCount("Next"), 2);  // the first record, the timed-out one; the retries need no call
    machine.reset();
    EXPECT_EQ(wmi.LiveObjects(), 0);
}

TEST_F(WmiScanTest, FallbackMemoryIsWholeKiB)
{
    const struct {
        std::uint64_t bytes;
        std::uint64_t expected;
    } cases[] = {
        {1023, 0},
        {4096 + 5, 4096},
        {16ULL * 1024 * 1024 * 1024, 16ULL * 1024 * 1024 * 1024},  // beyond 32 bits as bytes
    };
    for (const auto& c : cases) {
        memory = c.bytes;
        Machine();
        EXPECT_EQ(steps->GetFallbackMemory(), c.expected) << c.bytes;
    }
}

}  // namespace
