#pragma once

// What changed between two inventories of one machine (the last upload and the new document),
// told structurally: machine attributes by name, hardware items by type and id, software items
// by their text as the software list matches them. Explains an upload; never decides one.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// One value that differs: a machine attribute, or an attribute or child value of an item. Values
// are the document's narrow text (code page 28591); none means absent. A secret (a product key)
// is compared but its values are never kept: both are empty then.
struct FieldChange {
    std::string name;
    std::optional<std::string> before;
    std::optional<std::string> after;
    bool secret = false;
};

// One item added, removed or changed.
struct ItemChange {
    enum class Kind { kAdded, kRemoved, kChanged };
    Kind kind = Kind::kChanged;
    bool hotFix = false;
    std::string type;  // hardware: the item's type
    std::string id;    // hardware: the item's id; software: its text (the new spelling when changed)
    // Added or removed: the item's attributes in document order (hardware without type and id).
    std::vector<std::pair<std::string, std::string>> attributes;
    // Changed: what differs.
    std::vector<FieldChange> fields;
};

struct MachineChanges {
    std::vector<ItemChange> software;  // products and hot fixes
    std::vector<ItemChange> hardware;
    std::vector<FieldChange> attributes;
};

// Compares two machine elements. The last boot time, masked by the fingerprint, is not compared.
// Items are matched by key (a key that repeats is matched by its occurrence: the second with the
// second), so the cost grows with the size of the two elements, not with their product.
MachineChanges HD_CompareMachines(const TiXmlElement& before, const TiXmlElement& after);

// "software +A -R ~C, hardware +A -R ~C, attributes ~N (name, ...)".
std::u16string HD_ChangeSummary(const MachineChanges& changes);
// One line per change, software first, then hardware, then attributes, for example
// `software "Editor": Version "1.0" -> "1.1"`. Secrets are named without values; control
// characters become blanks, as the debug log writes them.
std::vector<std::u16string> HD_ChangeLines(const MachineChanges& changes);

// An asset document read back and parsed: what the comparison needs of it.
class CInventoryDocument {
public:
    // Our documents are five levels deep, their elements have a few dozen attributes and a
    // large machine's takes a few hundred kilobytes. Text beyond these bounds is refused before
    // it is parsed: the parser recurses once a level, and its time grows with the square of the
    // attributes of one element.
    static constexpr size_t kMaxNesting = 16;
    static constexpr size_t kMaxAttributes = 256;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    // Parses document text; any text is accepted, a failure is kept in GetError. A document
    // with more than one machine element has none to compare.
    static CInventoryDocument Parse(const std::string& text);
    // Reads and parses the file at path (narrow, ANSI code page): a regular file of at most
    // kMaxBytes.
    static CInventoryDocument Read(const char* path);

    CInventoryDocument(CInventoryDocument&&) noexcept;
    CInventoryDocument& operator=(CInventoryDocument&&) noexcept;
    ~CInventoryDocument();

    // The first machine element; none when the document was not read or holds no machine.
    const TiXmlElement* GetMachine() const { return m_machine; }
    // Why there is no machine element; empty when there is one.
    const std::string& GetError() const { return m_error; }

private:
    CInventoryDocument();
    static CInventoryDocument Failed(std::string error);

    std::unique_ptr<TiXmlDocument> m_document;
    const TiXmlElement* m_machine = nullptr;
    std::string m_error;
};
