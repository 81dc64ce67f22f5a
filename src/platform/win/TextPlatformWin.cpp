// Text services of the Windows build: the system's conversions, locale, number formatting,
// messages and files.

#include <windows.h>

#include <climits>
#include <vector>

#include "foundation/NumberFormat.h"
#include "foundation/TextPlatform.h"

namespace {

const wchar_t* AsWin(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// Code pages whose conversion takes neither flags nor a replacement character.
bool TakesNoConversionFlags(uint32_t codePage)
{
    return codePage == 42 || codePage == 65000 || codePage == 65001 || codePage == 54936 ||
           (codePage >= 50220 && codePage <= 50229) || codePage == 52936 ||
           (codePage >= 57002 && codePage <= 57011);
}

}  // namespace

bool HD_MultiByteToWide(uint32_t codePage, const char* text, size_t length, bool strict,
                        std::u16string& out)
{
    out.clear();
    if (!text || length == 0)
        return true;
    if (length > INT_MAX)
        return false;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(size) + 1, L'\0');
    const int done = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length),
                                         buffer.data(), size + 1);
    if (done <= 0)
        return false;
    out.assign(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<size_t>(done));
    return true;
}

bool HD_WideToMultiByte(uint32_t codePage, const char16_t* text, size_t length, char replacement,
                        std::string& out)
{
    out.clear();
    if (!text || length == 0)
        return true;
    if (length > INT_MAX)
        return false;
    const bool plain = TakesNoConversionFlags(codePage);
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    const char replacementText[2] = {replacement, '\0'};
    const char* defaultChar = plain ? nullptr : replacementText;
    const int size = WideCharToMultiByte(codePage, flags, AsWin(text), static_cast<int>(length),
                                         nullptr, 0, defaultChar, nullptr);
    if (size <= 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    const int done = WideCharToMultiByte(codePage, flags, AsWin(text), static_cast<int>(length),
                                         buffer.data(), size + 1, defaultChar, nullptr);
    if (done <= 0)
        return false;
    out.assign(buffer.data(), static_cast<size_t>(done));
    return true;
}

bool HD_GetUserLocaleText(HD_LocaleField field, size_t maxBytes, std::string& out)
{
    out.clear();
    LCTYPE type = LOCALE_STHOUSAND;
    if (field == HD_LocaleField::Grouping)
        type = LOCALE_SGROUPING;
    else if (field == HD_LocaleField::NegativeNumberOrder)
        type = LOCALE_INEGNUMBER;
    if (maxBytes == 0 || maxBytes > INT_MAX)
        return false;
    std::vector<char> buffer(maxBytes, '\0');
    const int done = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer.data(), static_cast<int>(maxBytes));
    if (done <= 0)
        return false;
    out.assign(buffer.data());
    return true;
}

bool HD_FormatNumber(const char* number, const CNumberFormat& format, std::string& out)
{
    out.clear();
    NUMBERFMTA record{};
    record.NumDigits = format.NumDigits;
    record.LeadingZero = format.LeadingZero;
    record.Grouping = format.Grouping;
    record.lpDecimalSep = format.lpDecimalSep;
    record.lpThousandSep = format.lpThousandSep;
    record.NegativeOrder = format.NegativeOrder;
    // A buffer that fits every ordinary number first: Wine's size query answers too small a size.
    std::vector<char> buffer(256, '\0');
    int done = GetNumberFormatA(0, 0, number, &record, buffer.data(), static_cast<int>(buffer.size()));
    if (done <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int size = GetNumberFormatA(0, 0, number, &record, nullptr, 0);
        if (size <= 0)
            return false;
        buffer.assign(static_cast<size_t>(size) + 1, '\0');
        done = GetNumberFormatA(0, 0, number, &record, buffer.data(), size + 1);
    }
    if (done <= 0)
        return false;
    out.assign(buffer.data());
    return true;
}

std::string HD_SystemErrorText(uint32_t code)
{
    char* message = nullptr;
    const DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&message), 0,
        nullptr);
    std::string text;
    if (size > 0 && message)
        text.assign(message, size);
    if (message)
        LocalFree(message);
    return text;
}

uint32_t HD_LastSystemError()
{
    return GetLastError();
}

char HD_PathSeparator()
{
    return '\\';
}

bool HD_ReadWholeFile(const char* path, std::string& data)
{
    return HD_ReadFileUpTo(path, INT_MAX, data) == FileRead::kRead;
}

FileRead HD_ReadFileUpTo(const char* path, std::size_t maxBytes, std::string& data)
{
    data.clear();
    if (!path || !*path)
        return FileRead::kUnreadable;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::kMissing
                                                                               : FileRead::kUnreadable;
    }
    // A pipe, a console or a device in the file's place is not read: its reads could wait forever.
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return FileRead::kUnreadable;
    }
    if (size.QuadPart <= 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes ||
        size.QuadPart > INT_MAX) {
        CloseHandle(file);
        return size.QuadPart <= 0 ? FileRead::kEmpty : FileRead::kTooLarge;
    }
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    const BOOL ok = ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    CloseHandle(file);
    if (!ok || got != data.size()) {
        data.clear();
        return FileRead::kUnreadable;
    }
    return FileRead::kRead;
}

bool HD_WriteWholeFile(const char* path, const std::string& data)
{
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    const BOOL ok = data.empty() ||
                    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    const BOOL closed = CloseHandle(file);
    return ok && closed && (data.empty() || put == data.size());
}
