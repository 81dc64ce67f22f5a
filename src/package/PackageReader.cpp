#include "package/PackageReader.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "foundation/XmlBounds.h"
#include "package/PackageText.h"
#include "package/PriFile.h"
#include "package/Sha256.h"

namespace package {
namespace {

// A manifest is a few KB; the largest seen are tens of KB.
const size_t kManifestLimit = 2 * 1024 * 1024;
// TinyXML recurses once per level and compares each attribute with the ones before it.
const size_t kMaxNesting = 64;
const size_t kMaxAttributes = 256;

// The element's name without its namespace prefix.
std::string_view LocalName(const TiXmlElement& element)
{
    std::string_view name = element.Value();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const TiXmlElement* Child(const TiXmlElement& parent, std::string_view name)
{
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
        if (LocalName(*child) == name)
            return child;
    return nullptr;
}

std::string Trim(std::string_view text)
{
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::string();
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

std::string ChildText(const TiXmlElement& parent, std::string_view name)
{
    const TiXmlElement* child = Child(parent, name);
    if (!child)
        return std::string();
    std::string text;
    for (const TiXmlNode* node = child->FirstChild(); node; node = node->NextSibling())
        if (const TiXmlText* part = node->ToText())
            text += part->Value();
    return CleanUtf8(Trim(text));
}

bool ChildIsTrue(const TiXmlElement& parent, std::string_view name)
{
    return EqualNoCase(ChildText(parent, name), "true");
}

std::string Attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? CleanUtf8(Trim(value)) : std::string();
}

// The manifest as UTF-8: a UTF-16 manifest (with its byte order mark) is converted.
std::string ManifestText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string text = Utf16LeToUtf8(bytes.substr(2));
        // The declaration still says UTF-16; TinyXML is told the encoding instead.
        return text;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return std::string(bytes);
}

}  // namespace

const char* KindName(PackageKind kind)
{
    switch (kind) {
    case PackageKind::Main:
        return "main";
    case PackageKind::Framework:
        return "framework";
    case PackageKind::Resource:
        return "resource";
    case PackageKind::Bundle:
        return "bundle";
    }
    return "main";
}

std::string PublisherId(std::string_view publisher)
{
    const std::string utf16 = Utf8ToUtf16Le(publisher);
    Sha256 sha;
    sha.Update(utf16.data(), utf16.size());
    const std::array<uint8_t, 32> digest = sha.Final();
    // 64 bits and one zero bit: 65 bits, 13 groups of 5.
    static const char kCrockford[] = "0123456789abcdefghjkmnpqrstvwxyz";
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | digest[i];
    std::string id;
    for (int group = 0; group < 13; ++group) {
        const int shift = 64 - 5 * (group + 1);  // negative for the last group, which holds the zero bit
        const unsigned value = shift >= 0 ? unsigned(bits >> shift) & 31 : unsigned(bits << -shift) & 31;
        id += kCrockford[value];
    }
    return id;
}

std::string FullName(const PackageIdentity& identity)
{
    return identity.name + '_' + identity.version + '_' + identity.architecture + '_' + identity.resourceId + '_' +
           PublisherId(identity.publisher);
}

bool ParseManifest(std::string_view bytes, PackageManifest& manifest, std::string& reason)
{
    manifest = PackageManifest();
    if (bytes.size() > kManifestLimit) {
        reason = "the manifest is larger than " + std::to_string(kManifestLimit) + " bytes";
        return false;
    }
    // TinyXML trusts a UTF-8 lead byte's length and would step past the text's end after a cut
    // sequence: it gets valid UTF-8 only.
    const std::string text = CleanUtf8(ManifestText(bytes));
    const std::string complex = HD_TooComplexToParse(text, kMaxNesting, kMaxAttributes);
    if (!complex.empty()) {
        reason = "the manifest has " + complex;
        return false;
    }
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root) {
        reason = std::string("the manifest is not well-formed XML: ") + document.ErrorDesc();
        return false;
    }
    const std::string_view rootName = LocalName(*root);
    const bool bundle = rootName == "Bundle";
    if (!bundle && rootName != "Package") {
        reason = "the manifest's root element is " + std::string(rootName).substr(0, 64) + ", not Package or Bundle";
        return false;
    }
    const TiXmlElement* identity = Child(*root, "Identity");
    if (!identity) {
        reason = "the manifest has no Identity";
        return false;
    }
    PackageIdentity& id = manifest.identity;
    id.name = Attribute(*identity, "Name");
    id.publisher = Attribute(*identity, "Publisher");
    id.version = Attribute(*identity, "Version");
    const std::string architecture = LowerAscii(Attribute(*identity, "ProcessorArchitecture"));
    if (!architecture.empty())
        id.architecture = architecture;
    id.resourceId = Attribute(*identity, "ResourceId");
    // Windows names a bundle with the resource id "~".
    if (bundle && id.resourceId.empty())
        id.resourceId = "~";
    if (id.name.empty() || id.publisher.empty() || id.version.empty()) {
        reason = "the manifest's Identity lacks its Name, Publisher or Version";
        return false;
    }
    // Windows takes package names of letters, digits, dots and dashes only; the name is also
    // the display name's fallback, which must never read as a reference.
    if (id.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-") !=
        std::string::npos) {
        reason = "the manifest's Identity Name holds characters other than letters, digits, '.' and '-'";
        return false;
    }
    if (bundle) {
        manifest.kind = PackageKind::Bundle;
    } else if (const TiXmlElement* properties = Child(*root, "Properties")) {
        manifest.displayName = ChildText(*properties, "DisplayName");
        manifest.publisherDisplayName = ChildText(*properties, "PublisherDisplayName");
        if (ChildIsTrue(*properties, "Framework"))
            manifest.kind = PackageKind::Framework;
        else if (ChildIsTrue(*properties, "ResourcePackage"))
            manifest.kind = PackageKind::Resource;
    }
    return true;
}

namespace {

const char kManifestPath[] = "AppxManifest.xml";
const char kBundleManifestPath[] = "AppxMetadata/AppxBundleManifest.xml";

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

std::string NameFallback(const PackageIdentity& identity)
{
    std::string name = identity.name;
    for (char& c : name)
        if (c == '.')
            c = ' ';
    return name;
}

void NoteProblem(PackageInfo& info, const std::string& problem)
{
    if (info.whole) {
        info.whole = false;
        info.problem = problem;
    }
}


// Resource indexes of a few MB are common; language packs are one per installed language. One
// file is held at a time.
const size_t kPriLimit = 32 * 1024 * 1024;
const size_t kMaxPacks = 256;

// The candidates of each reference from the folder's resource indexes: resources.pri, then its
// language packs (pris/resources.<tag>.pri), each read, searched and let go in turn.
struct Gathered {
    std::vector<std::vector<PriCandidate>> candidates;  // per reference
    bool anyIndex = false;                              // an index was read
    std::string problem;                                // the first malformed file's reason
};

Gathered Gather(PackageFiles& files, const PackageIdentity& identity, const std::vector<ResourceReference>& references)
{
    Gathered gathered;
    gathered.candidates.resize(references.size());
    auto note = [&](const std::string& problem) {
        if (gathered.problem.empty())
            gathered.problem = problem;
    };
    std::vector<std::string> paths = {"resources.pri"};
    std::vector<std::string> packs;
    for (const std::string& name : files.List("pris"))
        if (StartsWithNoCase(name, "resources.") && name.size() > 14 &&
            EqualNoCase(name.substr(name.size() - 4), ".pri"))
            packs.push_back(name);
    std::sort(packs.begin(), packs.end());
    if (packs.size() > kMaxPacks)
        packs.resize(kMaxPacks);
    for (const std::string& name : packs)
        paths.push_back("pris/" + name);

    // The package's own map is the main file's primary one, named alike in the packs; maps are
    // not always named after the package.
    std::string ownMap;
    std::string bytes;
    for (const std::string& path : paths) {
        std::string reason;
        const bool main = path == "resources.pri";
        if (!files.Read(path, kPriLimit, bytes, reason)) {
            if (main)
                note(path + ": " + reason);
            continue;
        }
        PriFile pri;
        if (!pri.Open(bytes, reason)) {
            note(path + ": " + reason);
            continue;
        }
        gathered.anyIndex = true;
        if (main && pri.PrimaryMap() >= 0)
            ownMap = pri.Maps()[static_cast<size_t>(pri.PrimaryMap())].name;
        if (ownMap.empty() && pri.FindMap(identity.name) >= 0)
            ownMap = identity.name;
        for (size_t i = 0; i < references.size(); ++i) {
            const ResourceReference& reference = references[i];
            int map = -1;
            if (!reference.ownMap)
                map = pri.FindMap(reference.map);
            else if (!ownMap.empty())
                map = pri.FindMap(ownMap);
            else
                map = pri.PrimaryMap();
            if (map < 0)
                continue;
            std::vector<PriCandidate> some;
            if (!pri.Candidates(static_cast<size_t>(map), reference.path, some, reason)) {
                note(path + ": " + reason);
                continue;
            }
            for (PriCandidate& candidate : some)
                gathered.candidates[i].push_back(std::move(candidate));
        }
    }
    return gathered;
}

}  // namespace

PackageInfo ReadPackage(PackageFiles& files, const std::vector<std::string>& languages)
{
    PackageInfo info;
    std::string bytes;
    std::string reason;
    std::string path = kManifestPath;
    if (!files.Read(path, kManifestLimit, bytes, reason)) {
        std::string bundleReason;
        path = kBundleManifestPath;
        if (!files.Read(path, kManifestLimit, bytes, bundleReason)) {
            info.whole = false;
            info.problem = std::string(kManifestPath) + ": " + reason;
            return info;
        }
    }
    if (!ParseManifest(bytes, info.manifest, reason)) {
        info.manifest = PackageManifest();
        info.whole = false;
        info.problem = path + ": " + reason;
        return info;
    }
    bytes.clear();
    bytes.shrink_to_fit();
    info.manifestRead = true;
    info.fullName = FullName(info.manifest.identity);

    PackageManifest& manifest = info.manifest;
    struct Name {
        std::string* text;
        std::string fallback;
        const char* what;
        bool resolve = false;
        size_t reference = 0;
    };
    Name names[] = {{&manifest.displayName, NameFallback(manifest.identity), "DisplayName"},
                    {&manifest.publisherDisplayName, std::string(), "PublisherDisplayName"}};
    std::vector<ResourceReference> references;
    for (Name& name : names) {
        if (StartsWithNoCase(*name.text, "@{")) {
            NoteProblem(info, std::string(name.what) + " is an indirect string of another package");
            *name.text = name.fallback;
        } else if (StartsWithNoCase(*name.text, "ms-resource:")) {
            ResourceReference reference;
            if (ParseReference(*name.text, reference)) {
                name.resolve = true;
                name.reference = references.size();
                references.push_back(reference);
            } else {
                NoteProblem(info, std::string(name.what) + " " + *name.text + ": it names no resource");
                *name.text = name.fallback;
            }
        }
    }
    if (!references.empty()) {
        const Gathered gathered = Gather(files, manifest.identity, references);
        for (Name& name : names) {
            if (!name.resolve)
                continue;
            const PriCandidate* chosen = ChooseCandidate(gathered.candidates[name.reference], languages);
            // A text that is itself a reference is no name.
            if (chosen && !chosen->value.empty() && !StartsWithNoCase(chosen->value, "ms-resource:") &&
                !StartsWithNoCase(chosen->value, "@{")) {
                *name.text = chosen->value;
                continue;
            }
            std::string why = !gathered.problem.empty() ? gathered.problem
                              : !gathered.anyIndex     ? "the package has no resources.pri"
                              : chosen                 ? "an empty text or another reference"
                                                       : "no resource " + references[name.reference].path +
                                                             " in the package's resource files";
            NoteProblem(info, std::string(name.what) + " " + *name.text + ": " + why);
            *name.text = name.fallback;
        }
        if (!gathered.problem.empty())
            NoteProblem(info, gathered.problem);
    }
    if (manifest.displayName.empty())
        manifest.displayName = NameFallback(manifest.identity);
    return info;
}

}  // namespace package
