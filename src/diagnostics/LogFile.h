#pragma once

#include <cstddef>
#include <cstdint>

// The system calls of the debug log, one implementation per platform layer. Paths are narrow
// text as the system takes it.

// True when path names an existing file that is not a directory.
bool HD_LogFileExists(const char* path);
// Size the file takes on disk (compressed or sparse files report less than their length);
// -1 when it cannot be read.
std::int64_t HD_LogFileSizeOnDisk(const char* path);
// Copies from over to, replacing an existing to. False on failure.
bool HD_LogFileCopy(const char* from, const char* to);
bool HD_LogFileDelete(const char* path);
// Opens path for appending (creating it, sharing it with other readers and writers), writes the
// bytes and closes it. Returns the file's size after the write, or -1 when it could not be opened.
std::int64_t HD_LogFileAppend(const char* path, const char* data, std::size_t size);

// Identifier of the calling thread as the system numbers threads.
unsigned long HD_CurrentThreadId();
