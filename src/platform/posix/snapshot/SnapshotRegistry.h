#pragma once

// A recorded machine's registry: the keys and values of its regedit exports, read-only, behind
// CWinRegWrapper.
//
// Views: on a 64-bit machine HKLM\SOFTWARE is seen by 32-bit callers as HKLM\SOFTWARE\Wow6432Node,
// where the exports keep the 32-bit programs' keys; every other key is one key in both views. A
// handle's view is KEY_WOW64_32KEY / KEY_WOW64_64KEY from its access mask, else that of the key it
// was opened from; the predefined roots are in the view of the scanner, a 32-bit program. Both
// flags at once are rejected with ERROR_INVALID_PARAMETER. On a 32-bit machine the flags change
// nothing.
//
// Subkeys enumerate sorted by name ignoring case, as the registry keeps them; values in the order
// the exports gave them. Names compare ignoring case. Every key has the snapshot's one last-write
// time, since exports carry none. Writes fail with ERROR_ACCESS_DENIED: a recording is not changed
// by replaying it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CWinRegWrapper.h"

class CSnapshotRegistry {
public:
    struct Value {
        DWORD type = REG_NONE;
        std::string data;  // as the registry stores it: text in UTF-16 LE
    };
    struct Key {
        std::u16string name;
        std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name
        std::vector<std::pair<std::u16string, Value>> values;

        Key* Child(std::u16string_view name) const;
        Key& MakeChild(const std::u16string& name);
        void RemoveChild(std::u16string_view name);
        Value* FindValue(std::u16string_view name);
        // The subkeys in enumeration order, for reading by index in constant time.
        const std::vector<const Key*>& Ordered() const;

    private:
        mutable std::vector<const Key*> m_ordered;
        mutable bool m_orderedValid = false;
    };

    CSnapshotRegistry();

    // Adds one export (its bytes; `file` names it in errors). Later exports add to and replace
    // what earlier ones gave; "[-key]" and "name"=- delete. CSnapshotError names the line of a
    // malformed entry.
    void Load(const std::string& bytes, const std::string& file);

    // The root of a predefined key, or none.
    Key* Root(HKEY root);
    const Key* Root(HKEY root) const;
    // The key at a path of backslash-separated names below a root, in the machine's own (64-bit)
    // view; none when absent.
    const Key* Find(HKEY root, std::u16string_view path) const;

    // A 64-bit machine: its HKLM\SOFTWARE has a 32-bit view. True when an export holds
    // HKLM\SOFTWARE\Wow6432Node, unless set otherwise.
    bool IsWow64() const;
    void SetWow64(bool wow64) { m_wow64 = wow64 ? 1 : 0; }
    FILETIME LastWriteTime() const { return m_lastWrite; }
    void SetLastWriteTime(FILETIME time) { m_lastWrite = time; }

    // A new wrapper over this registry, for a holder to own; it shares the registry.
    static CWinRegWrapper* NewWrapper(std::shared_ptr<const CSnapshotRegistry> registry);

    // The keys open through any wrapper over this registry: as the system's, a handle opened
    // through one wrapper is valid in every other (the inventory's steps pass keys around).
    struct OpenKey {
        HKEY root;
        bool view64;
        std::vector<std::u16string> path;  // as opened, before redirection
    };
    mutable std::map<std::uintptr_t, OpenKey> openKeys;
    mutable std::uintptr_t nextHandle = 0x1000;

private:
    std::map<HKEY, Key> m_roots;
    int m_wow64 = -1;  // -1: decided by the content
    FILETIME m_lastWrite;
};

// Value data in the registry's own form.
std::string RegStringData(std::u16string_view text);     // REG_SZ with its terminator
std::string RegDwordData(DWORD value);
