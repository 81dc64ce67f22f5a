#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/CLateBoundProc.h"
#include "platform/CRegistry.h"
#include "support/CapturingDebugger.h"
#include "support/FakeRegistry.h"
#include "support/FakeWinBaseWrapper.h"

namespace {

const char* const kKey = "SOFTWARE\\Vendor\\Product";

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(fake.OpenHandles(), 0) << "a key handle was left open"; }

    CFakeRegistry fake;
    CCapturingDebugger log;
    CRegistry reg{HKEY_LOCAL_MACHINE, log, fake.NewWrapper()};
};

// ---- Views ---------------------------------------------------------------------------------

TEST_F(RegistryTest, ViewsAndTheSixtyFourBitRetry)
{
    struct Case {
        const char* name;
        bool in32, in64;
        REGSAM access;
        bool found;
        const char* value;  // which view's value is read
    };
    const Case cases[] = {
        {"64-bit only, no view named: the retry finds it", false, true, KEY_QUERY_VALUE, true, "64"},
        {"64-bit only, KEY_READ", false, true, KEY_READ, true, "64"},
        {"64-bit only, 32-bit view named: the retry replaces the view", false, true, KEY_READ | KEY_WOW64_32KEY, true,
         "64"},
        {"both, 32-bit view named", true, true, KEY_READ | KEY_WOW64_32KEY, true, "32"},
        {"neither", false, false, KEY_READ | KEY_WOW64_32KEY, false, ""},
        {"64-bit only, 64-bit view named", false, true, KEY_READ | KEY_WOW64_64KEY, true, "64"},
        {"32-bit only, no view named", true, false, KEY_QUERY_VALUE, true, "32"},
        {"32-bit only, 64-bit view named: the retry asks the same view", true, false, KEY_READ | KEY_WOW64_64KEY,
         false, ""},
        {"both, no view named: the process's own view first", true, true, KEY_READ, true, "32"},
        {"both, 64-bit view named", true, true, KEY_READ | KEY_WOW64_64KEY, true, "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeRegistry registry;
        if (c.in32)
            registry.SetString(kView32, HKEY_LOCAL_MACHINE, kKey, "View", "32");
        if (c.in64)
            registry.SetString(kView64, HKEY_LOCAL_MACHINE, kKey, "View", "64");
        CRegistry r(HKEY_LOCAL_MACHINE, log, registry.NewWrapper());
        r.SetAccess(c.access);
        CWString value;
        EXPECT_EQ(r.KeyExists(CWString(kKey)), c.found);
        EXPECT_EQ(r.GetStringValue(CWString(kKey), CWString("View"), value), c.found);
        EXPECT_EQ(value.ToNarrowString(), c.value);
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

TEST_F(RegistryTest, KeysOutsideSoftwareAreOneKeyInBothViews)
{
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, "SYSTEM\\Setup", "Name", "shared");
    reg.SetAccess(KEY_READ | KEY_WOW64_64KEY);
    CWString value;
    EXPECT_TRUE(reg.GetStringValue(CWString("SYSTEM\\Setup"), CWString("Name"), value));
    EXPECT_EQ(value.ToNarrowString(), "shared");
}

// ---- Reading values ------------------------------------------------------------------------

TEST_F(RegistryTest, ReadsTakeTheDataWhateverItsType)
{
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
        const char* text;
        DWORD number;
    };
    const Case cases[] = {
        {"string", REG_SZ, std::string("abc\0", 4), "abc", 0x00636261},
        {"string without terminator", REG_SZ, "abcd", "abcd", 0x64636261},
        {"number as text: its bytes up to the first zero", REG_DWORD, std::string("ab\0\0", 4), "ab", 0x6261},
        {"one byte", REG_BINARY, "\x07", "\x07", 7},
        {"multi-string: the first string", REG_MULTI_SZ, std::string("one\0two\0\0", 9), "one", 0x00656E6F},
        {"expandable string, not expanded", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), "%TEMP%", 0x4D455425},
        {"empty", REG_BINARY, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "Value", c.type, c.data);
        CWString text("stale");
        DWORD number = 0xFFFFFFFF;
        CByteBuffer buffer;
        ASSERT_TRUE(reg.GetStringValue(CWString(kKey), CWString("Value"), text));
        ASSERT_TRUE(reg.GetDWORDValue(CWString(kKey), CWString("Value"), number));
        ASSERT_TRUE(reg.GetBinaryValue(CWString(kKey), CWString("Value"), buffer));
        EXPECT_EQ(text.ToNarrowString(), c.text);
        EXPECT_EQ(number, c.number);
        ASSERT_EQ(buffer.GetLength(), c.data.size());
        if (!c.data.empty())
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()), c.data);
    }
}

TEST_F(RegistryTest, ReadsTakeAtMost2048Bytes)
{
    struct Case {
        std::size_t size;
        bool read;
    };
    for (const Case& c : {Case{2047, true}, Case{2048, true}, Case{2049, false}}) {
        SCOPED_TRACE(c.size);
        fake.SetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "Big", REG_BINARY, std::string(c.size, 'x'));
        CWString text("stale");
        DWORD number = 0;
        CByteBuffer buffer;
        buffer.Append("old", 3);
        EXPECT_EQ(reg.GetStringValue(CWString(kKey), CWString("Big"), text), c.read);
        EXPECT_EQ(reg.GetDWORDValue(CWString(kKey), CWString("Big"), number), c.read);
        EXPECT_EQ(reg.GetBinaryValue(CWString(kKey), CWString("Big"), buffer), c.read);
        EXPECT_EQ(text.GetLength(), c.read ? c.size : 0u);
        EXPECT_EQ(buffer.GetLength(), c.read ? c.size : 0u);
    }
}

TEST_F(RegistryTest, MissingValuesAndKeys)
{
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, kKey, "Present", "x");
    struct Case {
        const char* path;
        const char* name;
    };
    for (const Case& c : {Case{kKey, "Absent"}, Case{"SOFTWARE\\Nobody", "Present"}}) {
        SCOPED_TRACE(c.path + std::string(" ") + c.name);
        CWString text("stale");
        DWORD number = 42, type = 42;
        EXPECT_FALSE(reg.GetStringValue(CWString(c.path), CWString(c.name), text));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_FALSE(reg.GetDWORDValue(CWString(c.path), CWString(c.name), number));
        EXPECT_EQ(number, 42u);
        EXPECT_FALSE(reg.GetValueType(CWString(c.path), CWString(c.name), type));
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(RegistryTest, ValueByIndexAndTypeTakeAtMost260Bytes)
{
    fake.SetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "Fits", REG_BINARY, std::string(260, 'a'));
    fake.SetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "TooBig", REG_SZ, std::string(261, 'b'));
    fake.SetDword(kView32, HKEY_LOCAL_MACHINE, kKey, "Number", 5);

    CWString text("stale");
    EXPECT_TRUE(reg.GetValueWithIndex(CWString(kKey), 0, text));
    EXPECT_EQ(text.ToNarrowString(), std::string(260, 'a'));  // no terminator in the data
    EXPECT_FALSE(reg.GetValueWithIndex(CWString(kKey), 1, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(reg.GetValueWithIndex(CWString(kKey), 3, text));

    DWORD type = 0;
    EXPECT_TRUE(reg.GetValueType(CWString(kKey), CWString("Fits"), type));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_TRUE(reg.GetValueType(CWString(kKey), CWString("Number"), type));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_FALSE(reg.GetValueType(CWString(kKey), CWString("TooBig"), type));
}

// ---- Counting and enumerating ------------------------------------------------------------------

TEST_F(RegistryTest, CountsOfKeysAndValues)
{
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, std::string(kKey) + "\\A");
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, std::string(kKey) + "\\B");
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, kKey, "One", "1");
    DWORD keys = 99, values = 99;
    EXPECT_TRUE(reg.GetKeyCount(CWString(kKey), keys));
    EXPECT_TRUE(reg.GetValueCount(CWString(kKey), values));
    EXPECT_EQ(keys, 2u);
    EXPECT_EQ(values, 1u);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(RegistryTest, CountsOfAMissingKey)
{
    DWORD keys = 99, values = 99;
    EXPECT_FALSE(reg.GetValueCount(CWString("SOFTWARE\\Nobody"), values));
    EXPECT_EQ(values, 0u);
    EXPECT_TRUE(log.entries.empty());  // no entry for the value count

    EXPECT_FALSE(reg.GetKeyCount(CWString("SOFTWARE\\Nobody"), keys));
    EXPECT_EQ(keys, 0u);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].operation, "WriteLastErrorW");
    EXPECT_EQ(log.entries[0].text, "CRegistry::GetKeyCount Failed to open key...");
}

TEST_F(RegistryTest, CountsWhenTheQueryFails)
{
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, kKey);
    fake.Fail("RegQueryInfoKeyA", ERROR_ACCESS_DENIED);
    DWORD keys = 99, values = 99;
    EXPECT_FALSE(reg.GetKeyCount(CWString(kKey), keys));
    EXPECT_FALSE(reg.GetValueCount(CWString(kKey), values));
    EXPECT_EQ(keys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "CRegistry::GetKeyCount Failed to query key info SOFTWARE\\Vendor\\Product",
                               "CRegistry::GetValueCount Failed to query key info SOFTWARE\\Vendor\\Product"}));
    EXPECT_EQ(log.entries[0].operation, "WriteVerboseW");
}

TEST_F(RegistryTest, NameOfKeyWithIndex)
{
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, std::string(kKey) + "\\First");
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, std::string(kKey) + "\\Second");
    CWString name("stale");
    // Enumerating needs KEY_ENUMERATE_SUB_KEYS, which the initial KEY_QUERY_VALUE lacks.
    EXPECT_FALSE(reg.GetNameOfKeyWithIndex(CWString(kKey), 0, name));
    EXPECT_EQ(log.entries.back().code, ERROR_ACCESS_DENIED);
    log.entries.clear();
    reg.SetAccess(KEY_READ);
    EXPECT_TRUE(reg.GetNameOfKeyWithIndex(CWString(kKey), 1, name));
    EXPECT_EQ(name.ToNarrowString(), "Second");
    EXPECT_FALSE(reg.GetNameOfKeyWithIndex(CWString(kKey), 2, name));
    EXPECT_TRUE(name.IsEmpty());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].operation, "WriteLastError");
    EXPECT_EQ(log.entries[0].text, "CRegistry::GetNameOfKeyWithIndex RegEnumKeyEx failed...");
    EXPECT_EQ(log.entries[0].code, ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, AllSubKeyNames)
{
    const std::string longName(1024, 'L');
    fake.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kKey, "Zeta");
    fake.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kKey, "");
    fake.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kKey, longName);
    fake.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kKey, "Alpha");
    fake.CreateSubKey(kView64, HKEY_LOCAL_MACHINE, kKey, "OnlyIn64");
    reg.SetAccess(KEY_READ | KEY_WOW64_64KEY);  // not used: the names come from the 32-bit view

    EXPECT_EQ(reg.GetAllSubKeyNames(kKey), (std::vector<std::string>{"Zeta", "Alpha"}));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].operation, "WriteLastError");
    EXPECT_EQ(log.entries[0].text, "CRegistry::GetAllSubKeyNames HD_RegOpenKeyEx failed, " + longName.substr(0, 1023));
    EXPECT_EQ(log.entries[0].code, ERROR_MORE_DATA);
}

TEST_F(RegistryTest, AllSubKeyNamesStopAtAnError)
{
    for (const char* name : {"A", "B", "C"})
        fake.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kKey, name);
    fake.Fail("RegEnumKeyExA", ERROR_ACCESS_DENIED, 2, 1);
    EXPECT_EQ(reg.GetAllSubKeyNames(kKey), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CRegistry::ScanRegistry GetAllSubKeyNames failed"});
    EXPECT_TRUE(reg.GetAllSubKeyNames("SOFTWARE\\Nobody").empty());
    EXPECT_EQ(log.entries.size(), 1u);
}

// ---- Writing ---------------------------------------------------------------------------------

TEST_F(RegistryTest, WritesStoreTheirTypeAndBytes)
{
    reg.SetAccess(KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    EXPECT_TRUE(reg.setSingleRegistryValueDWORD(CWString(kKey), CWString("Count"), 0x01020304, true));
    EXPECT_TRUE(reg.setSingleRegistryValueString(CWString(kKey), CWString("Name"), CWString("Agent"), true));

    auto count = fake.GetValue(kView64, HKEY_LOCAL_MACHINE, kKey, "Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, REG_DWORD);
    EXPECT_EQ(count->data, std::string("\x04\x03\x02\x01", 4));
    auto name = fake.GetValue(kView64, HKEY_LOCAL_MACHINE, kKey, "Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type, REG_SZ);
    EXPECT_EQ(name->data, std::string("Agent\0", 6));
    EXPECT_FALSE(fake.HasKey(kView32, HKEY_LOCAL_MACHINE, kKey));
}

TEST_F(RegistryTest, WritesRestoreTheAccessMask)
{
    struct Case {
        const char* name;
        bool keyExists;
        bool create;
        bool setFails;
        bool result;
        const char* logText;
    };
    const Case cases[] = {
        {"written", true, false, false, true, nullptr},
        {"created and written", false, true, false, true, nullptr},
        {"key missing", false, false, false, false, "Failed to open key"},
        {"value refused", true, false, true, false, "could not set registry value: "},
    };
    for (bool dword : {true, false}) {
        const std::string operation = dword ? "CRegistry::setSingleRegistryValueDWORD " :
                                              "CRegistry::setSingleRegistryValueString ";
        for (const Case& c : cases) {
            SCOPED_TRACE(operation + c.name);
            CFakeRegistry registry;
            CCapturingDebugger capture;
            if (c.keyExists)
                registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, kKey);
            if (c.setFails)
                registry.Fail(dword ? "RegSetValueExW" : "RegSetValueExA", ERROR_ACCESS_DENIED);
            CRegistry r(HKEY_LOCAL_MACHINE, capture, registry.NewWrapper());
            r.SetAccess(KEY_READ);
            bool written = dword ? r.setSingleRegistryValueDWORD(CWString(kKey), CWString("V"), 1, c.create)
                                 : r.setSingleRegistryValueString(CWString(kKey), CWString("V"), CWString("1"),
                                                                  c.create);
            EXPECT_EQ(written, c.result);
            EXPECT_EQ(r.GetAccess(), KEY_READ);
            EXPECT_EQ(registry.OpenHandles(), 0);
            if (c.logText) {
                ASSERT_EQ(capture.entries.size(), 1u);
                const std::string tail = c.setFails ? "V" : kKey;
                EXPECT_EQ(capture.entries[0].text, operation + c.logText + tail);
                EXPECT_EQ(capture.entries[0].operation, c.setFails ? "WriteW" : "WriteVerboseW");
            } else {
                EXPECT_TRUE(capture.entries.empty());
            }
        }
    }
}

TEST_F(RegistryTest, WriteNeedsTheWriteRightTheMaskAdds)
{
    fake.CreateKey(kView32, HKEY_LOCAL_MACHINE, kKey);
    HKEY key = nullptr;
    ASSERT_TRUE(reg.OpenKey(CWString(kKey), key, false));
    // A handle opened with the object's own mask cannot write...
    CFakeRegWrapper raw(fake.state);
    const BYTE data[4] = {1, 0, 0, 0};
    EXPECT_EQ(raw.RegSetValueExW(key, nullptr, 0, REG_DWORD, data, 4), LONG(ERROR_ACCESS_DENIED));
    reg.CloseKey(key);
    // ...which is why the write operations add KEY_WRITE.
    EXPECT_TRUE(reg.setSingleRegistryValueDWORD(CWString(kKey), CWString("V"), 1, false));
}

// ---- Deleting --------------------------------------------------------------------------------

TEST_F(RegistryTest, DeleteValue)
{
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, kKey, "Gone", "x");
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, kKey, "Kept", "y");
    fake.SetString(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64", "Gone", "x");
    EXPECT_TRUE(reg.DeleteValue(CWString(kKey), CWString("Gone")));
    EXPECT_FALSE(fake.GetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "Gone"));
    EXPECT_TRUE(fake.GetValue(kView32, HKEY_LOCAL_MACHINE, kKey, "Kept"));
    EXPECT_FALSE(reg.DeleteValue(CWString(kKey), CWString("Gone")));
    EXPECT_FALSE(reg.DeleteValue(CWString("SOFTWARE\\Nobody"), CWString("Gone")));
    // No second view for deletion.
    EXPECT_FALSE(reg.DeleteValue(CWString("SOFTWARE\\Only64"), CWString("Gone")));
    EXPECT_TRUE(fake.GetValue(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64", "Gone"));
}

TEST_F(RegistryTest, RemoveKey)
{
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, std::string(kKey) + "\\Child\\Grandchild", "V", "x");
    EXPECT_FALSE(reg.RemoveKey(CWString("")));
    EXPECT_EQ(fake.CallCount("SHDeleteKeyW"), 0);
    EXPECT_TRUE(reg.RemoveKey(CWString(kKey)));
    EXPECT_FALSE(fake.HasKey(kView32, HKEY_LOCAL_MACHINE, kKey));
    EXPECT_TRUE(fake.HasKey(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"));

    EXPECT_FALSE(reg.RemoveKey(CWString(kKey)));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].operation, "WriteLastErrorW");
    EXPECT_EQ(log.entries[0].text, "CRegistry::RemoveKey failed to remove key SOFTWARE\\Vendor\\Product");
    EXPECT_EQ(log.entries[0].code, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, RemoveSubKeyContainingData)
{
    const std::string root = "SOFTWARE\\Agents";
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\One", "Owner", "agent");
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\Two", "Owner", "agent");  // right after a removed one
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\Three", "Owner", "Agent");  // case counts
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\Four", "Owner", "agent2");
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\Four\\Deep", "Owner", "agent");
    fake.SetString(kView32, HKEY_LOCAL_MACHINE, root + "\\One\\Inside", "Owner", "other");

    reg.SetAccess(KEY_READ);
    reg.RemoveSubKeyContainingData(CWString(root), CWString("Owner"), CWString("agent"));

    EXPECT_EQ(fake.SubKeys(kView32, HKEY_LOCAL_MACHINE, root), (std::vector<std::string>{"Three", "Four"}));
    EXPECT_TRUE(fake.SubKeys(kView32, HKEY_LOCAL_MACHINE, root + "\\Four").empty());
    EXPECT_EQ(log.Texts(), std::vector<std::string>(3, "CRegistry::RemoveSubKeyContainingData found key and removed"));
}

TEST_F(RegistryTest, RemoveSubKeyContainingDataOnAMissingKey)
{
    reg.RemoveSubKeyContainingData(CWString("SOFTWARE\\Nobody"), CWString("Owner"), CWString("agent"));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CRegistry::RemoveSubKeyContainingData Failed to open key"});
}

// ---- The rest of the object --------------------------------------------------------------------

TEST_F(RegistryTest, OpenCreateAndClose)
{
    HKEY key = nullptr;
    EXPECT_FALSE(reg.OpenKey(CWString(kKey), key, false));
    reg.SetAccess(KEY_ALL_ACCESS);
    ASSERT_TRUE(reg.OpenKey(CWString(kKey), key, true));
    EXPECT_EQ(fake.OpenHandles(), 1);
    EXPECT_TRUE(reg.CloseKey(key));
    EXPECT_FALSE(reg.CloseKey(key));
    EXPECT_TRUE(fake.HasKey(kView32, HKEY_LOCAL_MACHINE, kKey));
    bool exists = false;
    EXPECT_TRUE(reg.KeyExists(CWString(kKey), exists));
    EXPECT_TRUE(exists);
    EXPECT_FALSE(reg.KeyExists(CWString("SOFTWARE\\Nobody"), exists));
    EXPECT_FALSE(exists);
}

TEST_F(RegistryTest, FixedAnswersAndFields)
{
    EXPECT_EQ(reg.GetAccess(), KEY_QUERY_VALUE);
    EXPECT_EQ(reg.GetOptions(), REG_OPTION_NON_VOLATILE);
    EXPECT_EQ(reg.GetFlag(), 1u);
    EXPECT_EQ(reg.GetRootKey(), HKEY_LOCAL_MACHINE);
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
}

TEST(RegistryOwnership, DeletesTheWrapperItWasGiven)
{
    struct Spy : CWinRegWrapper {
        explicit Spy(bool& deleted) : deleted(deleted) {}
        ~Spy() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    CCapturingDebugger log;
    { CRegistry reg(HKEY_LOCAL_MACHINE, log, new Spy(deleted)); }
    EXPECT_TRUE(deleted);
}

// ---- HD_RegOpenKeyEx and HD_IsWow64 ------------------------------------------------------------

TEST_F(RegistryTest, RegOpenKeyExRetriesInTheSixtyFourBitView)
{
    fake.CreateKey(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64");
    CFakeRegWrapper wrapper(fake.state);
    struct Case {
        REGSAM access;
        LONG result;
    };
    const Case cases[] = {
        {KEY_READ, ERROR_SUCCESS},
        {KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS},  // never both views at once, which is refused
        {KEY_READ | KEY_WOW64_64KEY, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(HD_RegOpenKeyEx(wrapper, HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64", 0, c.access, &key), c.result);
        if (key)
            wrapper.RegCloseKey(key);
    }
}

BOOL g_wow64Answer;
BOOL g_wow64Result;
HANDLE g_wow64Process;
BOOL WINAPI FakeIsWow64Process(HANDLE process, PBOOL wow64)
{
    g_wow64Process = process;
    *wow64 = g_wow64Answer;
    if (!g_wow64Result)
        ::SetLastError(ERROR_ACCESS_DENIED);
    return g_wow64Result;
}

TEST(IsWow64, LooksUpOnceAndAsksForTheCurrentProcess)
{
    struct Case {
        const char* name;
        bool exported;
        BOOL answer, result;
        bool wow64;
        const char* logText;
    };
    const Case cases[] = {
        {"WOW64", true, TRUE, TRUE, true, nullptr},
        {"native", true, FALSE, TRUE, false, nullptr},
        {"call fails", true, TRUE, FALSE, false, "HD_IsWow64 IsWow64Process failed "},
        {"not exported", false, TRUE, TRUE, false, "HD_IsWow64 IsWow64Process not found in kernel32.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeWinBaseWrapper winBase;
        winBase.state->modules = {"kernel32"};
        if (c.exported) {
            winBase.state->procs["kernel32!IsWow64Process"] =
                reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeIsWow64Process));
        }
        g_wow64Answer = c.answer;
        g_wow64Result = c.result;
        CLateBoundProc lookup;
        CCapturingDebugger log;
        EXPECT_EQ(HD_IsWow64(winBase, lookup, log), c.wow64);
        EXPECT_EQ(HD_IsWow64(winBase, lookup, log), c.wow64);
        EXPECT_EQ(winBase.state->CallCount("GetProcAddress"), 1);
        if (c.exported)
            EXPECT_EQ(g_wow64Process, reinterpret_cast<HANDLE>(std::intptr_t(-1)));
        if (c.logText) {
            EXPECT_EQ(log.Texts(), std::vector<std::string>(2, c.logText));
        } else {
            EXPECT_TRUE(log.entries.empty());
        }
    }
}

} // namespace
