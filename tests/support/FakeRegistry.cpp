#include "support/FakeRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

using Key = CFakeRegistry::Key;
using Handle = CFakeRegistry::Handle;
using State = CFakeRegistry::State;

template <typename Char>
Char Fold(Char c)
{
    return (c >= 'A' && c <= 'Z') ? Char(c + 32) : c;
}

template <typename String>
bool SameName(const String& a, const String& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return Fold(x) == Fold(y);
           });
}

std::vector<std::u16string> Split(const std::u16string& path)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The fake's ANSI code page is Latin-1.
std::u16string Widen(const std::string& text)
{
    std::u16string out;
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text)
        out += unit < 0x100 ? static_cast<char>(unit) : '?';
    return out;
}

std::u16string Wide(LPCWSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

std::string Narrow(LPCWSTR text) { return Narrow(Wide(text)); }

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_CURRENT_CONFIG;
}

// Where a view's keys live: HKLM\SOFTWARE per view, everything else in one tree.
Key& Tree(State& state, FakeRegView view, HKEY root, const std::vector<std::u16string>& path)
{
    bool split =
        state.wow64 && root == HKEY_LOCAL_MACHINE && !path.empty() && SameName(path[0], std::u16string(u"SOFTWARE"));
    return state.trees[{root, split ? int(view) : int(kView64)}];
}

std::u16string Folded(const std::u16string& name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = Fold(c);
    return folded;
}

Key* Child(Key& key, const std::u16string& name)
{
    const auto found = key.index.find(Folded(name));
    return found == key.index.end() ? nullptr : found->second;
}

Key* Find(State& state, FakeRegView view, HKEY root, const std::vector<std::u16string>& path)
{
    Key* key = &Tree(state, view, root, path);
    for (const std::u16string& part : path) {
        key = Child(*key, part);
        if (!key)
            return nullptr;
    }
    return key;
}

Key& Make(State& state, FakeRegView view, HKEY root, const std::vector<std::u16string>& path,
          bool* created = nullptr)
{
    Key* key = &Tree(state, view, root, path);
    if (created)
        *created = false;
    for (const std::u16string& part : path) {
        Key* child = Child(*key, part);
        if (!child) {
            child = &key->AddSubKey(part);
            child->lastWrite = state.now;
            if (created)
                *created = true;
        }
        key = child;
    }
    return *key;
}

CFakeRegistry::Value* FindValue(Key& key, const std::string& name)
{
    for (auto& [valueName, value] : key.values) {
        if (SameName(valueName, name))
            return &value;
    }
    return nullptr;
}

// Registry errors are returned, not set as the thread's last error.
struct Call {
    State& state;
    const char* name;

    // The injected failure of this call, or ERROR_SUCCESS.
    LONG Injected()
    {
        state.calls.emplace_back(name);
        auto it = state.failures.find(name);
        if (it == state.failures.end())
            return ERROR_SUCCESS;
        CFakeRegistry::Failure& failure = it->second;
        if (failure.skip > 0) {
            --failure.skip;
            return ERROR_SUCCESS;
        }
        if (failure.times == 0)
            return ERROR_SUCCESS;
        if (failure.times > 0)
            --failure.times;
        return failure.error;
    }

    // The handle's view, root and path; false for a handle that is not open.
    bool Resolve(HKEY key, Handle& out)
    {
        if (IsPredefined(key)) {
            out = Handle{kView32, key, {}, KEY_ALL_ACCESS};
            return true;
        }
        auto it = state.handles.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == state.handles.end())
            return false;
        out = it->second;
        return true;
    }

    // The open key behind a handle with the rights asked for, or the error to return.
    LONG KeyOf(HKEY handle, REGSAM needed, Key*& key)
    {
        Handle h;
        if (!Resolve(handle, h))
            return ERROR_INVALID_HANDLE;
        if ((h.access & needed & ~0x20000u) != (needed & ~0x20000u))
            return ERROR_ACCESS_DENIED;
        key = Find(state, h.view, h.root, h.path);
        return key ? LONG(ERROR_SUCCESS) : LONG(ERROR_KEY_DELETED);
    }

    HKEY AddHandle(Handle h)
    {
        std::uintptr_t value = state.nextHandle;
        state.nextHandle += 4;
        state.handles.emplace(value, std::move(h));
        return reinterpret_cast<HKEY>(value);
    }

    // The view and full path of a key below a handle, with the access mask's view flags.
    LONG Below(HKEY parent, const std::u16string& subKey, REGSAM desired, Handle& out)
    {
        Handle h;
        if (!Resolve(parent, h))
            return ERROR_INVALID_HANDLE;
        if ((desired & KEY_WOW64_RES) == KEY_WOW64_RES)
            return ERROR_INVALID_PARAMETER;
        if (desired & KEY_WOW64_32KEY)
            h.view = kView32;
        else if (desired & KEY_WOW64_64KEY)
            h.view = kView64;
        for (std::u16string& part : Split(subKey))
            h.path.push_back(std::move(part));
        h.access = desired;
        out = std::move(h);
        return ERROR_SUCCESS;
    }

    LONG Open(HKEY key, const std::u16string& subKey, REGSAM desired, PHKEY result)
    {
        if (LONG injected = Injected())
            return injected;
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        Handle h;
        if (LONG error = Below(key, subKey, desired, h))
            return error;
        if (!Find(state, h.view, h.root, h.path))
            return ERROR_FILE_NOT_FOUND;
        *result = AddHandle(std::move(h));
        return ERROR_SUCCESS;
    }

    LONG SetValue(HKEY handle, const std::string& name, DWORD type, std::string data)
    {
        if (LONG injected = Injected())
            return injected;
        Key* key = nullptr;
        if (LONG error = KeyOf(handle, KEY_SET_VALUE, key))
            return error;
        if (CFakeRegistry::Value* value = FindValue(*key, name))
            *value = {type, std::move(data)};
        else
            key->values.emplace_back(name, CFakeRegistry::Value{type, std::move(data)});
        key->lastWrite = state.now;
        return ERROR_SUCCESS;
    }
};

// Copies a name with its terminator when it fits in `capacity` characters; else as much as fits.
template <typename Char, typename String>
LONG CopyName(const String& name, Char* buffer, LPDWORD capacity)
{
    if (!buffer || !capacity)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *capacity) {
        if (*capacity > 0) {
            std::memcpy(buffer, name.data(), (*capacity - 1) * sizeof(Char));
            buffer[*capacity - 1] = Char(0);
        }
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Char));
    *capacity = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The data protocol of the query functions: size only, data too large, or data and size.
LONG CopyData(const std::string& data, LPBYTE buffer, LPDWORD size)
{
    if (!size)
        return buffer ? LONG(ERROR_INVALID_PARAMETER) : LONG(ERROR_SUCCESS);
    if (buffer && *size < data.size()) {
        *size = static_cast<DWORD>(data.size());
        return ERROR_MORE_DATA;
    }
    if (buffer)
        std::memcpy(buffer, data.data(), data.size());
    *size = static_cast<DWORD>(data.size());
    return ERROR_SUCCESS;
}

// Text data of the wide set function in its narrow form; other data unchanged.
std::string NarrowData(DWORD type, const BYTE* data, DWORD size)
{
    std::string raw(reinterpret_cast<const char*>(data), size);
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return raw;
    std::string out;
    for (DWORD i = 0; i + 1 < size; i += 2) {
        std::uint16_t unit = std::uint16_t(data[i] | (data[i + 1] << 8));
        out += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    return out;
}

// Data as the wide query function returns it: text in UTF-16 (the stored narrow text taken as
// Latin-1), other data unchanged.
std::string WideData(DWORD type, const std::string& data)
{
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return data;
    std::string out;
    for (char c : data) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace

CFakeRegistry::CFakeRegistry() : state(std::make_shared<State>()) {}

CFakeRegistry::Key& CFakeRegistry::Key::AddSubKey(const std::u16string& name)
{
    subkeys.emplace_back(name, std::make_unique<Key>());
    Key* child = subkeys.back().second.get();
    index.try_emplace(Folded(name), child);
    return *child;
}

bool CFakeRegistry::Key::RemoveSubKey(const std::u16string& name)
{
    auto it = std::find_if(subkeys.begin(), subkeys.end(),
                           [&](const auto& entry) { return SameName(entry.first, name); });
    if (it == subkeys.end())
        return false;
    subkeys.erase(it);
    // Another subkey of the same name (only the fake can make one) takes the removed one's place.
    index.erase(Folded(name));
    for (auto& [childName, child] : subkeys) {
        if (SameName(childName, name)) {
            index.emplace(Folded(name), child.get());
            break;
        }
    }
    return true;
}

CWinRegWrapper* CFakeRegistry::NewWrapper() const { return new CFakeRegWrapper(state); }

void CFakeRegistry::CreateKey(FakeRegView view, HKEY root, const std::string& path)
{
    CreateKey(view, root, Widen(path));
}

void CFakeRegistry::CreateKey(FakeRegView view, HKEY root, const std::u16string& path)
{
    Make(*state, view, root, Split(path));
}

void CFakeRegistry::CreateSubKey(FakeRegView view, HKEY root, const std::string& parentPath, const std::string& name)
{
    Key& parent = Make(*state, view, root, Split(Widen(parentPath)));
    parent.AddSubKey(Widen(name)).lastWrite = state->now;
}

void CFakeRegistry::SetValue(FakeRegView view, HKEY root, const std::string& path, const std::string& name,
                             DWORD type, const std::string& data)
{
    SetValue(view, root, Widen(path), name, type, data);
}

void CFakeRegistry::SetValue(FakeRegView view, HKEY root, const std::u16string& path, const std::string& name,
                             DWORD type, const std::string& data)
{
    Key& key = Make(*state, view, root, Split(path));
    if (Value* value = FindValue(key, name))
        *value = {type, data};
    else
        key.values.emplace_back(name, Value{type, data});
}

void CFakeRegistry::SetString(FakeRegView view, HKEY root, const std::string& path, const std::string& name,
                              const std::string& text)
{
    SetString(view, root, Widen(path), name, text);
}

void CFakeRegistry::SetString(FakeRegView view, HKEY root, const std::u16string& path, const std::string& name,
                              const std::string& text)
{
    SetValue(view, root, path, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

void CFakeRegistry::SetDword(FakeRegView view, HKEY root, const std::string& path, const std::string& name,
                             DWORD value)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    SetValue(view, root, Widen(path), name, REG_DWORD, data);
}

void CFakeRegistry::SetLastWriteTime(FakeRegView view, HKEY root, const std::string& path, FILETIME time)
{
    Make(*state, view, root, Split(Widen(path))).lastWrite = time;
}

bool CFakeRegistry::HasKey(FakeRegView view, HKEY root, const std::string& path) const
{
    return Find(*state, view, root, Split(Widen(path))) != nullptr;
}

std::optional<CFakeRegistry::Value> CFakeRegistry::GetValue(FakeRegView view, HKEY root, const std::string& path,
                                                            const std::string& name) const
{
    Key* key = Find(*state, view, root, Split(Widen(path)));
    Value* value = key ? FindValue(*key, name) : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

std::vector<std::string> CFakeRegistry::SubKeys(FakeRegView view, HKEY root, const std::string& path) const
{
    std::vector<std::string> names;
    if (Key* key = Find(*state, view, root, Split(Widen(path)))) {
        for (const auto& [name, child] : key->subkeys)
            names.push_back(Narrow(name));
    }
    return names;
}

void CFakeRegistry::SetWow64(bool wow64) { state->wow64 = wow64; }

void CFakeRegistry::Fail(const std::string& operation, LONG error, int skip, int times)
{
    state->failures[operation] = Failure{error, skip, times};
}

void CFakeRegistry::SetNow(FILETIME now) { state->now = now; }

int CFakeRegistry::OpenHandles() const { return static_cast<int>(state->handles.size()); }
const std::vector<std::string>& CFakeRegistry::Calls() const { return state->calls; }
int CFakeRegistry::CallCount(const std::string& operation) const
{
    return static_cast<int>(std::count(state->calls.begin(), state->calls.end(), operation));
}
void CFakeRegistry::ClearCalls() { state->calls.clear(); }

// ---- The wrapper ---------------------------------------------------------------------------

LONG CFakeRegWrapper::RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired,
                                      LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    Call call{*m_state, "RegCreateKeyExA"};
    if (LONG injected = call.Injected())
        return injected;
    if (!result || !subKey)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Handle h;
    if (LONG error = call.Below(key, Widen(subKey), desired, h))
        return error;
    bool created = false;
    Make(*m_state, h.view, h.root, h.path, &created);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = call.AddHandle(std::move(h));
    return ERROR_SUCCESS;
}

LONG CFakeRegWrapper::RegQueryValueExA(HKEY handle, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize)
{
    Call call{*m_state, "RegQueryValueExA"};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_QUERY_VALUE, key))
        return error;
    CFakeRegistry::Value* value = FindValue(*key, valueName ? valueName : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    return CopyData(value->data, data, dataSize);
}

LONG CFakeRegWrapper::RegQueryValueExW(HKEY handle, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize)
{
    Call call{*m_state, "RegQueryValueExW"};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_QUERY_VALUE, key))
        return error;
    CFakeRegistry::Value* value = FindValue(*key, Narrow(valueName));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    return CopyData(WideData(value->type, value->data), data, dataSize);
}

LONG CFakeRegWrapper::RegCloseKey(HKEY key)
{
    Call call{*m_state, "RegCloseKey"};
    if (LONG injected = call.Injected())
        return injected;
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    return m_state->handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? LONG(ERROR_SUCCESS)
                                                                         : LONG(ERROR_INVALID_HANDLE);
}

LONG CFakeRegWrapper::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    Call call{*m_state, "RegOpenKeyExA"};
    return call.Open(key, Widen(subKey ? subKey : ""), desired, result);
}

LONG CFakeRegWrapper::RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    Call call{*m_state, "RegOpenKeyExW"};
    return call.Open(key, Wide(subKey), desired, result);
}

// Both enumerations: the subkey at `index` with its last-write time, through the same checks.
template <class State>
LONG SubKeyAt(State& state, const char* call_name, HKEY handle, DWORD index, PFILETIME lastWriteTime,
              const std::u16string*& childName)
{
    Call call{state, call_name};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_ENUMERATE_SUB_KEYS, key))
        return error;
    if (index >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    const auto& entry = key->subkeys[index];
    if (lastWriteTime)
        *lastWriteTime = entry.second->lastWrite;
    childName = &entry.first;
    return ERROR_SUCCESS;
}

LONG CFakeRegWrapper::RegEnumKeyExA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR,
                                    LPDWORD, PFILETIME lastWriteTime)
{
    const std::u16string* childName = nullptr;
    if (LONG error = SubKeyAt(*m_state, "RegEnumKeyExA", handle, index, lastWriteTime, childName))
        return error;
    return CopyName(Narrow(*childName), name, nameLength);
}

LONG CFakeRegWrapper::RegEnumKeyExW(HKEY handle, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR,
                                    LPDWORD, PFILETIME lastWriteTime)
{
    const std::u16string* childName = nullptr;
    if (LONG error = SubKeyAt(*m_state, "RegEnumKeyExW", handle, index, lastWriteTime, childName))
        return error;
    return CopyName(*childName, name, nameLength);
}

LONG CFakeRegWrapper::RegEnumValueA(HKEY handle, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD,
                                    LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    Call call{*m_state, "RegEnumValueA"};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_QUERY_VALUE, key))
        return error;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const auto& [name, value] = key->values[index];
    if (LONG error = CopyName(name, valueName, valueNameLength))
        return error;
    if (type)
        *type = value.type;
    return CopyData(value.data, data, dataSize);
}

LONG CFakeRegWrapper::RegQueryInfoKeyA(HKEY handle, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                                       LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                       LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                       LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    Call call{*m_state, "RegQueryInfoKeyA"};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_QUERY_VALUE, key))
        return error;
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = '\0';
    if (classLength)
        *classLength = 0;
    if (maxClassLength)
        *maxClassLength = 0;
    if (securityDescriptorSize)
        *securityDescriptorSize = 0;
    if (subKeys)
        *subKeys = static_cast<DWORD>(key->subkeys.size());
    if (values)
        *values = static_cast<DWORD>(key->values.size());
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const auto& [name, child] : key->subkeys)
        longestKey = std::max<DWORD>(longestKey, DWORD(name.size()));
    for (const auto& [name, value] : key->values) {
        longestName = std::max<DWORD>(longestName, DWORD(name.size()));
        longestData = std::max<DWORD>(longestData, DWORD(value.data.size()));
    }
    if (maxSubKeyLength)
        *maxSubKeyLength = longestKey;
    if (maxValueNameLength)
        *maxValueNameLength = longestName;
    if (maxValueLength)
        *maxValueLength = longestData;
    if (lastWriteTime)
        *lastWriteTime = key->lastWrite;
    return ERROR_SUCCESS;
}

LONG CFakeRegWrapper::RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    Call call{*m_state, "RegSetValueExA"};
    return call.SetValue(key, valueName ? valueName : "", type,
                         std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0));
}

LONG CFakeRegWrapper::RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    Call call{*m_state, "RegSetValueExW"};
    return call.SetValue(key, Narrow(valueName), type, data ? NarrowData(type, data, dataSize) : std::string());
}

LONG CFakeRegWrapper::RegDeleteValueW(HKEY handle, LPCWSTR valueName)
{
    Call call{*m_state, "RegDeleteValueW"};
    if (LONG injected = call.Injected())
        return injected;
    Key* key = nullptr;
    if (LONG error = call.KeyOf(handle, KEY_SET_VALUE, key))
        return error;
    std::string name = Narrow(valueName);
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const auto& entry) { return SameName(entry.first, name); });
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    key->values.erase(it);
    key->lastWrite = m_state->now;
    return ERROR_SUCCESS;
}

LONG CFakeRegWrapper::SHDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    Call call{*m_state, "SHDeleteKeyW"};
    if (LONG injected = call.Injected())
        return injected;
    Handle h;
    if (LONG error = call.Below(key, Wide(subKey), 0, h))
        return error;
    if (h.path.empty())
        return ERROR_ACCESS_DENIED; // a root cannot be deleted
    std::vector<std::u16string> parentPath(h.path.begin(), h.path.end() - 1);
    Key* parent = Find(*m_state, h.view, h.root, parentPath);
    if (!parent)
        return ERROR_FILE_NOT_FOUND;
    if (!parent->RemoveSubKey(h.path.back()))
        return ERROR_FILE_NOT_FOUND;
    parent->lastWrite = m_state->now;
    return ERROR_SUCCESS;
}
