#pragma once

#include <string>

// The account this process runs as (the default object is the real platform; tests substitute it).
class CProcessAccount {
public:
    CProcessAccount() = default;
    virtual ~CProcessAccount();

    // The account's security identifier in its string form ("S-1-5-18"): the user whose hive is
    // HKEY_CURRENT_USER. Empty when it can't be read; always on POSIX, which has no such account.
    virtual std::u16string GetUserSid();
};
