#include "package/PriFile.h"

#include <algorithm>
#include <cstring>

#include "package/PackageText.h"

namespace package {
namespace {

const size_t kHeaderSize = 32;
const size_t kTocEntrySize = 32;
const size_t kSectionHeaderSize = 32;
const size_t kSectionFooterSize = 8;
const size_t kFooterSize = 16;
const uint32_t kFooterMagic = 0xDEFFFADE;

const char* const kVersions[] = {"mrm_pri0", "mrm_pri1", "mrm_pri2", "mrm_pri3", "mrm_prif"};

const char kDescriptorId[] = "[mrm_pridescex]";
const char kSchemaId[] = "[mrm_hschema]  ";
const char kSchemaExId[] = "[mrm_hschemaex] ";
const char kDecisionId[] = "[mrm_decn_info]";
const char kMapId[] = "[mrm_res_map__]";
const char kMap2Id[] = "[mrm_res_map2_]";
const char kDataItemId[] = "[mrm_dataitem] ";

const uint16_t kNoSection = 0xFFFF;
// A package's index holds its own map and those of a few libraries.
const size_t kMaxMaps = 1024;
// Map names are package names; a longer one is cut.
const size_t kMaxMapName = 512;
// Resource names are short keys; a longer path names nothing.
const size_t kMaxPath = 4096;
const size_t kMaxTag = 128;
const uint16_t kLanguageQualifier = 0;

// Value types of a resource map's type table.
enum ValueType : uint32_t { kString = 0, kPath, kEmbedded, kAsciiString, kUtf8String, kAsciiPath, kUtf8Path };

// Checked little-endian reads of the file. Every read states the bytes it needs; a read past the
// end fails instead of reading.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool Has(size_t offset, size_t length) const
    {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    uint8_t U8(size_t offset) const { return static_cast<uint8_t>(m_bytes[offset]); }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8); }
    uint32_t U32(size_t offset) const { return uint32_t(U16(offset)) | uint32_t(U16(offset + 2)) << 16; }
    std::string_view Bytes(size_t offset, size_t length) const { return m_bytes.substr(offset, length); }

private:
    std::string_view m_bytes;
};

bool SameId(const char* identifier, const char* expected)
{
    // Identifiers are 16 bytes; the shorter constants end in the NUL that fills the 16th byte.
    return std::memcmp(identifier, expected, 16) == 0;
}

// A table of `count` entries of `size` bytes at `offset`, within [offset, end).
bool Table(size_t& offset, size_t end, uint64_t count, size_t size, PriFile::Range& range)
{
    if (count > (end - offset) / size)
        return false;
    range.offset = offset;
    range.count = static_cast<size_t>(count);
    offset += range.count * size;
    return true;
}

std::string Utf16Z(std::string_view bytes)
{
    std::string text = Utf16LeToUtf8(bytes);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

}  // namespace

bool PriFile::Open(std::string_view bytes, std::string& reason)
{
    *this = PriFile();
    m_bytes = bytes;
    const Reader in(bytes);
    if (!in.Has(0, kHeaderSize)) {
        reason = "shorter than a PRI header";
        return false;
    }
    bool known = false;
    for (const char* version : kVersions)
        known = known || bytes.substr(0, 8) == version;
    if (!known) {
        reason = "not a PRI file (no mrm_pri header)";
        return false;
    }
    const uint32_t total = in.U32(12);
    const uint32_t toc = in.U32(16);
    const uint32_t first = in.U32(20);
    const uint16_t count = in.U16(24);
    if (total > bytes.size()) {
        reason = "cut: the header says " + std::to_string(total) + " bytes, " + std::to_string(bytes.size()) +
                 " are present";
        return false;
    }
    if (total < kHeaderSize + kFooterSize) {
        reason = "the header gives a file size of " + std::to_string(total) + " bytes";
        return false;
    }
    const std::string_view file = bytes.substr(0, total);
    const Reader all(file);
    if (all.U32(total - kFooterSize) != kFooterMagic || all.U32(total - kFooterSize + 4) != total ||
        file.substr(total - 8) != file.substr(0, 8)) {
        reason = "the footer does not match the header";
        return false;
    }
    if (!all.Has(toc, size_t(count) * kTocEntrySize) || first > total) {
        reason = "the table of sections lies outside the file";
        return false;
    }
    m_bytes = file;
    m_sections.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = toc + i * kTocEntrySize;
        Section& section = m_sections[i];
        std::memcpy(section.identifier, file.data() + entry, 16);
        const uint64_t start = uint64_t(first) + all.U32(entry + 24);
        const uint32_t length = all.U32(entry + 28);
        // The sum is taken in 64 bits: in a 32-bit size_t it could wrap back into the file.
        if (length < kSectionHeaderSize + kSectionFooterSize || start > file.size() ||
            !all.Has(static_cast<size_t>(start), length)) {
            reason = "section " + std::to_string(i) + " lies outside the file";
            return false;
        }
        const size_t at = static_cast<size_t>(start);
        if (std::memcmp(file.data() + at, section.identifier, 16) != 0 || all.U32(at + 24) != length ||
            all.U32(at + length - 4) != length) {
            reason = "section " + std::to_string(i) + " does not match its entry in the table of sections";
            return false;
        }
        section.offset = at + kSectionHeaderSize;
        section.length = length - kSectionHeaderSize - kSectionFooterSize;
    }

    // The descriptor lists the maps and names the primary one; without it every map counts.
    std::vector<size_t> mapSections;
    int primarySection = -1;
    const Section* descriptor = nullptr;
    for (const Section& section : m_sections)
        if (SameId(section.identifier, kDescriptorId)) {
            descriptor = &section;
            break;
        }
    if (descriptor) {
        const size_t at = descriptor->offset;
        if (descriptor->length < 20) {
            reason = "the descriptor section is too short";
            return false;
        }
        const size_t schemas = in.U16(at + 6), decisions = in.U16(at + 8), maps = in.U16(at + 10);
        const uint16_t primary = in.U16(at + 12);
        const size_t lists = schemas + decisions + maps;
        if (20 + lists * 2 > descriptor->length) {
            reason = "the descriptor section lists more sections than it holds";
            return false;
        }
        for (size_t i = 0; i < maps; ++i)
            mapSections.push_back(in.U16(at + 20 + (schemas + decisions + i) * 2));
        if (primary != kNoSection && primary != 0xFFF)
            primarySection = primary;
    } else {
        for (size_t i = 0; i < m_sections.size(); ++i)
            if (SameId(m_sections[i].identifier, kMapId) || SameId(m_sections[i].identifier, kMap2Id))
                mapSections.push_back(i);
    }
    std::vector<bool> listed(m_sections.size(), false);
    for (size_t section : mapSections) {
        if (section < listed.size() && listed[section])
            continue;  // listed twice: one map
        if (section < listed.size())
            listed[section] = true;
        if (m_maps.size() >= kMaxMaps) {
            reason = "more than " + std::to_string(kMaxMaps) + " resource maps";
            return false;
        }
        Map map;
        if (!ReadMap(section, map, reason))
            return false;
        if (static_cast<int>(section) == primarySection)
            m_primary = static_cast<int>(m_maps.size());
        m_mapData.push_back(map);
        m_maps.push_back(m_schemaNames[map.schema]);
    }
    if (m_primary < 0 && m_maps.size() == 1)
        m_primary = 0;
    return true;
}

bool PriFile::ReadSchema(size_t index, Schema& schema, PriMap& names, std::string& reason) const
{
    const Section& section = m_sections[index];
    const bool extended = SameId(section.identifier, kSchemaExId);
    const Reader in(m_bytes);
    const size_t end = section.offset + section.length;
    schema = Schema();
    names = PriMap();
    if (section.length == 0)
        return true;  // some files carry an empty schema: a map without names
    const std::string where = "the schema in section " + std::to_string(index);
    size_t at = section.offset;
    if (section.length < 8) {
        reason = where + " is too short";
        return false;
    }
    const size_t uniqueLength = in.U16(at + 2), nameLength = in.U16(at + 4);
    bool moreHeader = false;
    at += 8;
    if (extended) {
        if (!in.Has(at, 16) || at + 16 > end) {
            reason = where + " is too short";
            return false;
        }
        moreHeader = in.Bytes(at, 16) == std::string_view("[def_hnamesx]  \0", 16);
        at += 16;
    }
    at += 20;  // version and checksum
    const size_t header = uniqueLength * 2 + nameLength * 2 + 26 + (moreHeader ? 4 : 0);
    if (at > end || header > end - at) {
        reason = where + " is too short for its names";
        return false;
    }
    names.uniqueName = Utf16Z(in.Bytes(at, std::min(uniqueLength, kMaxMapName) * 2));
    at += uniqueLength * 2;
    names.name = Utf16Z(in.Bytes(at, std::min(nameLength, kMaxMapName) * 2));
    at += nameLength * 2;
    const uint32_t nameCount = in.U32(at + 6), scopeCount = in.U32(at + 10), itemCount = in.U32(at + 14);
    const uint32_t unicodeLength = in.U32(at + 18);
    at += 26 + (moreHeader ? 4 : 0);
    if (!Table(at, end, nameCount, 12, schema.names) || !Table(at, end, scopeCount, 8, schema.scopes) ||
        !Table(at, end, itemCount, 2, schema.items) || !Table(at, end, unicodeLength, 2, schema.unicode)) {
        reason = where + " holds more names than its bytes";
        return false;
    }
    schema.ascii.offset = at;
    schema.ascii.count = end - at;
    return true;
}

bool PriFile::ReadMap(size_t index, Map& map, std::string& reason)
{
    const std::string where = "the resource map in section " + std::to_string(index);
    if (index >= m_sections.size() ||
        !(SameId(m_sections[index].identifier, kMapId) || SameId(m_sections[index].identifier, kMap2Id))) {
        reason = "the descriptor names section " + std::to_string(index) + " as a resource map, which it is not";
        return false;
    }
    const Section& section = m_sections[index];
    const Reader in(m_bytes);
    const size_t end = section.offset + section.length;
    size_t at = section.offset;
    if (section.length < 32) {
        reason = where + " is too short";
        return false;
    }
    const size_t environment = in.U16(at), schemaSection = in.U16(at + 4), schemaReference = in.U16(at + 6);
    const size_t decisionSection = in.U16(at + 8);
    const size_t types = in.U16(at + 10), itemGroups = in.U16(at + 12), groups = in.U16(at + 14);
    const uint32_t itemInfos = in.U32(at + 16), candidates = in.U32(at + 20);
    const uint32_t embedded = in.U32(at + 24), extension = in.U32(at + 28);
    if (schemaSection >= m_sections.size() || !(SameId(m_sections[schemaSection].identifier, kSchemaId) ||
                                                SameId(m_sections[schemaSection].identifier, kSchemaExId))) {
        reason = where + " names no schema section";
        return false;
    }
    if (decisionSection >= m_sections.size() || !SameId(m_sections[decisionSection].identifier, kDecisionId)) {
        reason = where + " names no decision section";
        return false;
    }
    map.decisions = decisionSection;
    at += 32;
    if (environment + schemaReference > end - at) {
        reason = where + " is too short for its references";
        return false;
    }
    at += environment + schemaReference;
    if (!Table(at, end, types, 8, map.types) || !Table(at, end, itemGroups, 4, map.itemGroups) ||
        !Table(at, end, groups, 4, map.groups) || !Table(at, end, itemInfos, 4, map.itemInfos)) {
        reason = where + " holds more entries than its bytes";
        return false;
    }
    if (extension > end - at) {
        reason = where + " is too short for its large entries";
        return false;
    }
    if (extension >= 12) {
        size_t large = at + 12;
        const size_t largeEnd = at + extension;
        if (!Table(large, largeEnd, in.U32(at), 8, map.itemGroupsLarge) ||
            !Table(large, largeEnd, in.U32(at + 4), 8, map.groupsLarge) ||
            !Table(large, largeEnd, in.U32(at + 8), 8, map.itemInfosLarge)) {
            reason = where + " holds more large entries than its bytes";
            return false;
        }
    }
    at += extension;
    if (!Table(at, end, candidates, 8, map.candidates) || !Table(at, end, embedded, 1, map.embedded)) {
        reason = where + " holds more candidates than its bytes";
        return false;
    }

    if (m_schemaOfSection.empty())
        m_schemaOfSection.assign(m_sections.size(), -1);
    if (m_schemaOfSection[schemaSection] >= 0) {
        map.schema = static_cast<size_t>(m_schemaOfSection[schemaSection]);
        return true;
    }
    Schema schema;
    PriMap names;
    if (!ReadSchema(schemaSection, schema, names, reason))
        return false;
    map.schema = m_schemas.size();
    m_schemas.push_back(schema);
    m_schemaNames.push_back(names);
    m_schemaOfSection[schemaSection] = static_cast<int>(map.schema);
    return true;
}

namespace {

// The name of entry `entry` of a schema's name table, as UTF-8, cut after `limit` characters (a
// name compared with a text of `limit` bytes needs no more); false when it lies outside its block.
bool EntryName(const Reader& in, const PriFile::Schema& schema, size_t entry, size_t limit, std::string& name)
{
    const size_t at = schema.names.offset + entry * 12;
    const size_t length = in.U8(at + 6);
    const uint8_t flags = in.U8(at + 7);
    const size_t offset = in.U16(at + 8) | size_t(flags & 15) << 16;
    if (flags & 0x20) {
        if (offset > schema.ascii.count)
            return false;
        std::string_view block = in.Bytes(schema.ascii.offset + offset, schema.ascii.count - offset);
        // A name longer than 255 characters has the length 0 and ends at its NUL.
        size_t size = length;
        if (!size)
            while (size < block.size() && size <= limit && block[size])
                ++size;
        if (size > block.size())
            return false;
        name = CleanUtf8(block.substr(0, std::min(size, limit + 1)));
        return true;
    }
    if (offset > schema.unicode.count)
        return false;
    std::string_view block = in.Bytes(schema.unicode.offset + offset * 2, (schema.unicode.count - offset) * 2);
    size_t size = length;
    if (!size)
        while (size < block.size() / 2 && size <= limit && (block[2 * size] || block[2 * size + 1]))
            ++size;
    if (size > block.size() / 2)
        return false;
    name = Utf16LeToUtf8(block.substr(0, std::min(size, limit + 1) * 2));
    return true;
}

}  // namespace

bool PriFile::FindItem(const Schema& schema, std::string_view path, bool& found, uint32_t& item,
                       std::string& reason) const
{
    found = false;
    if (schema.names.count == 0)
        return true;
    const Reader in(m_bytes);
    size_t current = 0;  // the root scope
    std::string name;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty())
            continue;
        const bool last = path.find_first_not_of('/') == std::string_view::npos;
        const size_t entry = schema.names.offset + current * 12;
        if (!(in.U8(entry + 7) & 0x10))
            return true;  // an item has no children
        const size_t scope = in.U16(entry + 10);
        if (scope >= schema.scopes.count) {
            reason = "a scope of the schema lies outside its scope table";
            return false;
        }
        const size_t children = in.U16(schema.scopes.offset + scope * 8 + 2);
        const size_t first = in.U16(schema.scopes.offset + scope * 8 + 4);
        if (first > schema.names.count || children > schema.names.count - first) {
            reason = "a scope's children lie outside the schema's name table";
            return false;
        }
        // The table keeps each name's first character in upper case: most children are skipped on it.
        const char initial = part[0] >= 'a' && part[0] <= 'z' ? static_cast<char>(part[0] - 'a' + 'A') : part[0];
        const bool asciiInitial = static_cast<unsigned char>(part[0]) < 0x80;
        bool matched = false;
        for (size_t child = first; child < first + children; ++child) {
            const size_t at = schema.names.offset + child * 12;
            const bool isScope = in.U8(at + 7) & 0x10;
            if (isScope == last)
                continue;
            const uint16_t upper = in.U16(at + 4);
            if (asciiInitial && upper < 0x80 && upper != static_cast<unsigned char>(initial))
                continue;
            if (!EntryName(in, schema, child, part.size(), name)) {
                reason = "a name lies outside the schema's name blocks";
                return false;
            }
            if (!EqualNoCase(name, part))
                continue;
            current = child;
            matched = true;
            break;
        }
        if (!matched)
            return true;
        if (last) {
            item = in.U16(schema.names.offset + current * 12 + 10);
            found = true;
            return true;
        }
    }
    return true;
}

bool PriFile::Value(const Map& map, size_t candidate, PriCandidate& out, std::string& reason) const
{
    const Reader in(m_bytes);
    const size_t at = map.candidates.offset + candidate * 8;
    const uint8_t kind = in.U8(at);
    const size_t typeIndex = in.U8(at + 1);
    if (typeIndex >= map.types.count) {
        reason = "a candidate's value type lies outside the type table";
        return false;
    }
    const uint32_t type = in.U32(map.types.offset + typeIndex * 8 + 4);
    std::string_view data;
    if (kind == 0) {
        const size_t length = in.U16(at + 2);
        const size_t offset = in.U32(at + 4);
        if (offset > map.embedded.count || length > map.embedded.count - offset) {
            reason = "a candidate's data lies outside the map's embedded data";
            return false;
        }
        data = in.Bytes(map.embedded.offset + offset, length);
    } else if (kind == 1) {
        const size_t sourceFile = in.U16(at + 2), item = in.U16(at + 4), sectionIndex = in.U16(at + 6);
        if (sourceFile != 0)
            return true;  // held by another file, which names are never read from
        if (sectionIndex >= m_sections.size() || !SameId(m_sections[sectionIndex].identifier, kDataItemId)) {
            reason = "a candidate names no data item section";
            return false;
        }
        const Section& section = m_sections[sectionIndex];
        if (section.length < 12) {
            reason = "a data item section is too short";
            return false;
        }
        const size_t strings = in.U16(section.offset + 4), blobs = in.U16(section.offset + 6);
        const size_t total = in.U32(section.offset + 8);
        const size_t stored = section.offset + 12 + strings * 4 + blobs * 8;
        if (stored > section.offset + section.length || total > section.offset + section.length - stored) {
            reason = "a data item section holds more than its bytes";
            return false;
        }
        size_t offset, length;
        if (item < strings) {
            offset = in.U16(section.offset + 12 + item * 4);
            length = in.U16(section.offset + 12 + item * 4 + 2);
        } else if (item < strings + blobs) {
            const size_t entry = section.offset + 12 + strings * 4 + (item - strings) * 8;
            offset = in.U32(entry);
            length = in.U32(entry + 4);
        } else {
            reason = "a candidate's data item lies outside its section";
            return false;
        }
        if (offset > total || length > total - offset) {
            reason = "a data item lies outside its section's data";
            return false;
        }
        data = in.Bytes(stored + offset, length);
    } else {
        reason = "a candidate of unknown kind " + std::to_string(kind);
        return false;
    }
    switch (type) {
    case kString:
        out.text = true;
        out.value = Utf16Z(data);
        break;
    case kAsciiString:
    case kUtf8String:
        out.text = true;
        out.value = CleanUtf8(data);
        while (!out.value.empty() && out.value.back() == '\0')
            out.value.pop_back();
        break;
    default:
        out.text = false;
        break;
    }
    return true;
}

bool PriFile::Candidates(size_t mapIndex, std::string_view path, std::vector<PriCandidate>& candidates,
                         std::string& reason) const
{
    candidates.clear();
    if (mapIndex >= m_mapData.size())
        return true;
    if (path.size() > kMaxPath)
        return true;
    const Map& map = m_mapData[mapIndex];
    bool found = false;
    uint32_t item = 0;
    if (!FindItem(m_schemas[map.schema], path, found, item, reason))
        return false;
    if (!found)
        return true;

    const Reader in(m_bytes);
    // The item's entry: groups of consecutive items share a run of item entries.
    const size_t groupCount = map.groups.count + map.groupsLarge.count;
    const size_t infoCount = map.itemInfos.count + map.itemInfosLarge.count;
    size_t info = infoCount;
    for (size_t i = 0; i < map.itemGroups.count + map.itemGroupsLarge.count && info == infoCount; ++i) {
        const bool large = i >= map.itemGroups.count;
        const size_t entry = large ? map.itemGroupsLarge.offset + (i - map.itemGroups.count) * 8
                                   : map.itemGroups.offset + i * 4;
        const size_t firstItem = large ? in.U32(entry) : in.U16(entry);
        const size_t group = large ? in.U32(entry + 4) : in.U16(entry + 2);
        size_t count = 1, firstInfo;
        if (group < map.groups.count) {
            count = in.U16(map.groups.offset + group * 4);
            firstInfo = in.U16(map.groups.offset + group * 4 + 2);
        } else if (group < groupCount) {
            const size_t at = map.groupsLarge.offset + (group - map.groups.count) * 8;
            count = in.U32(at);
            firstInfo = in.U32(at + 4);
        } else {
            firstInfo = group - groupCount;  // a group of one item entry
        }
        if (item >= firstItem && item - firstItem < count) {
            const uint64_t at = uint64_t(firstInfo) + (item - firstItem);  // no wrap in a 32-bit size_t
            info = at < infoCount ? static_cast<size_t>(at) : infoCount;
        }
    }
    if (info >= infoCount)
        return true;  // the schema names an item this map holds no values for
    const bool largeInfo = info >= map.itemInfos.count;
    const size_t infoAt =
        largeInfo ? map.itemInfosLarge.offset + (info - map.itemInfos.count) * 8 : map.itemInfos.offset + info * 4;
    const size_t decision = largeInfo ? in.U32(infoAt) : in.U16(infoAt);
    const size_t firstCandidate = largeInfo ? in.U32(infoAt + 4) : in.U16(infoAt + 2);

    // The decision: one qualifier set per candidate.
    const Section& section = m_sections[map.decisions];
    const size_t base = section.offset, end = section.offset + section.length;
    if (section.length < 12) {
        reason = "the decision section is too short";
        return false;
    }
    size_t at = base + 12;
    Range decisions, sets, qualifiers, distinct, indexes, values;
    if (!Table(at, end, in.U16(base + 6), 4, decisions) || !Table(at, end, in.U16(base + 4), 4, sets) ||
        !Table(at, end, in.U16(base + 2), 8, qualifiers) || !Table(at, end, in.U16(base), 12, distinct) ||
        !Table(at, end, in.U16(base + 8), 2, indexes) || !Table(at, end, in.U16(base + 10), 2, values)) {
        reason = "the decision section holds more entries than its bytes";
        return false;
    }
    if (decision >= decisions.count) {
        reason = "an item's decision lies outside the decision table";
        return false;
    }
    const size_t firstSet = in.U16(decisions.offset + decision * 4);
    const size_t setCount = in.U16(decisions.offset + decision * 4 + 2);
    if (firstSet > indexes.count || setCount > indexes.count - firstSet ||
        firstCandidate > map.candidates.count || setCount > map.candidates.count - firstCandidate) {
        reason = "an item's candidates lie outside their tables";
        return false;
    }
    // Sets may share qualifiers and candidates may share data, but a decision that visits more
    // qualifiers than the index table holds, or values far more than the file's bytes, loops
    // over the same entries: malformed, and refused before it costs more than the file's size.
    size_t qualifierVisits = 0;
    size_t valueBytes = 0;
    for (size_t k = 0; k < setCount; ++k) {
        PriCandidate candidate;
        const size_t set = in.U16(indexes.offset + (firstSet + k) * 2);
        if (set >= sets.count) {
            reason = "a qualifier set lies outside its table";
            return false;
        }
        const size_t firstQualifier = in.U16(sets.offset + set * 4);
        const size_t qualifierCount = in.U16(sets.offset + set * 4 + 2);
        if (firstQualifier > indexes.count || qualifierCount > indexes.count - firstQualifier) {
            reason = "a qualifier set's qualifiers lie outside the index table";
            return false;
        }
        qualifierVisits += qualifierCount;
        if (qualifierVisits > indexes.count + setCount) {
            reason = "a decision's qualifier sets visit more qualifiers than the index table holds";
            return false;
        }
        for (size_t j = 0; j < qualifierCount; ++j) {
            const size_t qualifier = in.U16(indexes.offset + (firstQualifier + j) * 2);
            if (qualifier >= qualifiers.count) {
                reason = "a qualifier lies outside its table";
                return false;
            }
            const size_t q = qualifiers.offset + qualifier * 8;
            const size_t which = in.U16(q);
            if (which >= distinct.count) {
                reason = "a qualifier's value lies outside its table";
                return false;
            }
            const size_t d = distinct.offset + which * 12;
            if (in.U16(d + 2) != kLanguageQualifier)
                continue;
            const size_t valueOffset = in.U32(d + 8);
            if (valueOffset > values.count) {
                reason = "a qualifier's value lies outside the value block";
                return false;
            }
            std::string_view block = in.Bytes(values.offset + valueOffset * 2, (values.count - valueOffset) * 2);
            // A language tag is short (BCP 47 allows 85 characters): a longer value is cut.
            size_t length = 0;
            while (length < block.size() / 2 && length < kMaxTag && (block[2 * length] || block[2 * length + 1]))
                ++length;
            candidate.language = Utf16LeToUtf8(block.substr(0, length * 2));
            candidate.fallback = in.U16(q + 4);
        }
        if (!Value(map, firstCandidate + k, candidate, reason))
            return false;
        valueBytes += candidate.value.size() + candidate.language.size();
        if (valueBytes > 4 * m_bytes.size() + 65536) {
            reason = "an item's candidates repeat the same data beyond the file's size";
            return false;
        }
        candidates.push_back(std::move(candidate));
    }
    return true;
}

int PriFile::FindMap(std::string_view name) const
{
    for (size_t i = 0; i < m_maps.size(); ++i) {
        std::string_view host = m_maps[i].uniqueName;
        const size_t scheme = host.find("://");
        if (scheme != std::string_view::npos)
            host = host.substr(scheme + 3);
        while (!host.empty() && host.back() == '/')
            host.remove_suffix(1);
        if (EqualNoCase(m_maps[i].name, name) || EqualNoCase(host, name))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

std::string_view PrimaryTag(std::string_view tag)
{
    return tag.substr(0, tag.find('-'));
}

}  // namespace

const PriCandidate* ChooseCandidate(const std::vector<PriCandidate>& candidates,
                                    const std::vector<std::string>& languages)
{
    auto withLanguage = [&](std::string_view tag) -> const PriCandidate* {
        for (const PriCandidate& c : candidates)
            if (c.text && !c.language.empty() && EqualNoCase(c.language, tag))
                return &c;
        return nullptr;
    };
    for (const std::string& wanted : languages) {
        if (wanted.empty())
            continue;
        std::string_view tag = wanted;
        // The tag itself, then each parent: "zh-Hant-TW", "zh-Hant", "zh".
        for (;;) {
            if (const PriCandidate* c = withLanguage(tag))
                return c;
            const size_t dash = tag.rfind('-');
            if (dash == std::string_view::npos)
                break;
            tag = tag.substr(0, dash);
        }
        for (const PriCandidate& c : candidates)
            if (c.text && !c.language.empty() && EqualNoCase(PrimaryTag(c.language), PrimaryTag(wanted)))
                return &c;
    }
    for (const PriCandidate& c : candidates)
        if (c.text && c.language.empty())
            return &c;
    const PriCandidate* best = nullptr;
    for (const PriCandidate& c : candidates)
        if (c.text && (!best || c.fallback > best->fallback))
            best = &c;
    return best;
}

}  // namespace package

namespace package {

bool ParseReference(std::string_view text, ResourceReference& reference)
{
    reference = ResourceReference();
    const std::string_view scheme = "ms-resource:";
    if (text.size() < scheme.size() || !EqualNoCase(text.substr(0, scheme.size()), scheme))
        return false;
    std::string_view rest = text.substr(scheme.size());
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (!authority.empty()) {
            reference.ownMap = false;
            reference.map = std::string(authority);
        }
        reference.path = std::string(rest);
    } else if (!rest.empty() && rest[0] == '/') {
        reference.path = std::string(rest.substr(1));
    } else if (rest.find('/') != std::string_view::npos) {
        reference.path = std::string(rest);
    } else {
        if (rest.empty())
            return false;
        reference.path = "Resources/" + std::string(rest);
    }
    while (!reference.path.empty() && reference.path.back() == '/')
        reference.path.pop_back();
    return reference.path.find_first_not_of('/') != std::string::npos;
}

}  // namespace package
