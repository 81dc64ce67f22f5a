#include "platform/CProcessAccount.h"

CProcessAccount::~CProcessAccount() = default;

std::u16string CProcessAccount::GetUserSid()
{
    return {};
}
