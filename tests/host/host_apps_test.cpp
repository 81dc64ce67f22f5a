#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

#include <filesystem>

#include "inventory/CSoftware.h"
#include "platform/posix/host/HostFlatpaks.h"
#include "platform/posix/host/HostSnaps.h"
#include "support/CapturingDebugger.h"
#include "support/TempDir.h"

#include "HostTrees.h"

namespace fs = std::filesystem;

namespace {

const fs::path kApps = fs::path(ASSETSCAN_TEST_DATA_DIR) / "hosts/apps";

std::string Snap(const char* name)
{
    return ReadText(kApps / "snap" / (std::string(name) + ".yaml"));
}

std::string Flatpak(const char* file)
{
    return ReadText(kApps / "flatpak" / file);
}

std::string Software(const CSoftware& software)
{
    TiXmlElement machine("machine");
    const TiXmlElement* element = software.WriteTo(&machine);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element->Accept(&printer);
    return printer.CStr();
}

// The lines of the log with the root's path left out.
std::vector<std::string> Lines(const CCapturingDebugger& log, const std::string& root)
{
    std::vector<std::string> lines;
    for (const auto& entry : log.entries) {
        std::string text = entry.text;
        for (std::size_t at; (at = text.find(root)) != std::string::npos;)
            text.erase(at, root.size());
        lines.push_back(text);
    }
    return lines;
}

TEST(HostApps, SnapYamlKeepsItsTopLevelScalarsAsText)
{
    struct Case {
        const char* what;
        std::string text;
        SnapYaml expected;  // unused when error is set
        const char* error;
    };
    const Case cases[] = {
        {"real, a quoted version", Snap("http"), {"http", "4.6692016", "", ""}, nullptr},
        {"real, a gadget with nested name keys", Snap("canonical-pc"), {"canonical-pc", "3.2.u-i.1", "gadget", ""}, nullptr},
        {"a title and a sequence at the top level's indentation", Snap("firefox"),
         {"firefox", "133.0.3-1", "", "Firefox"}, nullptr},
        {"a version is text, not a number", "name: a\nversion: 1.10\n", {"a", "1.10", "", ""}, nullptr},
        {"'+' and '~' stay", Snap("code"),
         {"code", "1.96.2+fabd6a6b30b49f79a7aba0f2ad9df9b399473380~ubuntu22.04", "", "Visual Studio Code"}, nullptr},
        {"single quotes and their escape", "name: a\nversion: 'it''s 2'\n", {"a", "it's 2", "", ""}, nullptr},
        {"double-quoted escapes", "name: \"a\\u00e9\\\"b\"\n", {"a\xC3\xA9\"b", "", "", ""}, nullptr},
        {"a comment after a plain value, CR LF lines, a document start",
         "---\r\nname: a\r\nversion: 2.0 # the store's\r\ntype: app\r\n", {"a", "2.0", "app", ""}, nullptr},
        {"no version", "name: a\nsummary: b\n", {"a", "", "", ""}, nullptr},
        {"real, broken: an unterminated quote", Snap("broken"), {}, "line 2: an unterminated quote as version"},
        {"no name", "version: 1\n", {}, "no name"},
        {"a key given twice", "name: a\nname: b\n", {}, "line 2: the key \"name\" given twice"},
        {"a block scalar as the version", "name: a\nversion: |\n  1.0\n", {}, "line 2: a block scalar as version"},
        {"a line without a key", "name: a\njust text\n", {}, "line 2: not a key and value"},
        {"a flow mapping", "{name: a}\n", {}, "line 1: not a key and value"},
        {"text after a quoted value", "name: \"a\" b\n", {}, "line 1: text after a quoted value as name"},
        {"a second document", "name: a\n---\nname: b\n", {}, "line 2: a second document"},
        {"binary", std::string("\x00\x01\xff", 3), {}, "line 1: not a key and value"},
    };
    for (const Case& c : cases) {
        SnapYaml yaml;
        std::string error;
        const bool parsed = ParseSnapYaml(c.text, yaml, error);
        if (c.error) {
            EXPECT_FALSE(parsed) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
            continue;
        }
        EXPECT_TRUE(parsed) << c.what << ": " << error;
        EXPECT_EQ(yaml.name, c.expected.name) << c.what;
        EXPECT_EQ(yaml.version, c.expected.version) << c.what;
        EXPECT_EQ(yaml.type, c.expected.type) << c.what;
        EXPECT_EQ(yaml.title, c.expected.title) << c.what;
    }
}

TEST(HostApps, MetainfoGivesTheUntranslatedNameAndTheNewestRelease)
{
    struct Case {
        const char* what;
        std::string text;
        Metainfo expected;
        const char* error;  // the start of the reason
    };
    const std::string deep = std::string("<component>") + [] {
        std::string nested;
        for (int i = 0; i < 100000; ++i)
            nested += "<p>";
        return nested;
    }();
    std::string attributes = "<component><id>a</id><name";
    for (int i = 0; i < 1000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += ">A</name></component>";
    const Case cases[] = {
        {"real, developer element", Flatpak("com.spotify.Client.appdata.xml"),
         {"com.spotify.Client", "Spotify", "1.2.92.147.g5b8f9367", "Spotify"}, nullptr},
        {"real, developer_name", Flatpak("org.signal.Signal.metainfo.xml"),
         {"org.signal.Signal", "Signal Desktop", "8.20.0", "Signal Foundation"}, nullptr},
        {"real, translated names after the untranslated one", Flatpak("org.kde.kcalc.appdata.xml"),
         {"org.kde.kcalc.desktop", "KCalc", "26.08.0", "KDE"}, nullptr},
        {"real, no releases", Flatpak("com.spotify.Client-2017.appdata.xml"),
         {"com.spotify.Client.desktop", "Spotify", "", "Spotify"}, nullptr},
        {"translated names first, the developer's name before the app's",
         "<component><id>a</id><developer><name>Dev</name></developer><name xml:lang=\"de\">Rechner</name>"
         "<name>Calculator</name><name xml:lang=\"fr\">Calculatrice</name></component>",
         {"a", "Calculator", "", "Dev"}, nullptr},
        {"the newest release, wherever it stands; a timestamp beats a date",
         "<component><id>a</id><name>A</name><releases><release version=\"1.0\" date=\"2020-01-01\"/>"
         "<release version=\"3.0\" timestamp=\"1718000000\"/><release version=\"2.0\" date=\"2024-06-09\"/>"
         "<release date=\"2030-01-01\"/><release version=\"0.1\"/></releases></component>",
         {"a", "A", "3.0", ""}, nullptr},
        {"releases without times: the first", "<component><id>a</id><releases><release version=\"2\"/>"
         "<release version=\"1\"/></releases></component>", {"a", "", "2", ""}, nullptr},
        {"an ISO date with a time", "<component><id>a</id><releases><release version=\"1\" date=\"2019-01-01\"/>"
         "<release version=\"2\" date=\"2019-01-02T10:00:00Z\"/></releases></component>", {"a", "", "2", ""}, nullptr},
        {"a release's references and single quotes",
         "<component><id>a</id><name xml:lang=\"C\">A</name><releases><release version='1.0&#x2B;git&amp;b' "
         "date=\"2024-01-01\"/></releases></component>", {"a", "A", "1.0+git&b", ""}, nullptr},
        {"not well-formed", "<component><id>a</id><name>A</component>", {}, "not well-formed XML"},
        {"not well-formed where nothing is read", "<component><id>a</id><description><p>x</description></component>",
         {}, "not well-formed XML"},
        {"a release's attribute without quotes",
         "<component><id>a</id><releases><release version=1.0/></releases></component>", {}, "not well-formed XML"},
        {"an unknown reference in a release",
         "<component><id>a</id><releases><release version=\"&nbsp;\"/></releases></component>", {}, "not well-formed XML"},
        {"never closed", "<component><id>a</id>", {}, "not well-formed XML"},
        {"deeply nested", deep, {}, "elements nested deeper than 32 levels"},
        {"an element of many attributes", attributes, {}, "an element with more than 64 attributes"},
        {"no component", "<?xml version=\"1.0\"?><application><id>a</id></application>", {}, "no component element"},
        {"empty", "", {}, "not well-formed XML"},
    };
    for (const Case& c : cases) {
        Metainfo info;
        std::string error;
        const bool parsed = ParseMetainfo(c.text, info, error);
        if (c.error) {
            EXPECT_FALSE(parsed) << c.what;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
            continue;
        }
        EXPECT_TRUE(parsed) << c.what << ": " << error;
        EXPECT_EQ(info.id, c.expected.id) << c.what;
        EXPECT_EQ(info.name, c.expected.name) << c.what;
        EXPECT_EQ(info.version, c.expected.version) << c.what;
        EXPECT_EQ(info.developer, c.expected.developer) << c.what;
    }
}

// The snaps of a host as the software list holds them: apps (a classic and a content snap among
// them), the device's gadget and kernel, never bases, the old core or snapd; each the version of
// the revision `current` names, which need not be the newest. Where the mount is absent, snapd's
// files tell what is installed; what cannot be read costs the version and says so.
TEST(HostApps, SnapsOfAHost)
{
    TempDir tree;
    const fs::path root = tree.Path();
    AddSnap(root, "firefox", "5000", Snap("firefox"), false);
    AddSnap(root, "firefox", "4848", Snap("firefox-older"));
    AddSnap(root, "code", "181", Snap("code"));
    AddSnap(root, "http", "x1", Snap("http"));  // snap try
    AddSnap(root, "hello-classic", "2", Snap("hello-classic"));
    AddSnap(root, "gtk-common-themes", "1535", Snap("gtk-common-themes"));
    AddSnap(root, "canonical-pc", "146", Snap("canonical-pc"));
    AddSnap(root, "pc-kernel", "2049", Snap("pc-kernel"));
    AddSnap(root, "core22", "1663", Snap("core22"));
    AddSnap(root, "core", "17200", Snap("core"));
    AddSnap(root, "snapd", "23258", Snap("snapd"));
    AddSnap(root, "broken", "3", Snap("broken"));
    fs::create_directories(root / "snap/bin");
    WriteFile(root / "snap/README", "This directory presents installed snap packages.\n");
    fs::create_directories(root / "snap/dangling");
    fs::create_directory_symlink("7", root / "snap/dangling/current");
    fs::create_directories(root / "snap/looping");
    fs::create_directory_symlink("current", root / "snap/looping/current");
    fs::create_directories(root / "snap/folder/1/meta/snap.yaml");
    fs::create_directory_symlink("1", root / "snap/folder/current");
    fs::create_directories(root / "snap/disabled/9/meta");  // no current link and no record
    // Known from snapd's files only: mounted without a link, or not mounted at all.
    AddSnap(root, "vlc", "3777", "name: vlc\nversion: 3.0.20-1-g2617de71b6\n", false);
    const fs::path sequence = root / "var/lib/snapd/sequence";
    auto record = [](const char* name, std::initializer_list<const char*> revisions, const char* current) {
        std::string text = "{\"sequence\":[";
        for (const char* revision : revisions)
            text += std::string(text.back() == '[' ? "" : ",") + "{\"name\":\"" + name +
                    "\",\"snap-id\":\"XKEcBqPM06H1Z7zGOdG5fbICuf8NWK5R\",\"revision\":\"" + revision + "\"}";
        return text + "],\"current\":\"" + current + "\",\"migrated-hidden\":false,\"migrated-exposed-home\":false}";
    };
    WriteFile(sequence / "vlc.json", record("vlc", {"3777"}, "3777"));
    WriteFile(sequence / "offline.json", record("offline", {"31", "33"}, "33"));
    WriteFile(sequence / "removed.json", "{\"sequence\":[],\"current\":\"unset\"}");
    WriteFile(sequence / "garbage.json", "{\"sequence\":[{\"name\":\"garbage\",");
    WriteFile(sequence / "deep.json", "{\"sequence\":" + std::string(1000000, '['));
    WriteFile(root / "var/lib/snapd/state.json",
              "{\"data\":{\"auth\":{\"users\":[]},\"snaps\":{"
              "\"core20\":{\"type\":\"base\",\"sequence\":[{\"name\":\"core20\",\"revision\":\"2434\"}],"
              "\"active\":true,\"current\":\"2434\"},"
              "\"mounted-elsewhere\":{\"type\":\"app\",\"sequence\":[{\"name\":\"mounted-elsewhere\","
              "\"revision\":\"12\"}],\"active\":true,\"current\":\"12\"}}},"
              "\"changes\":{\"1\":{\"id\":\"1\",\"kind\":\"install-snap\"}},\"tasks\":{}}");

    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(ReadSnapProducts(tree.Dir(), log)), 28591);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(Software(software),
              "<software>"
              "<item InstallState=\"5\">broken</item>"
              "<item Version=\"3.2.u-i.1\" InstallState=\"5\">canonical-pc</item>"
              "<item Version=\"1.96.2+fabd6a6b30b49f79a7aba0f2ad9df9b399473380~ubuntu22.04\" InstallState=\"5\">code</item>"
              "<item InstallState=\"5\">dangling</item>"
              "<item Version=\"132.0.2-1\" InstallState=\"5\">firefox</item>"
              "<item InstallState=\"5\">folder</item>"
              "<item Version=\"0.1-81-g442e511\" InstallState=\"5\">gtk-common-themes</item>"
              "<item Version=\"0.1\" InstallState=\"5\">hello-classic</item>"
              "<item Version=\"4.6692016\" InstallState=\"5\">http</item>"
              "<item InstallState=\"5\">looping</item>"
              "<item InstallState=\"5\">mounted-elsewhere</item>"
              "<item InstallState=\"5\">offline</item>"
              "<item Version=\"5.15.0-127.137\" InstallState=\"5\">pc-kernel</item>"
              "<item Version=\"3.0.20-1-g2617de71b6\" InstallState=\"5\">vlc</item>"
              "</software>");
    const std::vector<std::string> expected = {
        "CHostInstaller cannot read /var/lib/snapd/sequence/deep.json: not valid JSON (at byte 76)",
        "CHostInstaller cannot read /var/lib/snapd/sequence/garbage.json: not valid JSON (at byte 31)",
        "CHostInstaller cannot read /snap/broken/current/meta/snap.yaml: line 2: an unterminated quote as version",
        "CHostInstaller cannot read /snap/dangling/current/meta/snap.yaml: No such file or directory",
        "CHostInstaller skips the snap disabled: no current revision",
        "CHostInstaller cannot read /snap/folder/current/meta/snap.yaml: is a directory",
        "CHostInstaller cannot read /snap/looping/current/meta/snap.yaml: Too many levels of symbolic links",
        "CHostInstaller cannot read /snap/mounted-elsewhere/12/meta/snap.yaml: No such file or directory",
        "CHostInstaller cannot read /snap/offline/33/meta/snap.yaml: No such file or directory",
    };
    EXPECT_EQ(Lines(log, tree.Dir()), expected);
}

// Ubuntu's firefox package only installs the snap: one item, with the version of the snap that
// runs and the package's maintainer.
TEST(HostApps, ASnapBehindATransitionalPackageIsOneItemOfTheSnapsVersion)
{
    TempDir tree;
    WriteFile(tree.Path() / "var/lib/dpkg/status",
              "Package: firefox\nStatus: install ok installed\nArchitecture: amd64\n"
              "Maintainer: Ubuntu Mozilla Team <ubuntu-mozillateam@lists.ubuntu.com>\nVersion: 1:1snap1-0ubuntu5\n");
    AddSnap(tree.Path(), "firefox", "5000", Snap("firefox"));
    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(tree.Dir(), log), 28591);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(Software(software), "<software><item Manufacturer=\"Ubuntu Mozilla Team &lt;ubuntu-mozillateam@lists.ubuntu.com&gt;\" "
                                  "Version=\"133.0.3-1\" InstallState=\"5\">firefox</item></software>");
}

// A host without snapd has nothing to say about snaps.
TEST(HostApps, NoSnapdNoFlatpakNoLines)
{
    TempDir tree;
    WriteFile(tree.Path() / "etc/passwd", "root:x:0:0:root:/root:/bin/bash\n");
    CCapturingDebugger log;
    EXPECT_TRUE(ReadSnapProducts(tree.Dir(), log).empty());
    EXPECT_TRUE(ReadFlatpakProducts(tree.Dir(), log).empty());
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].text;
}

// The apps of the system installation, of each user's and of a configured one: named by their
// metainfo (or their id), never runtimes or extensions; an app two installations hold is listed
// once.
TEST(HostApps, FlatpaksOfAHost)
{
    TempDir tree;
    const fs::path root = tree.Path();
    const fs::path system = root / "var/lib/flatpak";
    AddFlatpak(system, "com.spotify.Client", "Application", "metainfo/com.spotify.Client.metainfo.xml",
               Flatpak("com.spotify.Client.appdata.xml"));
    // The older folder and name, an id with .desktop, translated names.
    AddFlatpak(system, "org.kde.kcalc", "Application", "appdata/org.kde.kcalc.appdata.xml",
               Flatpak("org.kde.kcalc.appdata.xml"));
    AddFlatpak(system, "org.example.Bare", "Application");
    AddFlatpak(system, "org.freedesktop.Platform.GL.default", "Runtime");
    AddFlatpak(system, "org.kde.kcalc.Locale", "Runtime");
    const fs::path gone = system / "app/org.gnome.Gone/x86_64/stable";
    fs::create_directories(gone);
    fs::create_directory_symlink("0123abcd", gone / "active");
    fs::create_directories(system / "app/org.gnome.Removing/x86_64/stable/0123abcd");  // no active
    const fs::path fifo = AddFlatpak(system, "org.example.Fifo", "Application");
    fs::remove(fifo / "metadata");
    ASSERT_EQ(mkfifo((fifo / "metadata").c_str(), 0644), 0);
    AddFlatpak(system, "org.example.Huge", "Application", "metainfo/org.example.Huge.metainfo.xml",
               "<component><id>org.example.Huge</id><name>Huge</name>" + std::string(kMetainfoLimit, ' ') +
                   "</component>");
    AddFlatpak(system, "org.example.Other", "Application", "metainfo/org.example.Other.metainfo.xml",
               "<component><id>org.example.Another</id><name>Another</name></component>");

    WriteFile(root / "etc/passwd", "root:x:0:0:root:/root:/bin/bash\n"
                                   "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                                   "alice:x:1000:1000:Alice,,,:/home/alice:/bin/bash\n"
                                   "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n");
    const fs::path alice = root / "home/alice/.local/share/flatpak";
    AddFlatpak(alice, "com.visualstudio.code", "Application", "metainfo/com.visualstudio.code.metainfo.xml",
               Flatpak("com.visualstudio.code.metainfo.xml"));
    AddFlatpak(alice, "com.spotify.Client", "Application", "metainfo/com.spotify.Client.metainfo.xml",
               Flatpak("com.spotify.Client.appdata.xml"));

    WriteFile(root / "etc/flatpak/installations.d/extra.conf",
              "[Installation \"extra\"]\nPath=/opt/flatpak\nDisplayName=Extra Installation\nStorageType=harddisk\n");
    AddFlatpak(root / "opt/flatpak", "org.signal.Signal", "Application", "metainfo/org.signal.Signal.metainfo.xml",
               Flatpak("org.signal.Signal.metainfo.xml"));

    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(ReadFlatpakProducts(tree.Dir(), log)), 65001);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(Software(software),
              "<software>"
              "<item Manufacturer=\"KDE\" Version=\"26.08.0\" InstallState=\"5\">KCalc</item>"
              "<item Manufacturer=\"Signal Foundation\" Version=\"8.20.0\" InstallState=\"5\">Signal Desktop</item>"
              "<item Manufacturer=\"Spotify\" Version=\"1.2.92.147.g5b8f9367\" InstallState=\"5\">Spotify</item>"
              "<item Manufacturer=\"Microsoft Corporation\" Version=\"1.127.0\" InstallState=\"5\">Visual Studio Code</item>"
              "<item InstallState=\"5\">org.example.Bare</item>"
              "<item InstallState=\"5\">org.example.Huge</item>"
              "<item InstallState=\"5\">org.example.Other</item>"
              "</software>");
    const std::vector<std::string> expected = {
        "CHostInstaller cannot read /var/lib/flatpak/app/org.example.Fifo/x86_64/stable/active/metadata: is a FIFO",
        "CHostInstaller cannot read /var/lib/flatpak/app/org.example.Huge/x86_64/stable/active/files/share/metainfo/"
        "org.example.Huge.metainfo.xml: larger than 4194304 bytes",
        "CHostInstaller cannot read /var/lib/flatpak/app/org.example.Other/x86_64/stable/active/files/share/metainfo/"
        "org.example.Other.metainfo.xml: the metainfo of \"org.example.Another\"",
        "CHostInstaller cannot read /var/lib/flatpak/app/org.gnome.Gone/x86_64/stable/active: No such file or directory",
    };
    EXPECT_EQ(Lines(log, tree.Dir()), expected);
}

} // namespace
