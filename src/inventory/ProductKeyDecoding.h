#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/CWString.h"

// Product keys as Windows and Office keep them: 15 bytes inside a REG_BINARY digital-product-id
// value, read as an unsigned 120-bit little-endian integer whose 25 base-24 digits are the key's
// characters. The functions here are pure; reading the values is the callers' business.

constexpr std::size_t kKeyBlockSize = 15;
// Where the block starts in a "DigitalProductId" value and in a "DigitalProductId4" value.
constexpr std::size_t kDigitalProductIdBlockOffset = 52;
constexpr std::size_t kDigitalProductId4BlockOffset = 808;

using KeyBlock = std::array<std::uint8_t, kKeyBlockSize>;

// The block at `offset` of a value of `size` bytes. False, with the block zeroed, when the value
// is too short to hold all 15 bytes there: such a value has no key and is never read past its end.
bool ExtractKeyBlock(const std::uint8_t* data, std::size_t size, std::size_t offset, KeyBlock& block);

// The key of an older Windows: the 25 digits in the key alphabet, five groups joined by "-".
CWString DecodeKeyBase24(const KeyBlock& block);

// The key of Windows 8 and later: the block's 0x08 flag bit of byte 14 cleared, and the "N" the
// key once held moved back in: the first character dropped and "N" inserted after the first m of
// the others, m being the most significant digit.
CWString DecodeKeyWin8(const KeyBlock& block);

// The Office decoding: an older-style key, or the Windows 8 form when the block carries the
// flag bit.
CWString DecodeOfficeKey(const KeyBlock& block);

// What an all-zero block decodes to, without and with the "N" insertion: no key was ever
// entered. Fifteen zero bytes are no key in any decoding.
extern const char16_t kEmptyProductKey[];
extern const char16_t kEmptyProductKeyWin8[];
// The first four groups of a key of which only the last group (the partial key) is known.
extern const char16_t kPartialProductKeyPrefix[];

// True when `key` equals, ignoring case, an all-zero block's key or `genericKey` (when not empty).
bool IsNoProductKey(const CWString& key, const CWString& genericKey);

// The key written when only the partial key (the last group) is known.
CWString MaskedProductKey(const CWString& partialKey);

// An Office key checked against the partial key the licensing service reports: kept when its
// last group (from character 24 on) equals the partial key exactly, else replaced by the masked
// form of the partial key. The service overrules a registry key it does not confirm.
CWString ConfirmWithPartialKey(const CWString& key, const CWString& partialKey);

// One record of a licensing application id that carries a partial key.
struct LicensingRecord {
    CWString partialKey;
    bool licensed = false;  // LicenseStatus 1
};

// An Office key checked against its application id's records (Visio, Project and trial editions
// share the id): kept when any record's partial key equals its last group, else replaced by the
// masked form of the licensed record's partial key or, with none licensed, of the first record's.
// No records: the key as it is.
CWString ConfirmWithLicensingRecords(const CWString& key, const std::vector<LicensingRecord>& records);

// The partial key of the first licensed record; empty when none is licensed.
CWString LicensedPartialKey(const std::vector<LicensingRecord>& records);

// What the partial-key callback fills in: PartialProductKey, at most five characters.
struct PartialKeyBuffer {
    char text[6] = {};
    bool found = false;
};

// The property callback of the partial-key queries: copies PartialProductKey (exactly so
// spelled), at most five characters, into the PartialKeyBuffer given as the context and marks it
// found. Other properties are ignored. Always true.
bool PartialKeyCallback(const CWString& name, const CWString& value, void* context);

// What the licensing-record callback fills in.
struct LicensingRecordBuffer {
    PartialKeyBuffer key;
    bool licensed = false;
};

// The property callback of the licensing-record queries: PartialProductKey as PartialKeyCallback
// takes it, and LicenseStatus, licensed when it is 1; the context is a LicensingRecordBuffer.
// Always true.
bool LicensingRecordCallback(const CWString& name, const CWString& value, void* context);

class CWMI;
// Reads PartialProductKey from the rows of the query open on `wmi` with PartialKeyCallback, then
// closes the query. True, with the key in partialKey, when a row gave it.
bool ReadPartialKeyAndCloseQuery(CWMI& wmi, CWString& partialKey);
