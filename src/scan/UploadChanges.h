#pragma once

#include <string>

#include "document/MachineChanges.h"

// Why a run uploads: the inventory of the last upload, kept before the new document replaces
// it, against the new document. Only explains; the fingerprint alone decides an upload.
class CUploadChanges {
public:
    // Reads the upload copy at uploadPath as it is now.
    explicit CUploadChanges(const std::string& uploadPath);

    // Writes "CScan::Process changes: " with the counts against the document at documentPath,
    // which has just become the upload copy ("first upload" without a previous copy, "no
    // readable previous upload" when it could not be parsed), and with VERBOSE one line per
    // change.
    void Log(const std::string& documentPath) const;

private:
    bool m_hadPrevious;
    CInventoryDocument m_previous;
};
