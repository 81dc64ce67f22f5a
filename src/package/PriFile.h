#pragma once

// A package resource index (resources.pri and the language packs beside it): the string
// candidates of a named resource, read straight from the file's bytes. Every count and offset is
// checked against the bytes present, and each lookup walks at most the structures it names, so
// that the work is bounded by the file's size. Versions mrm_pri0, mrm_pri1, mrm_pri2, mrm_pri3
// and mrm_prif share one layout of sections.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace package {

// One candidate value of a resource.
struct PriCandidate {
    std::string language;   // its language qualifier as stored (e.g. "EN-US"); empty: none
    unsigned fallback = 0;  // the fallback score of that qualifier (0 to 1000)
    bool text = false;      // a string; false for a path or embedded data, whose value is left empty
    std::string value;      // UTF-8, whitespace kept as stored, trailing NULs dropped
};

// A resource map of the file: its schema's name ("Microsoft.WindowsNotepad") and unique name
// ("ms-appx://Microsoft.WindowsNotepad/").
struct PriMap {
    std::string name;
    std::string uniqueName;
};

class PriFile {
public:
    // Reads the file's structure; the bytes must stay alive and unchanged while the object is
    // used. False with the reason when it is no PRI file or its structure is malformed.
    bool Open(std::string_view bytes, std::string& reason);

    const std::vector<PriMap>& Maps() const { return m_maps; }
    // The file's primary map (the package's own); -1 when there is none.
    int PrimaryMap() const { return m_primary; }
    // The map whose name, or the host of whose unique name, is `name` without case; -1 if none.
    int FindMap(std::string_view name) const;

    // The candidates of the item at `path` ('/' between scopes, compared without case, the whole
    // path from the map's root) in map `map`. True and no candidates when there is no such item;
    // false with the reason when the structures it needs are malformed.
    bool Candidates(size_t map, std::string_view path, std::vector<PriCandidate>& candidates,
                    std::string& reason) const;

    struct Range {
        size_t offset = 0;  // in the file
        size_t count = 0;   // entries, or bytes for blocks
    };
    struct Schema {
        Range names, scopes, items, unicode, ascii;
    };
    struct Map {
        size_t schema = 0;    // index into m_schemas
        size_t decisions = 0;  // section index of the decision info
        Range types, itemGroups, groups, itemInfos, itemGroupsLarge, groupsLarge, itemInfosLarge, candidates,
            embedded;
    };

private:
    bool ReadSchema(size_t section, Schema& schema, PriMap& names, std::string& reason) const;
    bool ReadMap(size_t section, Map& map, std::string& reason);
    bool FindItem(const Schema& schema, std::string_view path, bool& found, uint32_t& item,
                  std::string& reason) const;
    bool Value(const Map& map, size_t candidate, PriCandidate& out, std::string& reason) const;

    struct Section {
        char identifier[16];
        size_t offset = 0;  // of its data, in the file
        size_t length = 0;  // of its data
    };

    std::string_view m_bytes;
    std::vector<Section> m_sections;
    std::vector<Schema> m_schemas;
    std::vector<PriMap> m_schemaNames;
    std::vector<int> m_schemaOfSection;  // per section: its index in m_schemas, -1 when not read
    std::vector<Map> m_mapData;
    std::vector<PriMap> m_maps;
    int m_primary = -1;
};

// Picks the candidate for the languages asked for, most wanted first. For each language in turn:
// the exact tag, then its parents ("de-CH" -> "de"), then the same language in another region;
// only when no language of the list has a candidate: a candidate without a language, then the
// file's default (the highest fallback score), then the first. Only text candidates count.
// Null when there is no text candidate.
const PriCandidate* ChooseCandidate(const std::vector<PriCandidate>& candidates,
                                    const std::vector<std::string>& languages);

}  // namespace package

namespace package {

// An "ms-resource:" reference taken apart. "ms-resource:Key" is Resources/Key of the package's
// own map; "ms-resource:Scope/Key" and "ms-resource:/Scope/Key" are read from that map's root;
// "ms-resource:///Scope/Key" is the file's primary map; "ms-resource://Name/Scope/Key" is the
// map named Name.
struct ResourceReference {
    bool ownMap = true;   // the package's own (primary) map
    std::string map;      // the map's name when not ownMap
    std::string path;     // from the map's root, '/' between scopes
};
// False when the text is no ms-resource: reference or names no resource.
bool ParseReference(std::string_view text, ResourceReference& reference);

}  // namespace package
