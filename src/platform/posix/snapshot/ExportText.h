#pragma once

// What the snapshot's exports have in common: their text encodings and the error that names the
// file and line of a malformed input.

#include <stdexcept>
#include <string>
#include <vector>

// A malformed snapshot input; what() reads "<file>:<line>: <reason>" (line 0: the file as a whole).
class CSnapshotError : public std::runtime_error {
public:
    CSnapshotError(const std::string& file, int line, const std::string& reason);
};

// The text of an export: UTF-16 LE with a byte-order mark (as regedit and wmic write them) or
// without one (recognised by its first character being ASCII), UTF-8 with or without one, or else
// Windows-1252 (the ANSI form of old regedit exports). Every leading mark is dropped: some tools
// add one to a text that already has its own.
std::u16string ExportText(const std::string& bytes);

// The lines of an export's text. Line ends are CR LF, LF or the CR CR LF of wmic; they are not
// part of the lines.
std::vector<std::u16string> ExportLines(const std::string& bytes);

// The physical lines of a text split at LF only: each keeps the CRs before its LF.
std::vector<std::u16string> ExportRawLines(std::u16string_view text);

// Reads a whole file; CSnapshotError when it can't be read.
std::string ReadSnapshotFile(const std::string& path);

// Lower-case ASCII and Latin-1 letters, as the registry and WMI compare names.
std::u16string FoldName(std::u16string_view name);
bool SameName(std::u16string_view a, std::u16string_view b);

// Without the blanks and tabs around it.
std::u16string Trim(std::u16string_view text);

std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view utf8);
