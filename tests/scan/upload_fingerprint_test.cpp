#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/CSettings.h"
#include "foundation/MD5.h"
#include "scan/CScan.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

const std::string kRunTimeFailed =
    "CScan::GetMD5OfUploadFile - failed to overwrite runtime, may upload duplicate asset data";
const std::string kBootTimeFailed =
    "CScan::GetMD5OfUploadFile - failed to overwrite LastBootUpTime, may upload duplicate asset data";
const std::string kEmpty = "CScan::GetMD5OfUploadFile - assetscan file is empty, cant get md5";

std::string Document(const std::string& runTime, const std::string& bootTime, const std::string& software = "Editor")
{
    return "<?xml version=\"1.0\" ?>\r\n<assetscan runtime=\"" + runTime +
           "\" version=\"2\">\r\n    <machine ip=\"127.0.0.1\" LastBootUpTime=\"" + bootTime +
           "\">\r\n        <software name=\"" + software + "\" />\r\n    </machine>\r\n</assetscan>\r\n";
}

class UploadFingerprintTest : public ::testing::Test {
protected:
    UploadFingerprintTest() : settings(CWString(dir.File("settings.ini").c_str())), installed(&log) {}

    // A driver over the test's directory, not the process-wide context's.
    std::string AppDirectory() const
    {
        return dir.Dir() + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator));
    }

    // The fingerprint of a document with these bytes.
    CWString Hash(const std::string& bytes, bool* bootTimeMasked = nullptr)
    {
        const std::string path = dir.Write("assetscan.xml", bytes);
        CWString hash;
        CScan scan(AppDirectory(), settings);
        const bool masked = scan.GetMD5OfUploadFile(path.c_str(), hash);
        if (bootTimeMasked != nullptr)
            *bootTimeMasked = masked;
        return hash;
    }

    TempDir dir;
    CSettings settings;
    RecordingDebugger log;
    ScopedDebugger installed;
};

struct MaskCase {
    const char* name;
    std::string document;
    std::string hashed;  // the text whose MD5 the fingerprint is
    bool result;
    std::vector<std::string> lines;
};

const MaskCase kMaskCases[] = {
    {"both values masked", Document("200403121530", "20240305070809.123456+060"),
     Document("XXXXXXXXXXXX", "XXXXXXXXXXXXXX.XXXXXX+XXX"), true, {}},
    // The masks cover a fixed count of characters, whatever the values' lengths.
    {"a longer run time and a shorter boot time",
     "<assetscan runtime=\"2004031215301234\"><machine LastBootUpTime=\"2024\"/><software name=\"Editor\"/></assetscan>",
     "<assetscan runtime=\"XXXXXXXXXXXX1234\"><machine LastBootUpTime=\"XXXXXXXXXXXXXX.XXXXXX+XXXitor\"/></assetscan>",
     true, {}},
    {"no LastBootUpTime attribute",
     "<assetscan runtime=\"200403121530\"><machine ip=\"127.0.0.1\"/></assetscan>",
     "<assetscan runtime=\"XXXXXXXXXXXX\"><machine ip=\"127.0.0.1\"/></assetscan>", false, {kBootTimeFailed}},
    {"no run time", "<assetscan version=\"2\"><machine LastBootUpTime=\"20240305070809.123456+060\"/></assetscan>",
     "<assetscan version=\"2\"><machine LastBootUpTime=\"XXXXXXXXXXXXXX.XXXXXX+XXX\"/></assetscan>", true,
     {kRunTimeFailed}},
    {"neither", "<assetscan/>", "<assetscan/>", false, {kRunTimeFailed, kBootTimeFailed}},
    {"run time too short to mask", "<assetscan runtime=\"20040312\"", "<assetscan runtime=\"20040312\"", false,
     {kRunTimeFailed, kBootTimeFailed}},
    {"exactly enough characters after each prefix",
     "<assetscan runtime=\"200403121530 LastBootUpTime=\"20240305070809.123456+060",
     "<assetscan runtime=\"XXXXXXXXXXXX LastBootUpTime=\"XXXXXXXXXXXXXX.XXXXXX+XXX", true, {}},
    {"only the first occurrences",
     "<assetscan runtime=\"200403121530\" a LastBootUpTime=\"20240305070809.123456+060\" "
     "<assetscan runtime=\"200403121531\" b LastBootUpTime=\"20240305070809.123456+061\"",
     "<assetscan runtime=\"XXXXXXXXXXXX\" a LastBootUpTime=\"XXXXXXXXXXXXXX.XXXXXX+XXX\" "
     "<assetscan runtime=\"200403121531\" b LastBootUpTime=\"20240305070809.123456+061\"",
     true, {}},
    {"prefixes are case-sensitive and need the quote",
     "<AssetScan runtime=\"200403121530\" lastBootUpTime=\"20240305070809.123456+060\" LastBootUpTime=2024030507",
     "<AssetScan runtime=\"200403121530\" lastBootUpTime=\"20240305070809.123456+060\" LastBootUpTime=2024030507",
     false, {kRunTimeFailed, kBootTimeFailed}},
    {"the boot time needs its leading blank",
     "<assetscan runtime=\"200403121530\"\tLastBootUpTime=\"20240305070809.123456+060\"",
     "<assetscan runtime=\"XXXXXXXXXXXX\"\tLastBootUpTime=\"20240305070809.123456+060\"", false, {kBootTimeFailed}},
    {"text ends at the first NUL byte",
     std::string("<assetscan runtime=\"200403121530\"/>\0 LastBootUpTime=\"20240305070809.123456+060\"", 79),
     "<assetscan runtime=\"XXXXXXXXXXXX\"/>", false, {kBootTimeFailed}},
    {"ANSI text hashes as the same bytes", Document("200403121530", "20240305070809.123456+060", "Caf\xe9 \x80"),
     Document("XXXXXXXXXXXX", "XXXXXXXXXXXXXX.XXXXXX+XXX", "Caf\xe9 \x80"), true, {}},
};

TEST_F(UploadFingerprintTest, HashesTheDocumentWithItsFirstRunAndBootTimesMasked)
{
    for (const auto& c : kMaskCases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        bool masked = !c.result;
        const CWString hash = Hash(c.document, &masked);
        EXPECT_EQ(hash.ToNarrowString(), MD5::HexDigest(c.hashed.data(), c.hashed.size()));
        EXPECT_EQ(masked, c.result);
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

TEST_F(UploadFingerprintTest, OnlyRunAndBootTimeChangesKeepTheHash)
{
    const CWString first = Hash(Document("200403121530", "20240305070809.123456+060"));
    EXPECT_EQ(first.Compare(Hash(Document("200404010000", "20240401000000.000000+120"))), 0);
    EXPECT_NE(first.Compare(Hash(Document("200403121530", "20240305070809.123456+060", "Editor 2"))), 0);
    EXPECT_NE(first.Compare(Hash(Document("200403121530", "20240305070809.123456+060") + "\r\n")), 0);
    // Without the boot time, the run time alone is masked.
    const std::string noBoot = "<assetscan runtime=\"200403121530\"><machine/></assetscan>";
    const std::string noBootLater = "<assetscan runtime=\"200412312359\"><machine/></assetscan>";
    EXPECT_EQ(Hash(noBoot).Compare(Hash(noBootLater)), 0);
}

TEST_F(UploadFingerprintTest, EmptyOrUnreadableFileLeavesTheHashAsItWas)
{
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"empty file", dir.Write("empty.xml", "")},
        {"missing file", dir.File("missing.xml")},
        {"a directory", dir.Dir()},
        {"NUL as first byte", dir.Write("nul.xml", std::string("\0<assetscan/>", 13))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        CWString hash(u"previous");
        CScan scan(AppDirectory(), settings);
        EXPECT_FALSE(scan.GetMD5OfUploadFile(c.path.c_str(), hash));
        EXPECT_EQ(hash.ToNarrowString(), "previous");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{kEmpty});
    }
}

TEST_F(UploadFingerprintTest, EmptyFileLogsOnlyWhenVerbose)
{
    RecordingDebugger quiet(false);
    ScopedDebugger replaced(&quiet);
    CWString hash;
    CScan scan(AppDirectory(), settings);
    EXPECT_FALSE(scan.GetMD5OfUploadFile(dir.Write("empty.xml", "").c_str(), hash));
    EXPECT_TRUE(hash.IsEmpty());
    EXPECT_TRUE(quiet.Lines().empty());
}

}  // namespace
