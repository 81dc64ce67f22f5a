// Loading and saving the agent context over a settings.ini in a temporary installation directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>

#include "ContextFixture.h"
#include "support/RecordingDebugger.h"

namespace {

// "secret" in the old form; "Pa55word!" in the current form under the test key.
const char* const kOldSecret = "ElQDxzDvbEkfDxaEmq";
const char* const kCurrentPassword = "kkfehobnbdeipcegfbmpeoladhdpdngo";

TEST_F(ContextTest, NoSettingsFileGivesTheDefaults)
{
    auto context = Load();
    EXPECT_EQ(context->GetDeviceId(), 0);
    EXPECT_FALSE(context->HasDeviceId());
    EXPECT_EQ(context->GetRetryCount(), 3);
    EXPECT_EQ(context->GetRetryInterval(), 10);
    EXPECT_EQ(context->GetReceiveTimeout(), 90000);
    EXPECT_EQ(context->GetSendTimeout(), 60000);
    EXPECT_EQ(context->GetConnectTimeout(), 60000);
    EXPECT_TRUE(context->IsCheckActive(CContext::kCheck247));
    EXPECT_TRUE(context->IsCheckActive(CContext::kDailySafetyCheck));
    EXPECT_FALSE(context->IsCheckActive(CContext::kStCheck));
    for (int kind : {2, 3, 5, -1, 6})
        EXPECT_FALSE(context->IsCheckActive(kind)) << kind;
    EXPECT_TRUE(context->GetAcceptShutdown());
    EXPECT_EQ(context->GetDailySafetyCheckHour(), 10);
    EXPECT_FALSE(context->GetProxyEnabled());
    EXPECT_EQ(context->GetProxyInfo(), nullptr);
    EXPECT_TRUE(context->GetSiteConcentrator());
    EXPECT_STREQ(context->GetProxyUserName(), "CORP\\agent");
    EXPECT_STREQ(context->GetPassword(), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(context->GetServer(i), "") << i;
    EXPECT_FALSE(context->HasGuid());
    EXPECT_TRUE(context->GetConstructed());
    EXPECT_FALSE(dir.Exists("settings.ini")) << "loading writes nothing when there is nothing to migrate";
}

TEST_F(ContextTest, NoSettingsFileLogsEachMissingServer)
{
    RecordingDebugger log;
    ScopedDebugger scoped(&log);
    Load();
    for (const char* key : {"SERVER1", "SERVER2", "SERVER3", "SERVER4"})
        EXPECT_TRUE(log.Contains(std::string("CContext::loadServerSetting ") + key + " empty or missing")) << key;
}

// Migration, decryption failures and saving all log with verbose logging on; none of those
// lines may carry a password, in either form, or the credential key.
TEST_F(ContextTest, VerboseLoadAndSaveLogNoSecret)
{
    RecordingDebugger log(true);
    ScopedDebugger scoped(&log);
    WriteSettings(std::string("[GENERAL]\r\nPASSWORD=") + kOldSecret + "\r\nALTUSERKEY=corrupted\r\n" +
                  "[PROXYSERVER]\r\nHOST=proxy\r\nPASSWORD=" + kOldSecret + "\r\nUPSTREAMPASSWORD=" +
                  kCurrentPassword + "\r\n");
    {
        auto context = Load();
        context->SetPassword("Pa55word!");
        context->SaveSettings();
        context->SaveProxySettings();
    }
    system->key = false;
    {
        auto context = Load();
        context->SetProxyPassword("Pa55word!");
        context->SaveSettings();
    }
    ASSERT_FALSE(log.Lines().empty());
    for (const std::string& line : log.Lines()) {
        for (const char* secret : {"secret", "Pa55word!", kOldSecret, kCurrentPassword, FakeKeySource::kKeyText})
            EXPECT_EQ(line.find(secret), std::string::npos) << "a log line carries a secret";
    }
}

TEST_F(ContextTest, FileNamesAreFormedFromTheApplicationDirectory)
{
    auto context = Load();
    const std::string app = AppDir();
    EXPECT_STREQ(context->GetAppDirectory(), app.c_str());
    EXPECT_EQ(context->GetFileName().ToNarrowString(), app + "settings.ini");
    EXPECT_EQ(std::string(context->GetConfigPath(0)), app + "247_Config.xml");
    EXPECT_EQ(std::string(context->GetConfigPath(1)), app + "DSC_Config.xml");
    EXPECT_EQ(std::string(context->GetConfigPath(2)), "");
    EXPECT_EQ(std::string(context->GetConfigPath(3)), "");
    EXPECT_EQ(std::string(context->GetConfigPath(4)), app + "ST_Config.xml");
    EXPECT_EQ(std::string(context->GetConfigPath(5)), app + "Batch_Config.xml");
    EXPECT_EQ(std::string(context->GetConfigPath(6)), app + "1.lng");
    EXPECT_EQ(std::string(context->GetConfigPath(7)), "");

    // The settings file was named while loading; a later directory does not move it.
    context->SetAppDirectory("elsewhere");
    EXPECT_STREQ(context->GetAppDirectory(), "elsewhere");
    EXPECT_EQ(context->GetFileName().ToNarrowString(), app + "settings.ini");
}

TEST_F(ContextTest, ParentDirectoryRequestLooksOneLevelUp)
{
    auto context = Load();
    context->LoadSettings(true);
    EXPECT_EQ(context->GetFileName().ToNarrowString(), AppDir() + "../settings.ini");
}

TEST_F(ContextTest, LanguageFileFollowsTheSettingOrTheUserInterfaceLanguage)
{
    const struct {
        const char* name;
        const char* settings;
        unsigned langId;
        const char* existing;  // a file made beforehand, or none
        bool existingIsFolder;
        const char* expected;
    } cases[] = {
        {"english (us) with 2000.lng", "", 0x0409, "2000.lng", false, "2000.lng"},
        {"english (us) without it", "", 0x0409, nullptr, false, "1.lng"},
        {"english (uk)", "", 0x0809, "2000.lng", false, "1.lng"},
        {"german", "", 0x0407, "2.lng", false, "2.lng"},
        {"a folder does not count", "", 0x0409, "2000.lng", true, "1.lng"},
        {"configured language", "[GENERAL]\r\nLANGUAGE=4\r\n", 0x0407, "4.lng", false, "4.lng"},
        {"configured language missing", "[GENERAL]\r\nLANGUAGE=4\r\n", 0x0407, "2.lng", false, "1.lng"},
    };
    for (const auto& c : cases) {
        TempDir install;
        system->appDirectory = install.Dir() + HD_PathSeparator();
        install.Write("settings.ini", c.settings);
        if (c.existing) {
            if (c.existingIsFolder)
                std::filesystem::create_directory(install.Path(c.existing));
            else
                install.Write(c.existing, "[REBOOT]\r\nMESSAGE=x\r\n");
        }
        system->langId = static_cast<std::uint16_t>(c.langId);
        auto context = Load();
        EXPECT_EQ(std::string(context->GetConfigPath(CContext::kLanguageFile)), system->appDirectory + c.expected)
            << c.name;
    }
}

TEST_F(ContextTest, LanguageTextsTurnBackslashNIntoLineBreaks)
{
    dir.Write("2000.lng", "[REBOOT]\r\nMESSAGE=Restart\\nnow\\\r\n5=Five\r\n");
    auto context = Load();
    EXPECT_STREQ(context->GetLanguageText("REBOOT", "MESSAGE"), "Restart\nnow\\");
    EXPECT_STREQ(context->GetLanguageTextById("REBOOT", 5), "Five");
    EXPECT_STREQ(context->GetLanguageText("REBOOT", "MISSING"), "");
}

TEST_F(ContextTest, DistributionPointEndsInOneBackslash)
{
    const struct {
        const char* name;
        const char* pathIni;  // none: no path.ini
        std::string expected;
    } cases[] = {
        {"share", "[GENERAL]\r\nDISTRIBUTIONPOINT=\\\\server\\share\r\n", "\\\\server\\share\\"},
        {"already ends in one", "[GENERAL]\r\nDISTRIBUTIONPOINT=\\\\server\\share\\\r\n", "\\\\server\\share\\"},
        {"empty value", "[GENERAL]\r\nDISTRIBUTIONPOINT=\r\n", ""},
        {"no path.ini", nullptr, ""},
    };
    for (const auto& c : cases) {
        TempDir install;
        system->appDirectory = install.Dir() + HD_PathSeparator();
        if (c.pathIni)
            install.Write("path.ini", c.pathIni);
        auto context = Load();
        EXPECT_EQ(std::string(context->GetConfigPath(CContext::kDistributionPoint)), c.expected) << c.name;
    }
}

TEST_F(ContextTest, RetryCountIsAtLeastThree)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1", 3}, {"3", 3}, {"7", 7}, {"-2", 3}};
    for (const auto& c : cases) {
        WriteSettings(std::string("[ERROR]\r\nRETRYCOUNT=") + c.value + "\r\n");
        EXPECT_EQ(Load()->GetRetryCount(), c.expected) << c.value;
    }
}

TEST_F(ContextTest, ProxySettings)
{
    const struct {
        const char* name;
        std::string section;
        bool enabled;
        bool siteConcentrator;
        const char* userName;
    } cases[] = {
        {"enabled without host", "ENABLED=1\r\n", false, true, "CORP\\agent"},
        {"enabled, concentrator 2", "HOST=proxy\r\nENABLED=1\r\nSITECONCENTRATOR=2\r\n", true, false, "CORP\\agent"},
        {"enabled, concentrator 1", "HOST=proxy\r\nENABLED=1\r\nSITECONCENTRATOR=1\r\n", true, true, "CORP\\agent"},
        {"host, not enabled", "HOST=proxy\r\nSITECONCENTRATOR=0\r\n", false, true, "CORP\\agent"},
        {"user configured", "HOST=proxy\r\nENABLED=1\r\nUSERNAME=proxyuser\r\n", true, false, "proxyuser"},
    };
    for (const auto& c : cases) {
        WriteSettings("[PROXYSERVER]\r\n" + c.section + "PORT=8080\r\n");
        auto context = Load();
        EXPECT_EQ(context->GetProxyEnabled(), c.enabled) << c.name;
        EXPECT_EQ(context->GetSiteConcentrator(), c.siteConcentrator) << c.name;
        EXPECT_STREQ(context->GetProxyUserName(), c.userName) << c.name;
        CContext::ProxyInfo* info = context->GetProxyInfo();
        EXPECT_EQ(info != nullptr, c.enabled) << c.name;
        if (info) {
            EXPECT_STREQ(info->host, "proxy");
            EXPECT_EQ(info->port, 8080);
            EXPECT_STREQ(info->userName, c.userName);
        }
    }
}

TEST_F(ContextTest, ProxyUserNameDefaultsToEmptyWhenTheAccountIsUnknown)
{
    system->account.reset();
    EXPECT_STREQ(Load()->GetProxyUserName(), "");
}

TEST_F(ContextTest, DailySafetyCheckHourDefaultFollowsTheEdition)
{
    const struct {
        const char* name;
        bool server;
        int hour;
    } cases[] = {
        {"workstation", false, 10},
        {"server", true, 6},
    };
    for (const auto& c : cases) {
        server = c.server;
        auto context = Load();
        EXPECT_EQ(context->GetDailySafetyCheckHour(), c.hour) << c.name;
        EXPECT_EQ(context->GetWorkstation(), c.hour == 10) << c.name;
        context->SetDailySafetyCheckHour(2);
        context->ResetDailySafetyCheckHour();
        EXPECT_EQ(context->GetDailySafetyCheckHour(), c.hour) << c.name;
    }
}

TEST_F(ContextTest, ValuesComeFromTheirKeys)
{
    WriteSettings(
        "[GENERAL]\r\nDEVICEID=8\r\nUSERNAME=agent\r\nGUID=g-1\r\nACCOUNTGUID=a-2\r\nACCEPTSHUTDOWN=0\r\n"
        "SERVER1=s1\r\nSERVER2=s2\r\nSERVER3=s3\r\nSERVER4=s4\r\nCOMPANYTYPE=3\r\nAGENTMODE=1\r\n"
        "[247CHECK]\r\nACTIVE=0\r\n[DAILYSAFETYCHECK]\r\nACTIVE=0\r\nHOUR=4\r\n[STCHECK]\r\nACTIVE=1\r\n"
        "[ERROR]\r\nRETRYINTERVAL=25\r\n"
        "[PROXYSERVER]\r\nHOST=proxy\r\nENABLED=1\r\nOPENWINDOWSFIREWALL=1\r\nFAILING=1\r\nVERBOSELOGGING=2\r\n"
        "CACHEPATH=C:\\cache\r\nUPSTREAMIPADDRESS=10.0.0.1\r\nUPSTREAMPORT=3128\r\nUPSTREAMUSERNAME=up\r\n"
        "[WINHTTP]\r\nDIRECT=1\r\nSYSTEM_TIMEOUT=1\r\nRECEIVE_TIMEOUT=1000\r\nSEND_TIMEOUT=2000\r\n"
        "CONNECT_TIMEOUT=3000\r\n"
        "[DEBUG]\r\nDISABLE_WINHTTP=1\r\nEVENTLOGCLASSICMODE=1\r\nDUMPEVENTLOG=1\r\n"
        "[PUBLIC]\r\nKEY=" + std::string(600, 'k') + "\r\n");
    auto context = Load();
    EXPECT_EQ(context->GetDeviceId(), 8);
    EXPECT_TRUE(context->HasDeviceId());
    EXPECT_STREQ(context->GetAgentUserName(), "agent");
    EXPECT_STREQ(context->GetGuid(), "g-1");
    EXPECT_TRUE(context->HasGuid());
    EXPECT_STREQ(context->GetAccountGuid(), "a-2");
    EXPECT_FALSE(context->GetAcceptShutdown());
    EXPECT_STREQ(context->GetServer(0), "s1");
    EXPECT_STREQ(context->GetServer(3), "s4");
    EXPECT_STREQ(context->GetServer(5), "s2");
    EXPECT_EQ(context->GetCompanyType(), 3);
    EXPECT_EQ(context->GetAgentMode(), 1);
    EXPECT_TRUE(context->IsAgentModeOnWorkstation());
    EXPECT_FALSE(context->IsCheckActive(CContext::kCheck247));
    EXPECT_FALSE(context->IsCheckActive(CContext::kDailySafetyCheck));
    EXPECT_TRUE(context->IsCheckActive(CContext::kStCheck));
    EXPECT_EQ(context->GetDailySafetyCheckHour(), 4);
    EXPECT_EQ(context->GetRetryInterval(), 25);
    EXPECT_EQ(context->GetOpenFirewall(), 1);
    EXPECT_TRUE(context->GetProxyFailing());
    EXPECT_EQ(context->GetVerboseLogging(), 2);
    EXPECT_STREQ(context->GetCachePath(), "C:\\cache");
    EXPECT_STREQ(context->GetUpstreamAddress(), "10.0.0.1");
    EXPECT_EQ(context->GetUpstreamPort(), 3128);
    EXPECT_STREQ(context->GetUpstreamUserName(), "up");
    EXPECT_TRUE(context->GetDirectConnection());
    EXPECT_TRUE(context->GetSystemTimeout());
    EXPECT_EQ(context->GetReceiveTimeout(), 1000);
    EXPECT_EQ(context->GetSendTimeout(), 2000);
    EXPECT_EQ(context->GetConnectTimeout(), 3000);
    EXPECT_TRUE(context->GetDisableWinHttp());
    EXPECT_TRUE(context->GetEventLogClassicMode());
    EXPECT_TRUE(context->GetDumpEventLog());
    EXPECT_EQ(std::string(context->GetPublicKey()), std::string(511, 'k'));
}

TEST_F(ContextTest, BootTimeFromTheUtilitiesOrTheTickCount)
{
    const struct {
        const char* name;
        std::optional<std::int64_t> utilities;
        std::uint32_t expected;
    } cases[] = {
        {"utilities answer", kContextNow - 7200, static_cast<std::uint32_t>(kContextNow - 7200)},
        {"fallback to the tick count", std::nullopt, static_cast<std::uint32_t>(kContextNow - 4000)},
    };
    for (const auto& c : cases) {
        bootTime = c.utilities;
        winBase->tickCount = 4000 * 1000 + 999;
        EXPECT_EQ(Load()->GetBootTime(), c.expected) << c.name;
    }
}

TEST_F(ContextTest, ReadSectionEntriesInFileOrderOrNoneWhenTooLong)
{
    WriteSettings("[SMALL]\r\nA=1\r\nB=two\r\n[BIG]\r\n" + std::string("K=") + std::string(600, 'v') + "\r\n");
    auto context = Load();
    EXPECT_EQ(context->ReadSectionEntries(CWString("SMALL")), (std::list<std::string>{"A=1", "B=two"}));
    EXPECT_TRUE(context->ReadSectionEntries(CWString("BIG")).empty());
    EXPECT_TRUE(context->ReadSectionEntries(CWString("ABSENT")).empty());
}

TEST_F(ContextTest, OldPasswordsAreMigratedByTheFirstLoadOnly)
{
    const std::string original = std::string("[GENERAL]\r\nPASSWORD=") + kOldSecret + "\r\nALTPASSWORD=" +
                                 kOldSecret + "\r\n[PROXYSERVER]\r\nHOST=proxy\r\nPASSWORD=" + kOldSecret + "\r\n";
    WriteSettings(original);
    {
        auto context = Load();
        EXPECT_STREQ(context->GetPassword(), "secret");
        EXPECT_STREQ(context->GetAlternativePassword(), "secret");
        EXPECT_STREQ(context->GetProxyPassword(), "secret");
    }
    const std::string migrated = Settings();
    EXPECT_EQ(migrated.find(kOldSecret), std::string::npos) << migrated;
    EXPECT_EQ(migrated.find("\r\nPASSWORD="), migrated.find("\r\nPASSWORD=\r\n")) << "account form removed";
    EXPECT_NE(migrated.find("ALTPASSWORD=\r\n"), std::string::npos) << migrated;
    EXPECT_NE(migrated.find("[PROXYSERVER]"), std::string::npos);

    auto again = Load();
    EXPECT_STREQ(again->GetPassword(), "secret");
    EXPECT_STREQ(again->GetProxyPassword(), "secret");
    EXPECT_EQ(Settings(), migrated) << "a second load finds nothing to migrate";
}

TEST_F(ContextTest, WithoutAKeyOldPasswordsStayAndCurrentOnesAreNotRead)
{
    system->key = false;
    const std::string original = std::string("[GENERAL]\r\nPASSWORD=") + kOldSecret +
                                 "\r\nALTUSERKEY=" + kCurrentPassword + "\r\n";
    WriteSettings(original);
    auto context = Load();
    EXPECT_STREQ(context->GetPassword(), "secret");
    EXPECT_STREQ(context->GetAlternativePassword(), "");
    EXPECT_EQ(Settings(), original);

    context->SaveSettings();
    const std::string saved = Settings();
    EXPECT_NE(saved.find(std::string("PASSWORD=") + kOldSecret), std::string::npos) << "old form kept";
    EXPECT_NE(saved.find(std::string("ALTUSERKEY=") + kCurrentPassword), std::string::npos) << "current form kept";
    EXPECT_EQ(saved.find("secret"), std::string::npos) << "nothing in the clear";
}

TEST_F(ContextTest, UpstreamPasswordIsDecrypted)
{
    WriteSettings(std::string("[PROXYSERVER]\r\nUPSTREAMPASSWORD=") + kCurrentPassword + "\r\n");
    EXPECT_STREQ(Load()->GetUpstreamPassword(), "Pa55word!");
}

TEST_F(ContextTest, SaveSettingsWritesPasswordsEncrypted)
{
    auto context = Load();
    context->SetDeviceId(12);
    context->SetAgentUserName("agent");
    context->SetPassword("Pa55word!");
    context->SetAlternativePassword("");
    context->SetProxyEnabled(true);
    context->SetProxyHost("proxy");
    context->SetProxyPort(8080);
    context->SetProxyPassword("Pa55word!");
    context->SetUpstreamPassword("Pa55word!");
    context->SetRetryCount(5);
    context->SaveSettings();

    const std::string saved = Settings();
    EXPECT_EQ(saved.find("Pa55word!"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DEVICEID=12\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string("\r\nUSERKEY=") + kCurrentPassword + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ALTUSERKEY=\r\n"), std::string::npos) << "an empty password is an empty value";
    EXPECT_NE(saved.find("ALTPASSWORD=\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string("UPSTREAMPASSWORD=") + kCurrentPassword), std::string::npos) << saved;
    EXPECT_NE(saved.find("RETRYCOUNT=5\r\n"), std::string::npos) << saved;

    auto reloaded = Load();
    EXPECT_STREQ(reloaded->GetPassword(), "Pa55word!");
    EXPECT_STREQ(reloaded->GetProxyPassword(), "Pa55word!");
    EXPECT_EQ(reloaded->GetDeviceId(), 12);
    EXPECT_EQ(reloaded->GetProxyPort(), 8080);
}

TEST_F(ContextTest, SaveSettingsWithAGuidDropsTheAccountPassword)
{
    WriteSettings(std::string("[GENERAL]\r\nGUID=g-1\r\nUSERKEY=") + kCurrentPassword + "\r\n[PROXYSERVER]\r\nHOST=p\r\n");
    auto context = Load();
    context->SaveSettings();
    const std::string saved = Settings();
    EXPECT_EQ(saved.find("\r\nUSERKEY="), std::string::npos) << saved;
    EXPECT_EQ(saved.find("[PROXYSERVER]"), std::string::npos) << "a disabled proxy's section is removed";
}

// Stored values longer than any password the agent writes are not taken, and saving the
// settings leaves them as they are.
TEST_F(ContextTest, OverlongStoredPasswordsAreNeitherTakenNorSavedOver)
{
    RecordingDebugger log;
    ScopedDebugger scoped(&log);
    const std::string userKey = FakeKeySource::CurrentForm(std::string(520, 'u'));
    const std::string altPassword(1200, 'B');
    WriteSettings("[GENERAL]\r\nUSERKEY=" + userKey + "\r\nALTPASSWORD=" + altPassword + "\r\n");
    auto context = Load();
    EXPECT_STREQ(context->GetPassword(), "");
    EXPECT_STREQ(context->GetAlternativePassword(), "");
    for (const char* what : {"password", "alternative password"}) {
        EXPECT_TRUE(log.Contains(std::string("CContext::LoadSettings cannot read the stored [GENERAL] ") + what +
                                 " whole: it is left as it is"));
    }

    context->SaveSettings();
    const std::string saved = Settings();
    EXPECT_NE(saved.find("\r\nUSERKEY=" + userKey + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nALTPASSWORD=" + altPassword + "\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("ALTUSERKEY"), std::string::npos);
}

// One load checks the key once: a key that does not fit the stored values migrates none of the
// old forms and says so in one line.
TEST_F(ContextTest, WrongKeyMigratesNoPasswordAndLogsOneLine)
{
    RecordingDebugger log;
    ScopedDebugger scoped(&log);
    const std::string otherKeyValue = FakeKeySource::CurrentForm("Pa55word!", "OtherKey-0123456789abcdef");
    const std::string original = "[GENERAL]\r\nUSERKEY=" + otherKeyValue + "\r\nALTPASSWORD=" + kOldSecret +
                                 "\r\n[PROXYSERVER]\r\nHOST=proxy\r\nPASSWORD=" + kOldSecret + "\r\n";
    WriteSettings(original);
    auto context = Load();
    EXPECT_STREQ(context->GetAlternativePassword(), "secret");
    EXPECT_STREQ(context->GetProxyPassword(), "secret");
    EXPECT_EQ(Settings(), original);
    int keyLines = 0;
    for (const std::string& line : log.Lines())
        keyLines += line.find("credential key") != std::string::npos ? 1 : 0;
    EXPECT_EQ(keyLines, 1);
}

}  // namespace
