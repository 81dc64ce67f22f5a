#pragma once

// A registry in memory behind CWinRegWrapper: keys with values of every type and last-write
// times, the two views of a 32-bit process on 64-bit Windows, access checks per handle, a count
// of open handles, and failures on demand.
//
//   CFakeRegistry registry;                       // the content, shared with its wrappers
//   registry.SetString(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Name", "x");
//   CRegistry reg(HKEY_LOCAL_MACHINE, log, registry.NewWrapper());
//   ...
//   EXPECT_EQ(registry.OpenHandles(), 0);
//
// Views: HKLM\SOFTWARE is kept apart per view (the redirection a 32-bit process sees); every
// other path is one key seen through both. A handle's view is KEY_WOW64_32KEY / KEY_WOW64_64KEY
// from its access mask, else that of the key it was opened from; the predefined roots are in the
// process's own view, the 32-bit one. Both flags at once are rejected with
// ERROR_INVALID_PARAMETER. Subkeys and values enumerate in the order they were added; names
// compare ignoring ASCII case. Key names are kept in UTF-16, as the registry keeps them: the
// narrow (A) functions and the narrow content calls take and give them in the fake's ANSI code
// page, Latin-1 (characters above U+00FF become "?"); the wide functions and the content calls
// with a wide path keep every character. Value names and text data given to the wide functions
// are stored in narrow form.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CWinRegWrapper.h"

enum FakeRegView { kView32, kView64 };

class CFakeRegistry {
public:
    struct Value {
        DWORD type = REG_NONE;
        std::string data;
    };
    struct Key {
        std::vector<std::pair<std::u16string, std::unique_ptr<Key>>> subkeys;
        std::vector<std::pair<std::string, Value>> values;
        FILETIME lastWrite{};
        // Lower-cased name -> the first subkey of that name, so that a key with tens of
        // thousands of subkeys opens them in constant time. Kept by AddSubKey and RemoveSubKey.
        std::unordered_map<std::u16string, Key*> index;

        Key& AddSubKey(const std::u16string& name);
        // False when there is no subkey of that name.
        bool RemoveSubKey(const std::u16string& name);
    };
    struct Handle {
        FakeRegView view;
        HKEY root;
        std::vector<std::u16string> path;
        REGSAM access;
    };
    struct Failure {
        LONG error;
        int skip;   // calls that succeed first
        int times;  // failing calls after those; -1: all
    };
    struct State {
        std::map<std::pair<HKEY, int>, Key> trees;
        std::map<std::uintptr_t, Handle> handles;
        std::uintptr_t nextHandle = 0x1000;
        std::map<std::string, Failure> failures;
        std::vector<std::string> calls;
        FILETIME now{0xD53E8000, 0x01D9A1B2};
        bool wow64 = true;
    };

    CFakeRegistry();

    // A new wrapper over this registry, for a holder to own.
    CWinRegWrapper* NewWrapper() const;

    // ---- Content ----
    // Paths in narrow form are Latin-1; the wide forms name keys outside it.
    void CreateKey(FakeRegView view, HKEY root, const std::string& path);
    void CreateKey(FakeRegView view, HKEY root, const std::u16string& path);
    // A subkey with any name, even one the registry would refuse (empty, over 255 characters).
    void CreateSubKey(FakeRegView view, HKEY root, const std::string& parentPath, const std::string& name);
    void SetValue(FakeRegView view, HKEY root, const std::string& path, const std::string& name, DWORD type,
                  const std::string& data);
    void SetValue(FakeRegView view, HKEY root, const std::u16string& path, const std::string& name, DWORD type,
                  const std::string& data);
    // REG_SZ with its terminator.
    void SetString(FakeRegView view, HKEY root, const std::string& path, const std::string& name,
                   const std::string& text);
    void SetString(FakeRegView view, HKEY root, const std::u16string& path, const std::string& name,
                   const std::string& text);
    void SetDword(FakeRegView view, HKEY root, const std::string& path, const std::string& name, DWORD value);
    void SetLastWriteTime(FakeRegView view, HKEY root, const std::string& path, FILETIME time);
    bool HasKey(FakeRegView view, HKEY root, const std::string& path) const;
    std::optional<Value> GetValue(FakeRegView view, HKEY root, const std::string& path,
                                  const std::string& name) const;
    // Subkey names of a key, in enumeration order, in narrow form.
    std::vector<std::string> SubKeys(FakeRegView view, HKEY root, const std::string& path) const;

    // ---- Behaviour ----
    // False: a 32-bit system with one registry, where the view flags change nothing.
    void SetWow64(bool wow64);
    // The operation (named as in CWinRegWrapper) fails with `error`, after `skip` good calls, for
    // `times` calls (-1: every call).
    void Fail(const std::string& operation, LONG error, int skip = 0, int times = -1);
    // The last-write time of keys created or written from now on.
    void SetNow(FILETIME now);

    // ---- Observation ----
    int OpenHandles() const;
    const std::vector<std::string>& Calls() const;
    int CallCount(const std::string& operation) const;
    void ClearCalls();

    std::shared_ptr<State> state;
};

class CFakeRegWrapper : public CWinRegWrapper {
public:
    explicit CFakeRegWrapper(std::shared_ptr<CFakeRegistry::State> state) : m_state(std::move(state)) {}

    LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                         LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result, LPDWORD disposition) override;
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) override;
    LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataSize) override;
    LONG RegCloseKey(HKEY key) override;
    LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) override;
    LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result) override;
    LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                       LPDWORD classLength, PFILETIME lastWriteTime) override;
    LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                       LPDWORD classLength, PFILETIME lastWriteTime) override;
    LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                       LPDWORD type, LPBYTE data, LPDWORD dataSize) override;
    LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                          LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                          LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                          PFILETIME lastWriteTime) override;
    LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override;
    LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                        DWORD dataSize) override;
    LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) override;
    LONG SHDeleteKeyW(HKEY key, LPCWSTR subKey) override;

private:
    std::shared_ptr<CFakeRegistry::State> m_state;
};
