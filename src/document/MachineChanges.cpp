#include "document/MachineChanges.h"

#include <tinyxml.h>

#include <cstring>
#include <unordered_map>

#include "foundation/CodePages.h"
#include "foundation/XmlBounds.h"
#include "foundation/TextPlatform.h"

namespace {

// Masked by the fingerprint: it differs on every run and never explains an upload.
const char kBootTime[] = "LastBootUpTime";
// Product keys: a change is named, its values are never kept.
const char* const kSecretAttributes[] = {"ProductKey", "MSOfficeKey"};

std::string FoldAscii(const char* text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool IsSecret(const char* name)
{
    for (const char* secret : kSecretAttributes) {
        if (FoldAscii(name) == FoldAscii(secret))
            return true;
    }
    return false;
}

std::optional<std::string> Value(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

const char* TextOf(const TiXmlElement& element)
{
    const char* text = element.GetText();
    return text ? text : "";
}

// One keyed entry of an element: an attribute, an item or an item's child.
template <class T>
struct Keyed {
    std::string key;
    T value;
};

// Pairs two lists by key, a repeated key by its occurrence: calls matched (old, new) and added
// (new) in the new list's order, then removed (old) in the old list's order.
template <class T, class Matched, class Added, class Removed>
void MatchByKey(const std::vector<Keyed<T>>& before, const std::vector<Keyed<T>>& after, Matched matched,
                Added added, Removed removed)
{
    std::vector<bool> paired(before.size(), false);
    // An item's few attributes and values: a map would cost more than the walk over them.
    constexpr size_t kFew = 8;
    if (before.size() <= kFew) {
        for (const auto& entry : after) {
            size_t i = 0;
            while (i < before.size() && (paired[i] || before[i].key != entry.key))
                ++i;
            if (i < before.size()) {
                paired[i] = true;
                matched(before[i].value, entry.value);
            } else {
                added(entry.value);
            }
        }
    } else {
        struct Slot {
            std::vector<size_t> positions;
            size_t used = 0;
        };
        std::unordered_map<std::string, Slot> slots;
        slots.reserve(before.size());
        for (size_t i = 0; i < before.size(); ++i)
            slots[before[i].key].positions.push_back(i);
        for (const auto& entry : after) {
            auto slot = slots.find(entry.key);
            if (slot != slots.end() && slot->second.used < slot->second.positions.size()) {
                const size_t position = slot->second.positions[slot->second.used++];
                paired[position] = true;
                matched(before[position].value, entry.value);
            } else {
                added(entry.value);
            }
        }
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (!paired[i])
            removed(before[i].value);
    }
}

using Attributes = std::vector<Keyed<const TiXmlAttribute*>>;

Attributes AttributesOf(const TiXmlElement& element, bool (*skip)(const char*))
{
    Attributes list;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        if (!skip(a->Name()))
            list.push_back({a->Name(), a});
    }
    return list;
}

std::vector<FieldChange> CompareAttributes(const TiXmlElement& before, const TiXmlElement& after,
                                           bool (*skip)(const char*))
{
    std::vector<FieldChange> fields;
    auto field = [&](const char* name, const char* old, const char* now) {
        // A key's values are not even kept, so that nothing rendering the changes can show them.
        const bool secret = IsSecret(name);
        fields.push_back({name, Value(secret && old ? "" : old), Value(secret && now ? "" : now), secret});
    };
    MatchByKey(
        AttributesOf(before, skip), AttributesOf(after, skip),
        [&](const TiXmlAttribute* old, const TiXmlAttribute* now) {
            if (std::strcmp(old->Value(), now->Value()) != 0)
                field(now->Name(), old->Value(), now->Value());
        },
        [&](const TiXmlAttribute* now) { field(now->Name(), nullptr, now->Value()); },
        [&](const TiXmlAttribute* old) { field(old->Name(), old->Value(), nullptr); });
    return fields;
}

std::vector<std::pair<std::string, std::string>> ListAttributes(const TiXmlElement& item,
                                                                bool (*skip)(const char*))
{
    std::vector<std::pair<std::string, std::string>> list;
    for (const TiXmlAttribute* a = item.FirstAttribute(); a; a = a->Next()) {
        if (!skip(a->Name()))
            list.emplace_back(a->Name(), a->Value());
    }
    return list;
}

using Items = std::vector<Keyed<const TiXmlElement*>>;

// The items of the machine's child section (hardware or software), each with its key.
template <class Key>
Items ItemsOf(const TiXmlElement& machine, const char* section, Key key)
{
    Items items;
    const TiXmlElement* parent = machine.FirstChildElement(section);
    for (const TiXmlElement* item = parent ? parent->FirstChildElement("item") : nullptr; item;
         item = item->NextSiblingElement("item"))
        items.push_back({key(*item), item});
    return items;
}

// A hot fix carries its id as `kb`; one without an id has no text either. Products always
// have a name.
bool IsHotFix(const TiXmlElement& item)
{
    return item.Attribute("kb") != nullptr || *TextOf(item) == '\0';
}

bool Never(const char*)
{
    return false;
}

bool IsHardwareKey(const char* name)
{
    return std::strcmp(name, "type") == 0 || std::strcmp(name, "id") == 0;
}

void CompareSoftware(const TiXmlElement& before, const TiXmlElement& after, std::vector<ItemChange>& out)
{
    // The software list matches names and hot-fix texts ignoring ASCII case, each kind apart.
    auto key = [](const TiXmlElement& item) { return (IsHotFix(item) ? "h" : "p") + FoldAscii(TextOf(item)); };
    auto listed = [&](ItemChange::Kind kind, const TiXmlElement& item) {
        ItemChange change;
        change.kind = kind;
        change.hotFix = IsHotFix(item);
        change.id = TextOf(item);
        change.attributes = ListAttributes(item, Never);
        out.push_back(std::move(change));
    };
    MatchByKey(
        ItemsOf(before, "software", key), ItemsOf(after, "software", key),
        [&](const TiXmlElement* old, const TiXmlElement* now) {
            std::vector<FieldChange> fields = CompareAttributes(*old, *now, Never);
            if (std::strcmp(TextOf(*old), TextOf(*now)) != 0)
                fields.insert(fields.begin(), {"name", TextOf(*old), TextOf(*now)});
            if (fields.empty())
                return;
            ItemChange change;
            change.hotFix = IsHotFix(*now);
            change.id = TextOf(*now);
            change.fields = std::move(fields);
            out.push_back(std::move(change));
        },
        [&](const TiXmlElement* now) { listed(ItemChange::Kind::kAdded, *now); },
        [&](const TiXmlElement* old) { listed(ItemChange::Kind::kRemoved, *old); });
}

std::vector<FieldChange> CompareChildren(const TiXmlElement& before, const TiXmlElement& after)
{
    auto children = [](const TiXmlElement& item) {
        std::vector<Keyed<const TiXmlElement*>> list;
        for (const TiXmlElement* child = item.FirstChildElement(); child; child = child->NextSiblingElement())
            list.push_back({child->Value(), child});
        return list;
    };
    std::vector<FieldChange> fields;
    MatchByKey(
        children(before), children(after),
        [&](const TiXmlElement* old, const TiXmlElement* now) {
            if (std::strcmp(TextOf(*old), TextOf(*now)) != 0)
                fields.push_back({now->Value(), TextOf(*old), TextOf(*now)});
        },
        [&](const TiXmlElement* now) { fields.push_back({now->Value(), std::nullopt, TextOf(*now)}); },
        [&](const TiXmlElement* old) { fields.push_back({old->Value(), TextOf(*old), std::nullopt}); });
    return fields;
}

void CompareHardware(const TiXmlElement& before, const TiXmlElement& after, std::vector<ItemChange>& out)
{
    auto attribute = [](const TiXmlElement& item, const char* name) {
        const char* value = item.Attribute(name);
        return std::string(value ? value : "");
    };
    // Attribute values hold no NUL, so the separator keeps every (type, id) pair apart.
    auto key = [&](const TiXmlElement& item) { return attribute(item, "type") + '\0' + attribute(item, "id"); };
    auto item = [&](ItemChange::Kind kind, const TiXmlElement& element) {
        ItemChange change;
        change.kind = kind;
        change.type = attribute(element, "type");
        change.id = attribute(element, "id");
        return change;
    };
    MatchByKey(
        ItemsOf(before, "hardware", key), ItemsOf(after, "hardware", key),
        [&](const TiXmlElement* old, const TiXmlElement* now) {
            ItemChange change = item(ItemChange::Kind::kChanged, *now);
            change.fields = CompareAttributes(*old, *now, IsHardwareKey);
            for (auto& field : CompareChildren(*old, *now))
                change.fields.push_back(std::move(field));
            if (!change.fields.empty())
                out.push_back(std::move(change));
        },
        [&](const TiXmlElement* now) {
            ItemChange change = item(ItemChange::Kind::kAdded, *now);
            change.attributes = ListAttributes(*now, IsHardwareKey);
            out.push_back(std::move(change));
        },
        [&](const TiXmlElement* old) {
            ItemChange change = item(ItemChange::Kind::kRemoved, *old);
            change.attributes = ListAttributes(*old, IsHardwareKey);
            out.push_back(std::move(change));
        });
}

// Rendering works on the document's narrow text (code page 28591) and converts each finished
// line once.
std::u16string ToLine(const std::string& text)
{
    std::u16string wide;
    HD_PortableMultiByteToWide(HD_CP_28591, text, false, wide);
    for (char16_t& c : wide) {
        if (c < 0x20)
            c = u' ';
    }
    return wide;
}

std::string Quoted(const std::optional<std::string>& value)
{
    return value ? "\"" + *value + "\"" : "(none)";
}

std::string FieldText(const FieldChange& field)
{
    if (!field.secret)
        return field.name + " " + Quoted(field.before) + " -> " + Quoted(field.after);
    const char* what = !field.before ? "added" : !field.after ? "removed" : "changed";
    return field.name + " " + what + " (value not shown)";
}

std::string ItemLabel(const ItemChange& item, bool hardware)
{
    if (hardware)
        return "type " + item.type + " id \"" + item.id + "\"";
    return "\"" + item.id + "\"";
}

void ItemLines(const std::vector<ItemChange>& items, bool hardware, std::vector<std::u16string>& lines)
{
    for (const ItemChange& item : items) {
        const std::string section = hardware ? "hardware" : item.hotFix ? "hot fix" : "software";
        if (item.kind == ItemChange::Kind::kChanged) {
            for (const FieldChange& field : item.fields)
                lines.push_back(ToLine(section + " " + ItemLabel(item, hardware) + ": " + FieldText(field)));
            continue;
        }
        std::string line = section + (item.kind == ItemChange::Kind::kAdded ? " added: " : " removed: ") +
                           ItemLabel(item, hardware);
        for (const auto& [name, value] : item.attributes)
            line += " " + name + "=\"" + value + "\"";
        lines.push_back(ToLine(line));
    }
}

std::string Counts(const char* section, const std::vector<ItemChange>& items)
{
    size_t counts[3] = {0, 0, 0};
    for (const ItemChange& item : items)
        ++counts[static_cast<int>(item.kind)];
    return std::string(section) + " +" + std::to_string(counts[0]) + " -" + std::to_string(counts[1]) + " ~" +
           std::to_string(counts[2]);
}

// Parsing keeps every blank of a text: with TinyXML's default a name that differs only in
// blanks would compare equal and leave its upload unexplained. The setting is process-wide.
class KeepWhiteSpace {
public:
    KeepWhiteSpace() : m_condensed(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(m_condensed); }

private:
    bool m_condensed;
};

}  // namespace

MachineChanges HD_CompareMachines(const TiXmlElement& before, const TiXmlElement& after)
{
    MachineChanges changes;
    CompareSoftware(before, after, changes.software);
    CompareHardware(before, after, changes.hardware);
    changes.attributes =
        CompareAttributes(before, after, [](const char* name) { return std::strcmp(name, kBootTime) == 0; });
    return changes;
}

std::u16string HD_ChangeSummary(const MachineChanges& changes)
{
    std::string text = Counts("software", changes.software) + ", " + Counts("hardware", changes.hardware) +
                       ", attributes ~" + std::to_string(changes.attributes.size());
    for (size_t i = 0; i < changes.attributes.size(); ++i)
        text += (i == 0 ? " (" : ", ") + changes.attributes[i].name;
    if (!changes.attributes.empty())
        text += ")";
    return ToLine(text);
}

std::vector<std::u16string> HD_ChangeLines(const MachineChanges& changes)
{
    std::vector<std::u16string> lines;
    ItemLines(changes.software, false, lines);
    ItemLines(changes.hardware, true, lines);
    for (const FieldChange& field : changes.attributes)
        lines.push_back(ToLine("attribute " + FieldText(field)));
    return lines;
}

CInventoryDocument::CInventoryDocument() = default;
CInventoryDocument::CInventoryDocument(CInventoryDocument&&) noexcept = default;
CInventoryDocument& CInventoryDocument::operator=(CInventoryDocument&&) noexcept = default;
CInventoryDocument::~CInventoryDocument() = default;

CInventoryDocument CInventoryDocument::Parse(const std::string& text)
{
    CInventoryDocument result;
    result.m_error = HD_TooComplexToParse(text, kMaxNesting, kMaxAttributes);
    if (!result.m_error.empty())
        return result;
    result.m_document = std::make_unique<TiXmlDocument>();
    TiXmlDocument& document = *result.m_document;
    {
        KeepWhiteSpace keep;
        // The declaration names ISO-8859-1: bytes stay bytes, as the document was written.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    }
    if (document.Error()) {
        result.m_error = "not well-formed XML (line " + std::to_string(document.ErrorRow()) + ", column " +
                         std::to_string(document.ErrorCol()) + "): " + document.ErrorDesc();
        return result;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || std::strcmp(root->Value(), "assetscan") != 0) {
        result.m_error = "not an asset document: the root element is not \"assetscan\"";
        return result;
    }
    const TiXmlElement* machine = root->FirstChildElement("machine");
    if (!machine)
        result.m_error = "the document holds no machine element";
    // A document of this computer holds one; with two, neither can be told to be this one.
    else if (machine->NextSiblingElement("machine"))
        result.m_error = "the document holds more than one machine element";
    else
        result.m_machine = machine;
    return result;
}

CInventoryDocument CInventoryDocument::Read(const char* path)
{
    std::string text;
    switch (HD_ReadFileUpTo(path, kMaxBytes, text)) {
    case FileRead::kRead:
        return Parse(text);
    case FileRead::kEmpty:
        return Failed("is empty");
    case FileRead::kTooLarge:
        return Failed("is larger than " + std::to_string(kMaxBytes) + " bytes");
    case FileRead::kMissing:
    case FileRead::kUnreadable:
        break;
    }
    return Failed("cannot be read");
}

CInventoryDocument CInventoryDocument::Failed(std::string error)
{
    CInventoryDocument result;
    result.m_error = std::move(error);
    return result;
}
