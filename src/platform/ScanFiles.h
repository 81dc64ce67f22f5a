#pragma once

// File operations of the scan run. Paths are narrow text in the ANSI code page.

#include <cstddef>
#include <string>

// True when a directory search for path finds an entry that is not a directory.
bool HD_FileExists(const char* path);

// Copies source over target so that a reader of target never sees it half-written: the bytes
// go to "<target>.tmp" beside it, which then replaces target in one rename (an existing target
// is replaced; its readers keep the old bytes). False, with the thread's last error set, when
// nothing was replaced; the temporary file is removed again then.
bool HD_ReplaceWithCopy(const char* source, const char* target);

// Replaces the whole content of the file at path with `bytes` so that neither a reader nor a
// crash ever finds it half-written: the bytes go to "<path>.tmp" beside it, are flushed to the
// disk, and that file then takes the name in one rename. False, with the thread's last error
// set, when the file was not replaced (it keeps its old content; the temporary file is removed).
bool HD_ReplaceFileContents(const char* path, const std::string& bytes);

enum class HD_ReadLimited { kRead, kMissing, kTooLarge, kFailed };

// Reads a whole file of at most maxBytes bytes without blocking: a regular file only (no
// directory, device or pipe). kMissing when there is no such file, kTooLarge when it holds more
// than maxBytes, kFailed for anything else that keeps it from being read whole; data is empty
// then.
HD_ReadLimited HD_ReadFileLimited(const char* path, std::size_t maxBytes, std::string& data);
