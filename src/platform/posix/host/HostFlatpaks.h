#pragma once

// The flatpak apps installed on this Linux host, read from their installations on disk (never by
// running flatpak): the system one, each user's, and those /etc/flatpak/installations.d adds.

#include <string>
#include <vector>

#include "platform/posix/host/HostInstaller.h"

class CDebugger;

// What an app's AppStream metainfo says of it: the component id, the untranslated name, the
// version of the newest release (by timestamp or date, wherever it stands in the list) and the
// developer's untranslated name. Empty fields where the file has none.
struct Metainfo {
    std::string id;
    std::string name;
    std::string version;
    std::string developer;
};

// A metainfo of a few pages; translations of a large app make some ten times that.
constexpr std::size_t kMetainfoLimit = 4u << 20;

// Parses a metainfo file's text. Text nested deeper than any metainfo, with an element of very
// many attributes, that is not well-formed or whose root is no component is refused (false, with
// the reason in `error`) before or instead of being parsed.
bool ParseMetainfo(const std::string& text, Metainfo& info, std::string& error);

// The apps (never runtimes or extensions) each installation deploys: named by their metainfo,
// or by their id where it has none, with its newest release as the version. Each user's apps
// are listed with the system's (the software list merges one name once). A dangling deployment,
// an unreadable metadata or metainfo costs only that app (or its name) and one debug-log line.
std::vector<CHostInstaller::Product> ReadFlatpakProducts(const std::string& root, CDebugger& log);
