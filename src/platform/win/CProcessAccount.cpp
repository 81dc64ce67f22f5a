#include "platform/CProcessAccount.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

CProcessAccount::~CProcessAccount() = default;

std::u16string CProcessAccount::GetUserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    std::u16string sid;
    LPWSTR text = nullptr;
    if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = reinterpret_cast<const char16_t*>(text);
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}
