#pragma once

// Unpacked Store/MSIX package folders: identity and kind from AppxManifest.xml (or a bundle's
// AppxMetadata/AppxBundleManifest.xml), display names resolved from resources.pri and the
// language packs beside it. Pure parsing: the folder's files come through PackageFiles, so the
// same code reads a Windows folder, a recording and a Linux directory. Texts are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace package {

enum class PackageKind { Main, Framework, Resource, Bundle };

// "main", "framework", "resource", "bundle".
const char* KindName(PackageKind kind);

struct PackageIdentity {
    std::string name;
    std::string publisher;
    std::string version;                   // four-part, as the manifest writes it
    std::string architecture = "neutral";  // ProcessorArchitecture, lower case; missing: neutral
    std::string resourceId;
};

// The package's own manifest, as written: names may still be ms-resource: references.
struct PackageManifest {
    PackageIdentity identity;
    PackageKind kind = PackageKind::Main;
    std::string displayName;
    std::string publisherDisplayName;
};

// Read access to one package folder. Paths are relative to the folder, with '/' separators.
class PackageFiles {
public:
    virtual ~PackageFiles() = default;
    // The file's bytes, whole, when it is a regular file of at most limit bytes; otherwise false
    // with the reason (missing, not a regular file, too large, unreadable).
    virtual bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) = 0;
    // The names of the regular files directly in folder (e.g. "pris"); empty when there is none.
    virtual std::vector<std::string> List(const std::string& folder) = 0;
};

// Crockford base32 of the first 8 bytes of SHA-256 over the UTF-16LE publisher text, followed by
// one zero bit: 13 lower-case characters ("8wekyb3d8bbwe" for "CN=Microsoft Corporation, ...").
std::string PublisherId(std::string_view publisher);
// Name_Version_Architecture_ResourceId_PublisherId.
std::string FullName(const PackageIdentity& identity);

// Parses a manifest's bytes, bounded in size and nesting before any XML parser recurses. False
// with the reason when it is not a package or bundle manifest. A bundle's resource id is "~", as
// Windows writes it in the bundle's full name.
bool ParseManifest(std::string_view bytes, PackageManifest& manifest, std::string& reason);

// What a package folder says of itself, names resolved for the languages asked for (most wanted
// first, e.g. {"de-DE", "en-US"}).
struct PackageInfo {
    PackageManifest manifest;  // displayName and publisherDisplayName resolved or fallen back
    std::string fullName;
    bool manifestRead = false;  // false: no usable manifest; nothing else is set
    bool whole = true;          // false: something was malformed and a fallback was taken
    std::string problem;        // the first reason when not whole (or the manifest's)
};

// Reads the folder's manifest and resolves its names. A name that cannot be resolved falls back:
// DisplayName to the identity name with its dots as spaces, PublisherDisplayName to the empty
// text. A raw "ms-resource:" or "@{...}" text is never returned as a name.
// Names come from resources.pri and every pris/resources.<tag>.pri together. The languages are
// taken in the order given, each whole before the next: its exact tag, its parents ("de-CH" ->
// "de"), the same language in another region; only when no language of the list has a text: a
// text without a language, then the files' default (highest fallback score), then the first
// (see ChooseCandidate in package/PriFile.h).
PackageInfo ReadPackage(PackageFiles& files, const std::vector<std::string>& languages);

}  // namespace package
