#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/CRegistry.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"
#include "platform/posix/snapshot/SnapshotSources.h"
#include "support/Wide.h"

namespace {

const std::string kMachines = std::string(ASSETSCAN_TEST_DATA_DIR) + "/machines/";

std::string Utf16Export(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// A registry loaded from one UTF-8 export, read through its wrapper.
class RegistryFixture : public ::testing::Test {
protected:
    void Load(const std::string& text, bool wow64 = false)
    {
        auto registry = std::make_shared<CSnapshotRegistry>();
        registry->Load(text, "test.reg");
        registry->SetWow64(wow64);
        m_registry = registry;
        m_wrapper.reset(CSnapshotRegistry::NewWrapper(m_registry));
    }

    // The value's data through the wide query, or "<error n>".
    std::string Query(const char* path, const char16_t* name, DWORD* type = nullptr, REGSAM access = KEY_READ,
                      HKEY root = HKEY_LOCAL_MACHINE)
    {
        HKEY key = nullptr;
        if (LONG error = m_wrapper->RegOpenKeyExA(root, path, 0, access, &key))
            return "<open " + std::to_string(error) + ">";
        char data[512];
        DWORD size = sizeof(data);
        const LONG error = m_wrapper->RegQueryValueExW(key, W(name), nullptr, type, reinterpret_cast<BYTE*>(data), &size);
        m_wrapper->RegCloseKey(key);
        return error ? "<query " + std::to_string(error) + ">" : std::string(data, size);
    }

    std::shared_ptr<CSnapshotRegistry> m_registry;
    std::unique_ptr<CWinRegWrapper> m_wrapper;
};

std::string U16(const std::u16string& text) { return RegStringData(text); }

TEST_F(RegistryFixture, ReadsARealUtf16ExportThroughTheWrapper)
{
    auto registry = std::make_shared<CSnapshotRegistry>();
    const std::string file = kMachines + "sql-server/mssql_engine-Uninstall.reg";
    registry->Load(ReadSnapshotFile(file), file);
    std::unique_ptr<CWinRegWrapper> wrapper(CSnapshotRegistry::NewWrapper(registry));

    HKEY uninstall = nullptr;
    ASSERT_EQ(wrapper->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                                     KEY_READ, &uninstall),
              ERROR_SUCCESS);
    char name[256];
    DWORD length = sizeof(name);
    ASSERT_EQ(wrapper->RegEnumKeyExA(uninstall, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "SQL Server 2017 Database Engine Services");
    EXPECT_EQ(length, 40u);
    length = sizeof(name);
    EXPECT_EQ(wrapper->RegEnumKeyExA(uninstall, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    HKEY entry = nullptr;
    ASSERT_EQ(wrapper->RegOpenKeyExA(uninstall, "sql server 2011 database engine services", 0, KEY_READ, &entry),
              ERROR_SUCCESS);
    char text[256];
    DWORD size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(wrapper->RegQueryValueExA(entry, "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(text, "C:\\Program Files\\MS SQL Engine");
    EXPECT_EQ(size, std::strlen(text) + 1);
    EXPECT_EQ(wrapper->RegCloseKey(entry), ERROR_SUCCESS);
    EXPECT_EQ(wrapper->RegCloseKey(entry), ERROR_INVALID_HANDLE);
    wrapper->RegCloseKey(uninstall);
}

TEST_F(RegistryFixture, ParsesEveryValueForm)
{
    Load("Windows Registry Editor Version 5.00\r\n"
         "\r\n"
         "; a comment\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\V]\r\n"
         "@=\"default\"\r\n"
         "\"Quoted \\\"name\\\"\"=\"a \\\"b\\\" c:\\\\d\\\\\"\r\n"
         "\"Number\"=dword:0000012c\r\n"
         "\"Bytes\"=hex:01,02,\\\r\n"
         "  03,ff\r\n"
         "\"Empty\"=hex:\r\n"
         "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
         "\"List\"=hex(7):61,00,00,00,62,00,00,00,\\\r\n"
         "  00,00\r\n"
         "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
         "\"Gone\"=\"x\"\r\n"
         "\"Gone\"=-\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\V\\Sub]\r\n"
         "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\V\\Sub]\r\n"
         "\"Ignored\"=\"value of a deleted key\"\r\n",
         false);
    struct Case {
        const char16_t* name;
        DWORD type;
        std::string data;
    };
    const Case cases[] = {
        {u"", REG_SZ, U16(u"default")},
        {u"Quoted \"name\"", REG_SZ, U16(u"a \"b\" c:\\d\\")},
        {u"Number", REG_DWORD, std::string("\x2c\x01\x00\x00", 4)},
        {u"Bytes", REG_BINARY, std::string("\x01\x02\x03\xff", 4)},
        {u"Empty", REG_BINARY, ""},
        {u"Path", REG_EXPAND_SZ, U16(u"%A%")},
        {u"List", REG_MULTI_SZ, std::string("a\0\0\0b\0\0\0\0\0", 10)},
        {u"Big", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(Query("SOFTWARE\\V", c.name, &type), c.data) << Utf8(c.name);
        EXPECT_EQ(type, c.type) << Utf8(c.name);
    }
    EXPECT_EQ(Query("SOFTWARE\\V", u"Gone"), "<query 2>");
    EXPECT_EQ(Query("SOFTWARE\\V\\Sub", u""), "<open 2>");
}

TEST_F(RegistryFixture, ReadsBothEncodingsAndTheOldAnsiForm)
{
    const std::u16string text = u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\É]\r\n\"Name\"=\"Kötü\"\r\n";
    // A tool that saves a text with its own mark in front of the one it had leaves two.
    for (const std::string& bytes : {Utf16Export(text), Utf16Export(text).substr(2), "\xEF\xBB\xBF" + Utf8(text), Utf8(text),
                                     "\xFF\xFE" + Utf16Export(text), "\xFF\xFE\xFF\xFE" + Utf16Export(text),
                                     "\xEF\xBB\xBF\xEF\xBB\xBF" + Utf8(text)}) {
        Load(bytes);
        EXPECT_EQ(Query("Software\\\xC9", u"Name", nullptr, KEY_READ, HKEY_CURRENT_USER), U16(u"Kötü"));
    }
    // REGEDIT4: text in the ANSI code page, hex(2) data in single bytes.
    Load("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n\"Name\"=\"K\xF6t\xFC\"\r\n\"Path\"=hex(2):25,41,25,00\r\n");
    EXPECT_EQ(Query("SOFTWARE\\Old", u"Name"), U16(u"Kötü"));
    EXPECT_EQ(Query("SOFTWARE\\Old", u"Path"), U16(u"%A%"));
}

// regedit writes a text that holds line breaks as it is, with the line end of its text mode: the
// text's LF arrives as CR LF, and its CR LF as CR CR LF.
TEST_F(RegistryFixture, TextsThatSpanLinesKeepTheMachinesLineBreaks)
{
    Load(Utf16Export(u"Windows Registry Editor Version 5.00\r\n"
                     u"\r\n"
                     u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App]\r\n"
                     u"\"Comments\"=\"First line  \r\r\n"
                     u"\r\r\n"
                     u"  [not a key]\r\r\n"
                     u"; not a comment\r\r\n"
                     u"\\\"Quoted\\\"=\\\"x\\\" \\\\ end\"\r\n"
                     u"\"Unix\"=\"one\r\n"
                     u"two\"\r\n"
                     u"\"Two\r\r\n"
                     u"lines\"=\"named\"\r\n"
                     u"\"After\"=dword:00000001\r\n"
                     u"@=\"\r\r\n"
                     u"\"\r\n"));
    struct Case {
        const char16_t* name;
        std::u16string text;
    };
    const Case cases[] = {
        {u"Comments", u"First line  \r\n\r\n  [not a key]\r\n; not a comment\r\n\"Quoted\"=\"x\" \\ end"},
        {u"Unix", u"one\ntwo"},
        {u"Two\r\nlines", u"named"},
        {u"", u"\r\n"},
    };
    const char* uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
    for (const Case& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(Query(uninstall, c.name, &type), U16(c.text)) << Utf8(c.name);
        EXPECT_EQ(type, DWORD(REG_SZ));
    }
    EXPECT_EQ(Query(uninstall, u"After"), std::string("\x01\0\0\0", 4));

    // Errors name the value's first line.
    const std::string header = "Windows Registry Editor Version 5.00\r\n[HKLM\\A]\r\n";
    for (const auto& [text, error] : {std::pair<std::string, std::string>{header + "\"x\"=\"open\r\r\nmore\r\n\r\n",
                                                                          "test.reg:3: text without closing quote"},
                                      {header + "\"x\"=\"a\r\r\nb\" tail\r\n", "test.reg:3: text after the closing quote"},
                                      {header + "\"a\r\nb\" = 1\r\n", "test.reg:3: unknown value form"}}) {
        CSnapshotRegistry registry;
        try {
            registry.Load(text, "test.reg");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CSnapshotError& caught) {
            EXPECT_EQ(std::string(caught.what()).rfind(error, 0), 0u) << caught.what();
        }
    }
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST_F(RegistryFixture, MalformedLinesNameTheFileAndLine)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string header = "Windows Registry Editor Version 5.00\r\n";
    const Case cases[] = {
        {"", "test.reg:0: empty file"},
        {"REGEDIT5\r\n", "test.reg:1: not a regedit export"},
        {header + "\"x\"=\"y\"\r\n", "test.reg:2: value before the first key"},
        {header + "[HKEY_LOCAL_MACHINE\\A\r\n", "test.reg:2: key line without closing"},
        {header + "[HKEY_NOWHERE\\A]\r\n", "test.reg:2: unknown root key"},
        {header + "[HKLM\\A]\r\n\"x\"=\"open\r\n", "test.reg:3: text without closing quote"},
        {header + "[HKLM\\A]\r\n\"x\"=dword:12\r\n", "test.reg:3: dword value is not 8"},
        {header + "[HKLM\\A]\r\n\"x\"=hex:01,2\r\n", "test.reg:3: hex data is not"},
        {header + "[HKLM\\A]\r\n\"x\"=hex:01,\\\r\n  zz\r\n", "test.reg:3: hex data is not"},
        {header + "[HKLM\\A]\r\n\"x\"=hex(q):01\r\n", "test.reg:3: hex(type) with a type"},
        {header + "[HKLM\\A]\r\n\"x\"=str:1\r\n", "test.reg:3: unknown value form"},
        {header + "[HKLM\\A]\r\n\"x\" \"y\"\r\n", "test.reg:3: value without \"=\""},
        {header + "[HKLM\\A]\r\nname=1\r\n", "test.reg:3: neither a key"},
        {header + "[HKLM\\A]\r\n\"x\"=hex(100000007):01\r\n", "test.reg:3: hex(type) with a type beyond 32 bits"},
        // Deeper than the registry allows: such a path crashed the loader at a million levels.
        {header + "[HKLM" + Repeat("\\A", 513) + "]\r\n", "test.reg:2: key deeper than the registry's 512 levels"},
    };
    for (const Case& c : cases) {
        CSnapshotRegistry registry;
        try {
            registry.Load(c.text, "test.reg");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CSnapshotError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
    CSnapshotRegistry deepest;
    EXPECT_NO_THROW(deepest.Load(header + "[HKLM" + Repeat("\\A", 512) + "]\r\n", "test.reg"));
}

TEST_F(RegistryFixture, ThirtyTwoBitCallersSeeWow6432NodeOnA64BitMachine)
{
    const std::string text = "Windows Registry Editor Version 5.00\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\App]\r\n\"Bits\"=\"64\"\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\App]\r\n\"Bits\"=\"32\"\r\n"
                             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Shared]\r\n\"Bits\"=\"both\"\r\n";
    auto registry = std::make_shared<CSnapshotRegistry>();
    registry->Load(text, "test.reg");
    EXPECT_TRUE(registry->IsWow64());
    m_registry = registry;
    m_wrapper.reset(CSnapshotRegistry::NewWrapper(m_registry));

    EXPECT_EQ(Query("SOFTWARE\\App", u"Bits"), U16(u"32"));  // a 32-bit program's own view
    EXPECT_EQ(Query("SOFTWARE\\App", u"Bits", nullptr, KEY_READ | KEY_WOW64_32KEY), U16(u"32"));
    EXPECT_EQ(Query("SOFTWARE\\App", u"Bits", nullptr, KEY_READ | KEY_WOW64_64KEY), U16(u"64"));
    EXPECT_EQ(Query("SOFTWARE\\Wow6432Node\\App", u"Bits", nullptr, KEY_READ | KEY_WOW64_64KEY), U16(u"32"));
    EXPECT_EQ(Query("SYSTEM\\Shared", u"Bits", nullptr, KEY_READ | KEY_WOW64_32KEY), U16(u"both"));
    EXPECT_EQ(Query("SOFTWARE\\App", u"Bits", nullptr, KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY), "<open 87>");

    // A key opened in the 64-bit view keeps that view for the keys opened from it.
    HKEY software = nullptr;
    ASSERT_EQ(m_wrapper->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ | KEY_WOW64_64KEY, &software), 0);
    HKEY app = nullptr;
    ASSERT_EQ(m_wrapper->RegOpenKeyExA(software, "App", 0, KEY_READ, &app), 0);
    char data[16];
    DWORD size = sizeof(data);
    ASSERT_EQ(m_wrapper->RegQueryValueExA(app, "Bits", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), 0);
    EXPECT_STREQ(data, "64");
    m_wrapper->RegCloseKey(app);
    m_wrapper->RegCloseKey(software);

    // On a 32-bit machine the flags change nothing.
    Load(text, false);
    EXPECT_EQ(Query("SOFTWARE\\App", u"Bits", nullptr, KEY_READ | KEY_WOW64_32KEY), U16(u"64"));
}

// The scanner's open with its 64-bit retry, over a registry that refuses what Windows refuses: a
// key missing from the 32-bit view must be read from the 64-bit one whatever view the mask names.
TEST_F(RegistryFixture, TheSixtyFourBitRetryOverTheStrictRegistry)
{
    struct Case {
        const char* name;
        const char* keys;  // keys present besides HKLM\SOFTWARE\Wow6432Node itself
        bool wow64;
        REGSAM access;
        LONG result;
        const char16_t* view;  // the Bits value of the key opened
    };
    const std::string only32 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\App]\r\n\"Bits\"=\"32\"\r\n";
    const std::string only64 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\App]\r\n\"Bits\"=\"64\"\r\n";
    const std::string both = only32 + only64;
    const std::string none;
    const struct {
        const char* name;
        const std::string& text;
    } trees[] = {{"32", only32}, {"64", only64}, {"both", both}, {"none", none}};
    const Case cases[] = {
        {"no view, 32-bit key", "32", true, KEY_READ, ERROR_SUCCESS, u"32"},
        {"no view, 64-bit key: the retry", "64", true, KEY_READ, ERROR_SUCCESS, u"64"},
        {"no view, both: the process's own view", "both", true, KEY_READ, ERROR_SUCCESS, u"32"},
        {"no view, none", "none", true, KEY_READ, ERROR_FILE_NOT_FOUND, nullptr},
        {"query only, 64-bit key", "64", true, KEY_QUERY_VALUE, ERROR_SUCCESS, u"64"},
        {"32-bit view, 32-bit key", "32", true, KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS, u"32"},
        {"32-bit view, 64-bit key: the retry replaces the view", "64", true, KEY_READ | KEY_WOW64_32KEY,
         ERROR_SUCCESS, u"64"},
        {"32-bit view, both", "both", true, KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS, u"32"},
        {"32-bit view, none: the retry's own error", "none", true, KEY_READ | KEY_WOW64_32KEY, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"64-bit view, 32-bit key: the retry asks the same view", "32", true, KEY_READ | KEY_WOW64_64KEY,
         ERROR_FILE_NOT_FOUND, nullptr},
        {"64-bit view, both", "both", true, KEY_READ | KEY_WOW64_64KEY, ERROR_SUCCESS, u"64"},
        {"32-bit view on a 32-bit machine", "64", false, KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS, u"64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "Windows Registry Editor Version 5.00\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node]\r\n";
        for (const auto& tree : trees) {
            if (std::string(tree.name) == c.keys)
                text += tree.text;
        }
        Load(text, c.wow64);
        for (bool wide : {false, true}) {
            HKEY key = nullptr;
            const LONG result =
                wide ? HD_RegOpenKeyExW(*m_wrapper, HKEY_LOCAL_MACHINE, CWString("SOFTWARE\\App"), 0, c.access, &key)
                     : HD_RegOpenKeyEx(*m_wrapper, HKEY_LOCAL_MACHINE, "SOFTWARE\\App", 0, c.access, &key);
            EXPECT_EQ(result, c.result) << (wide ? "wide" : "narrow");
            if (result != ERROR_SUCCESS) {
                EXPECT_EQ(key, nullptr);
                continue;
            }
            char data[16] = {};
            DWORD size = sizeof(data);
            EXPECT_EQ(m_wrapper->RegQueryValueExW(key, W(u"Bits"), nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                                  &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(std::string(data, size), U16(c.view)) << (wide ? "wide" : "narrow");
            EXPECT_EQ(m_wrapper->RegCloseKey(key), ERROR_SUCCESS);
        }
    }
}

TEST_F(RegistryFixture, NarrowCallsGiveAnsiTextAndTheBufferProtocol)
{
    Load("Windows Registry Editor Version 5.00\r\n"
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Uninstall\\\xE4\xB8\xAD\xE6\x96\x87 Caf\xC3\xA9]\r\n"
         "\"DisplayName\"=\"\xE4\xB8\xAD Caf\xC3\xA9\"\r\n");
    HKEY key = nullptr;
    ASSERT_EQ(m_wrapper->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Uninstall", 0, KEY_READ, &key), 0);
    char name[7];
    DWORD length = sizeof(name);
    EXPECT_EQ(m_wrapper->RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    char wide[64];
    length = sizeof(wide);
    FILETIME written{};
    ASSERT_EQ(m_wrapper->RegEnumKeyExA(key, 0, wide, &length, nullptr, nullptr, nullptr, &written), 0);
    EXPECT_STREQ(wide, "?? Caf\xE9");  // characters the ANSI code page lacks
    EXPECT_EQ(written.dwHighDateTime, m_registry->LastWriteTime().dwHighDateTime);

    DWORD subKeys = 0, longest = 0;
    ASSERT_EQ(m_wrapper->RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(longest, 7u);

    HKEY entry = nullptr;
    ASSERT_EQ(m_wrapper->RegOpenKeyExW(key, W(u"中文 café"), 0, KEY_READ, &entry), 0);
    // As the system's, a key opened through one wrapper is valid in another over the same registry.
    std::unique_ptr<CWinRegWrapper> other(CSnapshotRegistry::NewWrapper(m_registry));
    DWORD size = 0;
    ASSERT_EQ(other->RegQueryValueExA(entry, "DisplayName", nullptr, nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 7u);
    char small[4];
    size = sizeof(small);
    EXPECT_EQ(m_wrapper->RegQueryValueExA(entry, "DisplayName", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(m_wrapper->RegSetValueExA(entry, "DisplayName", 0, REG_SZ, nullptr, 0), ERROR_ACCESS_DENIED);
    HKEY created = nullptr;
    EXPECT_EQ(m_wrapper->RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);
    m_wrapper->RegCloseKey(entry);
    m_wrapper->RegCloseKey(key);
}

TEST(SnapshotInstaller, ListsTheProductsTheRegistryRecords)
{
    auto registry = std::make_shared<CSnapshotRegistry>();
    const std::string base =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
    registry->Load("Windows Registry Editor Version 5.00\r\n" + base +
                       "00005109110000000000000000F01FEC\\InstallProperties]\r\n\"DisplayName\"=\"Office\"\r\n"
                       "\"DisplayVersion\"=\"15.0\"\r\n" +
                       base + "NOTAPACKEDCODE\\InstallProperties]\r\n\"DisplayName\"=\"Skipped\"\r\n",
                   "test.reg");
    CSnapshotInstaller installer(registry);
    WCHAR code[39] = {};
    ASSERT_EQ(installer.MsiEnumProductsW(0, code), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(code), u"{90150000-0011-0000-0000-0000000FF1CE}");
    EXPECT_EQ(installer.MsiEnumProductsW(1, code), ERROR_NO_MORE_ITEMS);

    struct Case {
        const char16_t* property;
        UINT result;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"InstalledProductName", ERROR_SUCCESS, u"Office"},
        {u"VersionString", ERROR_SUCCESS, u"15.0"},
        {u"Publisher", ERROR_SUCCESS, u""},
        {u"Colour", ERROR_UNKNOWN_PROPERTY, u""},
    };
    for (const Case& c : cases) {
        WCHAR value[64] = {};
        DWORD length = 64;
        EXPECT_EQ(installer.MsiGetProductInfoW(code, W(c.property), value, &length), c.result) << Utf8(c.property);
        EXPECT_EQ(std::u16string(value), c.value);
    }
    WCHAR small[3] = {};
    DWORD length = 3;
    EXPECT_EQ(installer.MsiGetProductInfoW(code, W(u"InstalledProductName"), small, &length), ERROR_MORE_DATA);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(installer.MsiQueryProductStateW(code), INSTALLSTATE_DEFAULT);
    EXPECT_EQ(installer.MsiQueryProductStateW(W(u"{00000000-0000-0000-0000-000000000000}")), INSTALLSTATE_UNKNOWN);
}

} // namespace
