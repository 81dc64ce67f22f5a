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

// The temporary name HD_ReplaceWithCopy and HD_ReplaceFileContents write target's new bytes under.
std::string HD_CopyTemporaryName(const std::string& target);

// Renames source over target in one step (an existing target is replaced, its readers keep the
// old bytes); source's bytes reach the disk before its new name does. False, with the thread's
// last error set, when target was not replaced.
bool HD_RenameOver(const char* source, const char* target);

// Replaces the whole content of the file at path with `bytes` so that neither a reader nor a
// crash ever finds it half-written: the bytes go to "<path>.tmp" beside it, are flushed to the
// disk, and that file then takes the name in one rename. False, with the thread's last error
// set, when the file was not replaced (it keeps its old content; the temporary file is removed).
bool HD_ReplaceFileContents(const char* path, const std::string& bytes);
