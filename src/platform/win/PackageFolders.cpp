#include "platform/PackageFolders.h"

#include <windows.h>

#include <algorithm>

#include "foundation/TextPlatform.h"

namespace {

// Paths past MAX_PATH are common under WindowsApps; the \\?\ form lifts the limit (it takes only
// backslashes and no relative parts, which the registry's absolute paths are).
std::wstring LongPath(const std::u16string& path)
{
    std::wstring text(path.begin(), path.end());
    std::replace(text.begin(), text.end(), L'/', L'\\');
    if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\')
        return L"\\\\?\\" + text;
    if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\' && text.compare(0, 4, L"\\\\?\\") != 0)
        return L"\\\\?\\UNC\\" + text.substr(2);
    return text;
}

std::wstring Widen(const std::string& utf8)
{
    std::u16string wide;
    if (!HD_MultiByteToWide(HD_CP_UTF8, utf8.data(), utf8.size(), false, wide))
        return std::wstring();
    return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const wchar_t* text)
{
    std::string utf8;
    const std::u16string wide(text, text + wcslen(text));
    HD_WideToMultiByte(HD_CP_UTF8, wide.data(), wide.size(), '?', utf8);
    return utf8;
}

bool InsideFolder(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

class CWindowsPackageFiles : public package::PackageFiles {
public:
    explicit CWindowsPackageFiles(std::wstring folder) : m_folder(std::move(folder)) {}

    bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override
    {
        bytes.clear();
        if (!InsideFolder(path)) {
            reason = "not a path inside the folder";
            return false;
        }
        std::wstring relative = Widen(path);
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        // Opening a named pipe or device with a disk path does not wait; FILE_FLAG_OPEN_REPARSE_POINT
        // is left out so that a package folder linked elsewhere still reads.
        HANDLE file = ::CreateFileW((m_folder + L"\\" + relative).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            reason = "missing";
            return false;
        }
        bool read = false;
        LARGE_INTEGER size{};
        if (::GetFileType(file) != FILE_TYPE_DISK) {
            reason = "not a regular file";
        } else if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
            reason = "unreadable";
        } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
            reason = "too large";
        } else {
            bytes.resize(static_cast<size_t>(size.QuadPart));
            size_t done = 0;
            while (done < bytes.size()) {
                DWORD got = 0;
                const DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
                if (!::ReadFile(file, &bytes[done], ask, &got, nullptr) || got == 0)
                    break;
                done += got;
            }
            read = done == bytes.size();
            if (!read) {
                bytes.clear();
                reason = "unreadable";
            }
        }
        ::CloseHandle(file);
        return read;
    }

    std::vector<std::string> List(const std::string& folder) override
    {
        std::vector<std::string> names;
        if (!folder.empty() && !InsideFolder(folder))
            return names;
        std::wstring directory = m_folder;
        if (!folder.empty()) {
            std::wstring relative = Widen(folder);
            std::replace(relative.begin(), relative.end(), L'/', L'\\');
            directory += L"\\" + relative;
        }
        WIN32_FIND_DATAW found{};
        HANDLE find = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
                names.push_back(Narrow(found.cFileName));
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::wstring m_folder;
};

}  // namespace

CPackageFolders::~CPackageFolders() = default;

std::unique_ptr<package::PackageFiles> CPackageFolders::Open(const std::u16string& path)
{
    if (path.empty())
        return nullptr;
    std::wstring folder = LongPath(path);
    while (folder.size() > 7 && folder.back() == L'\\')
        folder.pop_back();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return std::make_unique<CWindowsPackageFiles>(folder);
}
