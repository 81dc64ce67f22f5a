#pragma once

#include <string>
#include <vector>

// Why a run uploads: the inventory of the last upload against the new document. Only explains;
// the fingerprint alone decides an upload, and nothing the previous copy holds can stop one.
class CUploadChanges {
public:
    // Reads the upload copy at uploadPath as it is now, before the new document at documentPath
    // replaces it, and compares the two. Whatever the files hold (nothing, a cut or foreign
    // document, one too large or too deeply nested to read), the result is a line that says so.
    CUploadChanges(const std::string& uploadPath, const std::string& documentPath);

    // Writes "CScan::Process changes: " with the counts ("first upload" without a previous copy,
    // "no readable previous upload: <why>" when it could not be read) and with VERBOSE one line
    // per change.
    void Log() const;

private:
    void Compare(const std::string& uploadPath, const std::string& documentPath);

    std::u16string m_summary;
    std::vector<std::u16string> m_lines;
};
