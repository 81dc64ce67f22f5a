#pragma once

// The system services text handling needs. The Windows build forwards to the system (conversion,
// locale, message and file calls); the POSIX build implements them with Windows-1252 as its ANSI
// code page, the fallbacks of a failed locale query and plain file access.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/CodePages.h"

// Narrow to wide in `codePage` (HD_CP_ACP: the ANSI code page). `text` holds `length` bytes and no
// NUL. Strict conversion fails on an invalid sequence; otherwise a failure gives the empty text.
bool HD_MultiByteToWide(uint32_t codePage, const char* text, size_t length, bool strict,
                        std::u16string& out);

// Wide to narrow in `codePage` without best-fit substitutions; every character the code page lacks
// becomes `replacement` (code pages that take no replacement, such as UTF-8, use their own rule).
// `text` holds `length` units and no NUL. A failure gives the empty text.
bool HD_WideToMultiByte(uint32_t codePage, const char16_t* text, size_t length, char replacement,
                        std::string& out);

enum class HD_LocaleField { ThousandSeparator, Grouping, NegativeNumberOrder };

// The user's locale text for `field`, at most `maxBytes` bytes with the terminator. False when the
// query fails (always in the POSIX build).
bool HD_GetUserLocaleText(HD_LocaleField field, size_t maxBytes, std::string& out);

struct CNumberFormat;
// The system's formatting of a number text with `format` (the user's default locale, no flags).
bool HD_FormatNumber(const char* number, const CNumberFormat& format, std::string& out);

// The system's message text for a Win32 error code in the user's default language, in the ANSI
// code page, trailing line break included; empty when the system has none.
std::string HD_SystemErrorText(uint32_t code);

// The calling thread's last Win32 error.
uint32_t HD_LastSystemError();

// The separator of directory names in paths: a backslash on Windows, "/" elsewhere.
char HD_PathSeparator();

// Reads a whole file (narrow path in the ANSI code page), shared with other readers and writers.
// False when it cannot be opened, is empty, or the read comes back short.
bool HD_ReadWholeFile(const char* path, std::string& data);

// The same for a file the program does not control: nothing but a regular file is read, the open
// never waits for a writer, and a file larger than maxBytes is not read at all. kMissing when no
// file has that name. data is empty unless the result is kRead.
enum class FileRead { kRead, kMissing, kUnreadable, kEmpty, kTooLarge };
FileRead HD_ReadFileUpTo(const char* path, std::size_t maxBytes, std::string& data);

// Creates or truncates a file and writes `data`; true when every byte was written.
bool HD_WriteWholeFile(const char* path, const std::string& data);
