// Passwords in settings.ini: reading both forms, migrating the old one once, writing encrypted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/CCredentialCipher.h"
#include "config/CCredentialCodec.h"
#include "config/CCredentialSettings.h"
#include "config/CSettings.h"
#include "support/FakeKeySource.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

using Entry = CCredentialSettings::Entry;
using Result = CCredentialSettings::Result;

// "secret" in the old form (filler letters Q, z, b, f, a, q) and "Pa55word!" in the current form
// under the test key.
const char* const kOldSecret = "ElQDxzDvbEkfDxaEmq";
const char* const kCurrentPassword = "kkfehobnbdeipcegfbmpeoladhdpdngo";

// A password of `length` printable characters.
std::string Password(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('!' + i % 90);
    return text;
}

// The old form as the agent wrote it, with 'x' as every filler letter.
std::string OldForm(const std::string& plain)
{
    std::string stored;
    for (unsigned char b : plain) {
        stored += static_cast<char>(CCredentialCodec::kOldFormQuotientFirst + b / CCredentialCodec::kOldFormDivisor);
        stored += static_cast<char>(CCredentialCodec::kOldFormRemainderFirst + b % CCredentialCodec::kOldFormDivisor);
        stored += 'x';
    }
    return stored;
}

std::string RemoveLine(std::string text, const std::string& line)
{
    const auto at = text.find(line + "\r\n");
    if (at != std::string::npos)
        text.erase(at, line.size() + 2);
    return text;
}

std::string LineOf(const std::string& text, const std::string& prefix)
{
    const auto at = text.find("\r\n" + prefix);
    if (at == std::string::npos)
        return "";
    const auto end = text.find("\r\n", at + 2);
    return text.substr(at + 2, end - at - 2);
}

class CredentialSettings : public testing::Test {
protected:
    std::string Setup(const std::string& content)
    {
        m_path = m_dir.Write("settings.ini", content);
        m_store = std::make_unique<CSettings>(CWString(m_path));
        return m_path;
    }
    CCredentialSettings Credentials(CCredentialCipher& cipher) { return {*m_store, cipher}; }
    std::string File() const { return TempDir::ReadFile(m_path); }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<CSettings> m_store;
};

struct MigrationCase {
    const char* name;
    const Entry* entry;
    const char* section;
    const char* oldKey;
    const char* currentKey;
    bool oldKeyStaysEmpty;
};

TEST_F(CredentialSettings, OldFormIsMigratedOnceAndTheRestOfTheFileIsKept)
{
    const MigrationCase cases[] = {
        {"account", &CCredentialSettings::kAccount, "GENERAL", "PASSWORD", "USERKEY", false},
        {"alternative", &CCredentialSettings::kAlternative, "GENERAL", "ALTPASSWORD", "ALTUSERKEY", true},
        {"proxy", &CCredentialSettings::kProxy, "PROXYSERVER", "PASSWORD", "USERKEY", true},
    };
    for (const auto& c : cases) {
        const std::string original = std::string("; agent settings\r\n") + "[FIRST]\r\n" +
                                     "A=1\r\n" + "[" + c.section + "]\r\n" + "DEVICEID=5\r\n" +
                                     c.oldKey + "=" + kOldSecret + "\r\n" + "HOST=proxy.example\r\n" +
                                     "[OTHER]\r\n" + "KEY = spaced value \r\n";
        Setup(original);
        CCredentialCipher cipher(std::make_unique<FakeKeySource>());
        auto credentials = Credentials(cipher);

        char member[256] = "stale";
        EXPECT_EQ(credentials.Load(*c.entry, member, sizeof member), Result::Migrated) << c.name;
        EXPECT_STREQ(member, "secret") << c.name;

        const std::string migrated = File();
        const std::string newLine = LineOf(migrated, std::string(c.currentKey) + "=");
        ASSERT_FALSE(newLine.empty()) << c.name << "\n" << migrated;
        const std::string letters = newLine.substr(std::string(c.currentKey).size() + 1);
        EXPECT_EQ(letters.size(), 32u) << c.name;
        EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnop"), std::string::npos) << c.name;
        EXPECT_EQ(migrated.find(kOldSecret), std::string::npos) << c.name;

        // Apart from the two keys, the file is byte for byte what it was.
        const std::string oldLine = std::string(c.oldKey) + "=" + kOldSecret;
        std::string expected = RemoveLine(original, oldLine);
#ifdef _WIN32
        // Wine's profile functions write every entry back as key=value, blanks trimmed.
        expected.replace(expected.find("KEY = spaced value "), 19, "KEY=spaced value");
#endif
        std::string actual = RemoveLine(migrated, newLine);
        if (c.oldKeyStaysEmpty)
            actual = RemoveLine(actual, std::string(c.oldKey) + "=");
        EXPECT_EQ(actual, expected) << c.name;

        // A second load reads the current form and writes nothing.
        char again[256] = {};
        EXPECT_EQ(credentials.Load(*c.entry, again, sizeof again), Result::Decrypted) << c.name;
        EXPECT_STREQ(again, "secret") << c.name;
        EXPECT_EQ(File(), migrated) << c.name;
    }
}

TEST_F(CredentialSettings, WithoutAKeyTheOldFormStaysAndNothingIsWritten)
{
    const std::string original = std::string("[GENERAL]\r\nPASSWORD=") + kOldSecret + "\r\n";
    Setup(original);
    CCredentialCipher cipher(std::make_unique<FakeKeySource>(false));
    auto credentials = Credentials(cipher);

    char member[256] = {};
    EXPECT_EQ(credentials.Load(CCredentialSettings::kAccount, member, sizeof member), Result::NotMigrated);
    EXPECT_STREQ(member, "secret");
    EXPECT_EQ(File(), original);
    EXPECT_FALSE(credentials.Save(CCredentialSettings::kAccount, member));
    EXPECT_EQ(File(), original) << "nothing is written in the clear";
}

TEST_F(CredentialSettings, CurrentFormIsDecryptedOrLeftEmptyWithoutAKey)
{
    const std::string original = std::string("[GENERAL]\r\nUSERKEY=") + kCurrentPassword +
                                 "\r\nPASSWORD=" + kOldSecret + "\r\n";
    const struct {
        const char* name;
        bool key;
        Result result;
        const char* member;
    } cases[] = {
        {"with key", true, Result::Decrypted, "Pa55word!"},
        {"without key", false, Result::DecryptFailed, ""},
    };
    for (const auto& c : cases) {
        Setup(original);
        CCredentialCipher cipher(std::make_unique<FakeKeySource>(c.key));
        auto credentials = Credentials(cipher);
        char member[256] = "stale";
        EXPECT_EQ(credentials.Load(CCredentialSettings::kAccount, member, sizeof member), c.result) << c.name;
        EXPECT_STREQ(member, c.member) << c.name;
        EXPECT_EQ(File(), original) << c.name << ": the old form is not looked at";
    }
}

TEST_F(CredentialSettings, UpstreamPasswordHasNoOldFormAndKeepsTheMemberWhenAbsent)
{
    const struct {
        const char* name;
        std::string content;
        Result result;
        const char* member;
    } cases[] = {
        {"absent", "[PROXYSERVER]\r\nPASSWORD=" + std::string(kOldSecret) + "\r\n", Result::Empty, "kept"},
        {"empty", "[PROXYSERVER]\r\nUPSTREAMPASSWORD=\r\n", Result::Empty, "kept"},
        {"stored", "[PROXYSERVER]\r\nUPSTREAMPASSWORD=" + std::string(kCurrentPassword) + "\r\n",
         Result::Decrypted, "Pa55word!"},
    };
    for (const auto& c : cases) {
        Setup(c.content);
        CCredentialCipher cipher(std::make_unique<FakeKeySource>());
        auto credentials = Credentials(cipher);
        char member[256] = "kept";
        EXPECT_EQ(credentials.Load(CCredentialSettings::kUpstream, member, sizeof member), c.result) << c.name;
        EXPECT_STREQ(member, c.member) << c.name;
        EXPECT_EQ(File(), c.content) << c.name;
    }
}

TEST_F(CredentialSettings, NothingStoredLeavesTheMemberEmpty)
{
    const std::string original = "[GENERAL]\r\nALTPASSWORD=\r\n";
    Setup(original);
    CCredentialCipher cipher(std::make_unique<FakeKeySource>());
    auto credentials = Credentials(cipher);
    char member[256] = "stale";
    EXPECT_EQ(credentials.Load(CCredentialSettings::kAlternative, member, sizeof member), Result::Empty);
    EXPECT_STREQ(member, "");
    EXPECT_EQ(File(), original);
}

TEST_F(CredentialSettings, SaveWritesTheCurrentFormOrAnEmptyValue)
{
    Setup("");
    CCredentialCipher cipher(std::make_unique<FakeKeySource>());
    auto credentials = Credentials(cipher);
    EXPECT_TRUE(credentials.Save(CCredentialSettings::kAccount, "Pa55word!"));
    EXPECT_TRUE(credentials.Save(CCredentialSettings::kAlternative, ""));
    const std::string file = File();
    EXPECT_NE(file.find(std::string("USERKEY=") + kCurrentPassword + "\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ALTUSERKEY=\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("Pa55word!"), std::string::npos);
}

// Passwords up to the member's 255 bytes come back whole from either form, however long their
// stored text; the migrated value decrypts to the whole password.
TEST_F(CredentialSettings, LongPasswordsAreReadWhole)
{
    const struct {
        const char* name;
        std::string key;
        std::string value;
        Result result;
        std::size_t length;
    } cases[] = {
        {"current form of 113 bytes", "USERKEY", FakeKeySource::CurrentForm(Password(113)), Result::Decrypted, 113},
        {"current form of 255 bytes", "USERKEY", FakeKeySource::CurrentForm(Password(255)), Result::Decrypted, 255},
        {"old form of 86 bytes", "PASSWORD", OldForm(Password(86)), Result::Migrated, 86},
        {"old form of 255 bytes", "PASSWORD", OldForm(Password(255)), Result::Migrated, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setup("[GENERAL]\r\n" + c.key + "=" + c.value + "\r\n");
        CCredentialCipher cipher(std::make_unique<FakeKeySource>());
        auto credentials = Credentials(cipher);
        char member[256] = {};
        EXPECT_EQ(credentials.Load(CCredentialSettings::kAccount, member, sizeof member), c.result);
        EXPECT_EQ(std::string(member), Password(c.length));

        char again[256] = {};
        EXPECT_EQ(credentials.Load(CCredentialSettings::kAccount, again, sizeof again), Result::Decrypted);
        EXPECT_EQ(std::string(again), Password(c.length));
    }
}

// Nothing the agent writes is this long: the value is not taken, not migrated and stays as it is.
TEST_F(CredentialSettings, ValuesLongerThanAnyPasswordAreLeftAlone)
{
    const struct {
        const char* name;
        const Entry* entry;
        std::string key;
        std::string value;
    } cases[] = {
        {"current form filling the read buffer", &CCredentialSettings::kAccount, "USERKEY",
         FakeKeySource::CurrentForm(Password(520))},
        // Its first block alone decrypts to a whole password: the cut value reads as one.
        {"current form filling the read buffer that decrypts to a short text", &CCredentialSettings::kAccount,
         "USERKEY", FakeKeySource::CurrentForm("Pa55word!") + std::string(1000, 'a')},
        {"current form of more than 255 bytes", &CCredentialSettings::kAccount, "USERKEY",
         FakeKeySource::CurrentForm(Password(256))},
        {"upstream current form of more than 255 bytes", &CCredentialSettings::kUpstream, "UPSTREAMPASSWORD",
         FakeKeySource::CurrentForm(Password(300))},
        {"old form filling the read buffer", &CCredentialSettings::kAccount, "PASSWORD", OldForm(Password(400))},
        {"old form of more than 255 bytes", &CCredentialSettings::kAccount, "PASSWORD", OldForm(Password(256))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string section = c.entry == &CCredentialSettings::kUpstream ? "PROXYSERVER" : "GENERAL";
        const std::string original = "[" + section + "]\r\n" + c.key + "=" + c.value + "\r\n";
        Setup(original);
        CCredentialCipher cipher(std::make_unique<FakeKeySource>());
        auto credentials = Credentials(cipher);
        char member[256] = "stale";
        EXPECT_EQ(credentials.Load(*c.entry, member, sizeof member), Result::Cut);
        EXPECT_STREQ(member, "");
        EXPECT_EQ(File(), original);
    }
}

// The key decrypts the values already stored in the current form to text, or it is not the key
// that wrote them and a migration under it would leave passwords nothing can read. Every stored
// position counts: a wrong key may show in any one of them.
TEST_F(CredentialSettings, MigrationOnlyUnderTheKeyOfTheStoredValues)
{
    const char* const otherKey = "OtherKey-0123456789abcdef";
    const Entry& account = CCredentialSettings::kAccount;
    const Entry& alternative = CCredentialSettings::kAlternative;
    const Entry& proxy = CCredentialSettings::kProxy;
    const Entry& upstream = CCredentialSettings::kUpstream;
    const struct {
        const char* name;
        const Entry* position;  // where the current-form value is stored
        std::string stored;
        Result result;
        std::size_t lines;
    } cases[] = {
        {"stored under the same key", &account, FakeKeySource::CurrentForm("Pa55word!"), Result::Migrated, 0},
        {"stored under another key", &account, FakeKeySource::CurrentForm("Pa55word!", otherKey), Result::WrongKey, 1},
        {"longer value under another key", &account, FakeKeySource::CurrentForm(Password(40), otherKey),
         Result::WrongKey, 1},
        {"nothing in the current form to check", &account, "corrupted", Result::Migrated, 0},
        {"stored under the same key", &alternative, FakeKeySource::CurrentForm("Pa55word!"), Result::Migrated, 0},
        {"stored under another key", &alternative, FakeKeySource::CurrentForm("Pa55word!", otherKey),
         Result::WrongKey, 1},
        {"stored under the same key", &proxy, FakeKeySource::CurrentForm("Pa55word!"), Result::Migrated, 0},
        {"stored under another key", &proxy, FakeKeySource::CurrentForm("Pa55word!", otherKey), Result::WrongKey, 1},
        {"stored under the same key", &upstream, FakeKeySource::CurrentForm("Pa55word!"), Result::Migrated, 0},
        {"stored under another key", &upstream, FakeKeySource::CurrentForm("Pa55word!", otherKey),
         Result::WrongKey, 1},
        {"nothing in the current form to check", &upstream, "corrupted", Result::Migrated, 0},
    };
    for (const auto& c : cases) {
        const auto narrow = [](const char16_t* text) { return CWString(text).GetNarrowString(); };
        SCOPED_TRACE(std::string(c.name) + " at " + narrow(c.position->section) + "/" +
                     narrow(c.position->currentKey));
        // The old form of every other password that has one, and the current form at the position.
        std::string original;
        std::vector<const Entry*> migrating;
        for (const char* section : {"GENERAL", "PROXYSERVER"}) {
            original += std::string("[") + section + "]\r\n";
            for (const Entry* entry : {&account, &alternative, &proxy, &upstream}) {
                if (narrow(entry->section) != section)
                    continue;
                if (entry == c.position) {
                    original += narrow(entry->currentKey) + "=" + c.stored + "\r\n";
                } else if (entry->oldKey) {
                    original += narrow(entry->oldKey) + "=" + kOldSecret + "\r\n";
                    migrating.push_back(entry);
                }
            }
        }
        Setup(original);
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        CCredentialCipher cipher(std::make_unique<FakeKeySource>());
        auto credentials = Credentials(cipher);

        for (const Entry* entry : migrating) {
            char member[256] = {};
            EXPECT_EQ(credentials.Load(*entry, member, sizeof member), c.result);
            EXPECT_STREQ(member, "secret") << "the old form needs no key";
        }
        EXPECT_EQ(File() == original, c.result == Result::WrongKey);
        EXPECT_EQ(log.Lines().size(), c.lines) << "one line for all passwords";
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line, "CCredentialSettings::Load the credential key does not decrypt the stored passwords: "
                            "passwords in the old form are left as they are");
        }
    }
}

}  // namespace
