#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tools/Replay.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n";

// A snapshot directory and the replay's output beside it.
class ReplayFixture : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories(Snapshot());
        std::ofstream(Snapshot() + "/" + name, std::ios::binary) << text;
    }
    std::string Dir() const { return m_dir.Path().string(); }
    std::string Snapshot() const { return Dir() + "/snap"; }
    std::string Output() const { return Dir() + "/out.xml"; }
    std::string Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    int Replay(std::vector<std::string> arguments)
    {
        m_out.str("");
        m_err.str("");
        return RunReplay(arguments, m_out, m_err);
    }

    TempDir m_dir;
    std::ostringstream m_out, m_err;
};

TEST_F(ReplayFixture, WritesTheDocumentOfTheRecordedMachine)
{
    Write("machine.ini", "[Machine]\r\nComputerName=REPLAYED\r\nUserName=ana\r\nDomain=CORP\r\n"
                         "[OperatingSystem]\r\nVersion=6.1.7601\r\nServicePack=1\r\n"
                         "[Adapter1]\r\nIP=10.1.2.3\r\nMAC=00-1a-2b-3c-4d-5e\r\n");
    Write("apps.reg", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App]\r\n"
                                "\"DisplayName\"=\"Recorded App\"\r\n\"DisplayVersion\"=\"1.2\"\r\n");
    Write("pc-Win32_BIOS.wmi", "\r\n\r\nSerialNumber=  SN-42 \r\nName=BIOS\r\n\r\n");

    ASSERT_EQ(Replay({Snapshot(), "-o", Output(), "--time", "202401020304"}), kReplayOk) << m_err.str();
    const std::string document = Read(Output());
    EXPECT_NE(document.find("<assetscan runtime=\"202401020304\""), std::string::npos);
    for (const char* expected : {"ip=\"10.1.2.3\" mac1=\"00:1A:2B:3C:4D:5E\" Name=\"REPLAYED\"", "MachineSerial=\"SN-42\"",
                                 "UserName=\"ana\"", ">Recorded App</item>"})
        EXPECT_NE(document.find(expected), std::string::npos) << expected << "\n" << document;
    EXPECT_TRUE(fs::exists(Dir() + "/debug.log"));
    for (const auto& entry : fs::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos);
}

TEST_F(ReplayFixture, MalformedInputNamesFileAndLineAndLeavesTheOutputAlone)
{
    struct Case {
        const char* file;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"bad.reg", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"x\"=dword:zz\r\n", "bad.reg:3: dword value"},
        {"pc-Win32_PhysicalMemory.wmi", "\r\nCapacity=1\r\nTag=a\r\n\r\nCapacity=2\r\n",
         "pc-Win32_PhysicalMemory.wmi:6: an instance cut off"},
        {"machine.ini", "[Machine]\r\nComputerName=A\r\nColour=blue\r\n", "machine.ini:3: unknown key Colour"},
        {"machine.ini", "[Adapter1]\r\nIP=10.0.0.300\r\nMAC=00:11:22:33:44:55\r\n", "machine.ini:2: [Adapter1] needs IP"},
        {"machine.ini", "[OperatingSystem]\r\nVersion=ten\r\n", "machine.ini:2: Version is not"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Snapshot());
        Write(c.file, c.text);
        std::ofstream(Output(), std::ios::binary) << "previous";
        EXPECT_EQ(Replay({Snapshot(), "-o", Output()}), kReplayBadSnapshot) << c.file;
        EXPECT_NE(m_err.str().find(c.error), std::string::npos) << m_err.str();
        EXPECT_EQ(Read(Output()), "previous");
    }
}

TEST_F(ReplayFixture, BadArgumentsAndUnwritableOutputFail)
{
    Write("machine.ini", "");
    EXPECT_EQ(Replay({}), kReplayUsage);
    EXPECT_EQ(Replay({Snapshot(), "--time", "2024"}), kReplayUsage);
    EXPECT_EQ(Replay({Snapshot(), "--verbose"}), kReplayUsage);
    EXPECT_EQ(Replay({Dir() + "/missing"}), kReplayBadSnapshot);
    EXPECT_EQ(Replay({Snapshot(), "-o", Dir() + "/no/such/dir/out.xml"}), kReplayNotWritten);
    EXPECT_NE(m_err.str().find("cannot write"), std::string::npos);
}

// A recording without operating-system facts reads as the Windows 10 Pro the replay assumes,
// named as the scanner names that machine, unless machine.ini says otherwise.
TEST_F(ReplayFixture, DefaultOperatingSystemIsOneNamedMachine)
{
    struct Case {
        const char* ini;
        const char* reg;
        std::vector<const char*> expected;
    };
    const std::string wow64 = kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Vendor]\r\n";
    const Case cases[] = {
        {"", "", {"Version=\"6.3\"", "OS=\"Windows 10 Pro\""}},
        {"[OperatingSystem]\r\nProductName=Windows 10 Enterprise LTSC\r\nVersion=10.0.17763\r\n", "",
         {"OS=\"Windows 10 Enterprise LTSC\""}},
        {"[OperatingSystem]\r\nProductName=Windows 7 Professional\r\nVersion=6.1.7601\r\nServicePack=1\r\n", "",
         {"Version=\"6.1\"", "OS=\"Windows 7 Professional\""}},
    };
    for (const Case& c : cases) {
        fs::remove_all(Snapshot());
        Write("machine.ini", c.ini);
        Write("apps.reg", wow64);
        fs::remove(Dir() + "/debug.log");
        ASSERT_EQ(Replay({Snapshot(), "-o", Output(), "--always-print"}), kReplayOk) << m_err.str();
        const std::string document = Read(Output());
        EXPECT_EQ(document.find("Microsoft , "), std::string::npos) << document;
        for (const char* expected : c.expected)
            EXPECT_NE(document.find(expected), std::string::npos) << expected << "\n" << document;
    }
    // One line says what stood in for the missing facts.
    fs::remove_all(Snapshot());
    Write("apps.reg", wow64);
    fs::remove(Dir() + "/debug.log");
    ASSERT_EQ(Replay({Snapshot(), "-o", Output(), "--always-print"}), kReplayOk) << m_err.str();
    const std::string log = Read(Dir() + "/debug.log");
    EXPECT_NE(log.find("the recording holds no operating-system facts (no Win32_OperatingSystem dump, no "
                       "CurrentVersion key, no [OperatingSystem] Version in machine.ini): \"Windows 10 Pro\" 10.0.19045, "
                       "x64 (Wow6432Node), ProductType 1, Edition 48 by default"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("gives no Version"), std::string::npos) << log;
}

// Several machines in one run: each its own document and summary line, whatever the others do.
TEST_F(ReplayFixture, ReplaysEveryMachineOfADirectory)
{
    const std::string all = Dir() + "/all", out = Dir() + "/out";
    fs::create_directories(out);
    auto write = [&](const std::string& machine, const std::string& name, const std::string& text) {
        fs::create_directories(all + "/" + machine);
        std::ofstream(all + "/" + machine + "/" + name, std::ios::binary) << text;
    };
    const std::string app = kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App]\r\n"
                                      "\"DisplayName\"=\"App\"\r\n";
    write("a-good", "apps.reg", app);
    write("a-good", "pc-Win32_Processor.wmi", "Name=CPU\r\nDeviceID=CPU0\r\n");
    write("b-broken", "apps.reg", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"x\"=dword:zz\r\n");
    write("c-windows", "apps.reg", app);
    write("c-windows", "pc-Win32_OperatingSystem.wmi", "Caption=Microsoft Windows 10 Pro\r\nVersion=10.0.19045\r\n");
    std::ofstream(all + "/not-a-machine.txt") << "x";

    EXPECT_EQ(Replay({"--each", all, "-o", out, "--always-print"}), kReplayBadSnapshot) << m_err.str();
    std::istringstream lines(m_out.str());
    std::vector<std::string> summary;
    for (std::string line; std::getline(lines, line);)
        summary.push_back(line.substr(0, line.rfind(", ")));  // without the time
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "a-good: exit 0, 1 products, 1 hardware items, 0 refused queries",
                           "b-broken: exit 2, 0 products, 0 hardware items, 0 refused queries",
                           // The operating system is a product too.
                           "c-windows: exit 0, 2 products, 0 hardware items, 0 refused queries",
                       }));
    EXPECT_NE(m_err.str().find("assetscan-replay: b-broken: "), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("apps.reg:3: dword value"), std::string::npos) << m_err.str();
    EXPECT_NE(Read(out + "/a-good.xml").find(">App</item>"), std::string::npos);
    EXPECT_TRUE(fs::exists(out + "/a-good.debug.log"));
    EXPECT_FALSE(fs::exists(out + "/b-broken.xml"));
    EXPECT_NE(Read(out + "/c-windows.xml").find("OS=\"Microsoft Windows 10 Pro"), std::string::npos);

    // Named directories, and the worst of their statuses.
    EXPECT_EQ(Replay({all + "/a-good", all + "/c-windows", "-o", out}), kReplayOk) << m_err.str();
    EXPECT_EQ(Replay({all + "/a-good", all + "/b-broken/", "-o", out + "/missing"}), kReplayBadSnapshot);
    EXPECT_NE(m_out.str().find("a-good: exit 3"), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("b-broken: exit 2"), std::string::npos) << m_out.str();
    EXPECT_EQ(Replay({all + "/a-good", out + "/../all/a-good", "-o", out}), kReplayUsage);
}

// --help names every form of the command; a machine the scanner would not print is told as
// such in the summary, not as an empty machine.
TEST_F(ReplayFixture, HelpAndSummaryTellWhatHappened)
{
    ASSERT_EQ(Replay({"--help"}), kReplayOk);
    for (const char* words : {"SNAPSHOT_DIR...", "--each DIR", "<folder>.xml", "--always-print", "--time"})
        EXPECT_NE(m_out.str().find(words), std::string::npos) << words << "\n" << m_out.str();
    EXPECT_EQ(m_err.str(), "");

    const std::string all = Dir() + "/all", out = Dir() + "/out";
    fs::create_directories(out);
    auto write = [&](const std::string& machine, const std::string& name, const std::string& text) {
        fs::create_directories(all + "/" + machine);
        std::ofstream(all + "/" + machine + "/" + name, std::ios::binary) << text;
    };
    write("a-good", "apps.reg",
          kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App]\r\n"
                    "\"DisplayName\"=\"App\"\r\n");
    write("a-good", "pc-Win32_OperatingSystem.wmi", "Caption=Microsoft Windows 10 Pro\r\nVersion=10.0.19045\r\n");
    write("b-partial", "machine.ini", "[Machine]\r\nComputerName=PARTIAL\r\n");
    struct Case {
        bool alwaysPrint;
        std::vector<std::string> summary;
    };
    const Case cases[] = {
        {false,
         {"a-good: exit 0, 2 products, 0 hardware items, 0 refused queries",
          "b-partial: exit 0, no machine printed (neither every registry pass nor the WMI general data succeeded; "
          "--always-print prints it), 0 refused queries"}},
        {true,
         {"a-good: exit 0, 2 products, 0 hardware items, 0 refused queries",
          "b-partial: exit 0, 0 products, 0 hardware items, 0 refused queries"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--each", all, "-o", out};
        if (c.alwaysPrint)
            arguments.push_back("--always-print");
        EXPECT_EQ(Replay(arguments), kReplayOk) << m_err.str();
        std::istringstream lines(m_out.str());
        std::vector<std::string> summary;
        for (std::string line; std::getline(lines, line);)
            summary.push_back(line.substr(0, line.rfind(", ")));  // without the time
        EXPECT_EQ(summary, c.summary);
    }
}

// The values of the recorded machines that are easy to get wrong, each on its own.
TEST_F(ReplayFixture, RecordedMachinesKeepTheirSurprisingValues)
{
    struct Case {
        const char* machine;
        const char* text;
        bool present;
        const char* why;
    };
    const Case cases[] = {
        {"win7-sp1-x64", "OS=\"Microsoft Windows 7 Professionnel \"", true, "the caption keeps its trailing blank"},
        {"office-2010", "MSOfficeKey=\"YKP6Y-3MDM7-J8FY4-B49VP-FPR27\"", true, "the published Office 2010 key"},
        {"office-2013", "MSOfficeKey=\"MH8RB-T4QD7-CX2YW-JFK3G-6P9V2\"", true, "confirmed by the Office licensing service"},
        {"office-2016-kms", " ProductKey=", false, "the Office licence is not Windows'"},
        {"office-2016-kms", "MSOfficeKey=\"XXXXX-XXXXX-XXXXX-XXXXX-WE9H9\"", true,
         "the Office 16.0 licence overrules the registry key it does not confirm"},
        {"office-2016-editions", "MSOfficeKey=\"XXXXX-XXXXX-XXXXX-XXXXX-WE9H9\"", true,
         "the licensed edition's key, not that of an edition listed before it"},
        {"server-2008-two-cpus", "name=\"Intel(R) Xeon(R) CPU E5504 @ 2.00GHz\"", true, "the second, other processor"},
        {"proxmox-vm", "Model=\"BXPC", true, "a dump of some properties answers with NULL for the rest"},
        {"win10-edu-fr", "SCSI\\CDROM&amp;VEN_VBOX", true, "wmic's escaped & is one &, printed escaped once"},
        {"server-2019-epyc", "<L2CacheSize>", false, "a NULL property is not delivered"},
        {"xp", ">File 1<", false, "Description != '' passes over NULL descriptions"},
        {"vpn-up", "mac4=\"65:00:00:00:BF:67\"", true, "every new MAC address is recorded"},
        {"hkcu-uninstall", ">Spotify</item>", true, "entries of HKEY_CURRENT_USER"},
    };
    const std::string machines = std::string(ASSETSCAN_TEST_DATA_DIR) + "/machines/";
    for (const Case& c : cases) {
        ASSERT_EQ(Replay({machines + c.machine, "-o", Output(), "--time", "202001010000", "--always-print"}), kReplayOk)
            << m_err.str();
        EXPECT_EQ(Read(Output()).find(c.text) != std::string::npos, c.present) << c.machine << ": " << c.why;
    }
}

} // namespace
