#pragma once

#include "foundation/CWString.h"

// The scan driver. For now it holds the change fingerprint of the asset document.
class CScan {
public:
    CScan() = default;
    virtual ~CScan() = default;

    CScan(const CScan&) = delete;
    CScan& operator=(const CScan&) = delete;

    // The masked MD5 of the document at path: the root's run time and the machine's last boot
    // time, which differ on every run, are overwritten with X before hashing (first occurrence
    // of each only), so that two runs over an unchanged inventory give the same hash. An empty or
    // unreadable file leaves hash as it was. True when the last boot time was masked.
    virtual bool GetMD5OfUploadFile(const char* path, CWString& hash);
};
