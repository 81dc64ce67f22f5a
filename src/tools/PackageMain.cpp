// assetscan-package [--language TAG] FOLDER...: what each unpacked Store/MSIX package folder says
// of itself, one line per folder, names resolved from the package's own resource files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "package/PackageReader.h"
#include "platform/posix/DirectoryPackageFiles.h"

namespace {

const char kUsage[] = "usage: assetscan-package [--language TAG] FOLDER...\n";

const char kHelp[] =
    "usage: assetscan-package [--language TAG] FOLDER...\n"
    "Reads each unpacked Store/MSIX package folder (AppxManifest.xml, or a bundle's\n"
    "AppxMetadata/AppxBundleManifest.xml, with resources.pri and pris/resources.<tag>.pri) and prints\n"
    "one line per folder, in UTF-8:\n"
    "  FULLNAME<TAB>KIND<TAB>DISPLAYNAME<TAB>PUBLISHERDISPLAYNAME\n"
    "KIND is main, framework, resource or bundle. Names are resolved for the language TAG (default\n"
    "en-US), as Windows would; a tab or line break inside a name is printed as a space. A name that\n"
    "cannot be resolved falls back: the display name to the package name with its dots as spaces,\n"
    "the publisher's to nothing. A folder without a readable manifest is printed with its folder\n"
    "name in place of the full and display names.\n"
    "Exit codes: 0 every folder was read whole; 2 a folder was malformed (standard error names it\n"
    "and the reason; its line is still printed); 1 bad arguments.\n";

bool IsTag(const std::string& tag)
{
    if (tag.empty() || tag.size() > 85 || tag.front() == '-' || tag.back() == '-')
        return false;
    for (char c : tag)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// A field of the line: no tab or line break inside.
std::string Field(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string BaseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string language = "en-US";
    std::vector<std::string> folders;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--language" || arg.rfind("--language=", 0) == 0)) {
            if (arg == "--language") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "assetscan-package: --language needs a TAG\n%s", kUsage);
                    return 1;
                }
                language = argv[++i];
            } else {
                language = arg.substr(std::strlen("--language="));
            }
            if (!IsTag(language)) {
                std::fprintf(stderr, "assetscan-package: not a language tag: %s\n%s", language.c_str(), kUsage);
                return 1;
            }
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "assetscan-package: unknown option %s\n%s", arg.c_str(), kUsage);
            return 1;
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    int status = 0;
    for (const std::string& folder : folders) {
        CDirectoryPackageFiles files(folder);
        const package::PackageInfo info = package::ReadPackage(files, {language});
        if (!info.whole) {
            std::fprintf(stderr, "assetscan-package: %s: %s\n", folder.c_str(), Field(info.problem).c_str());
            status = 2;
        }
        const std::string fullName = info.manifestRead ? info.fullName : BaseName(folder);
        const std::string displayName = info.manifestRead ? info.manifest.displayName : BaseName(folder);
        std::printf("%s\t%s\t%s\t%s\n", Field(fullName).c_str(), package::KindName(info.manifest.kind),
                    Field(displayName).c_str(), Field(info.manifest.publisherDisplayName).c_str());
    }
    return status;
}
