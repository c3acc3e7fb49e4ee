// The registry editor's export format (".reg"): reading any export into a document of keys and
// values, writing a document back, and the key and value look-ups the registry stand-in needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

/// One value as the registry holds it: its name ("" for the key's default value, `@`), its
/// type and its bytes exactly as a caller of RegSetValueExA passed them (text as UTF-8).
struct RegistryValue {
    std::string Name;
    DWORD Type = REG_NONE;
    std::string Data;
    bool operator==(const RegistryValue&) const = default;
};

/// One `[key]` block: the full key path as written (e.g. "HKEY_CURRENT_USER\Software\X") and
/// its values in file order. A key's parents need no block of their own.
struct RegistryKeyBlock {
    std::string Path;
    std::vector<RegistryValue> Values;
    bool operator==(const RegistryKeyBlock&) const = default;
};

/// A whole export: key blocks in file order, each path at most once, each value name at most
/// once per key. `Malformed` says that some of the input could not be read and was skipped.
/// `Utf16` says that the input was UTF-16 text, as the registry editor's own exports are.
struct RegistryDocument {
    std::vector<RegistryKeyBlock> Keys;
    bool Malformed = false;
    bool Utf16 = false;
    bool operator==(const RegistryDocument&) const = default;
};

/// Reads an export as far as it can be parsed: "REGEDIT4" or "Windows Registry Editor Version
/// 5.00" header; UTF-16LE (with or without byte-order mark), UTF-16BE with a mark, or 8-bit
/// bytes taken as UTF-8 (with or without its mark); CRLF or LF; `;` comment lines; hex data
/// continued with a trailing backslash. `[-key]` and `"name"=-` are applied (they delete what
/// came before them). A block or value repeated later is merged into the first one (the later
/// data wins, the first spelling and position stay). Lines that cannot be read are skipped and
/// set `Malformed`; a last line without its line end is read like any other. In a UTF-16 export
/// of version 5.00, hex(1), hex(2) and hex(7) data hold UTF-16 text and are converted to UTF-8;
/// everywhere else hex data are the value's bytes as they are. In UTF-16 text an unpaired
/// U+DC80..U+DCFF stands for the byte 0x80..0xFF (how WriteRegistryExport keeps bytes that are
/// not UTF-8).
RegistryDocument ParseRegistryExport(const std::string& bytes);

/// Writes a document with the version 5.00 header, so that the registry editor imports every
/// name and value as it is here. When every key path, value name and text value (REG_SZ,
/// REG_EXPAND_SZ, REG_MULTI_SZ) is ASCII and the document was not read from UTF-16, the file is
/// 8-bit with LF line ends (hex(1), hex(2), hex(7) data as the text's bytes); otherwise it is
/// UTF-16LE with a byte-order mark and CRLF line ends, hex(1), hex(2), hex(7) data as UTF-16LE,
/// as the registry editor exports. Hex data wrap as the registry editor wraps them. Every value
/// comes back from ParseRegistryExport byte for byte: REG_DWORD of four bytes as `dword:`,
/// REG_SZ as a quoted string when that is faithful (valid UTF-8, one terminating zero, no other
/// zero, no line break), everything else as `hex:` (REG_BINARY) or `hex(N):`; bytes that are
/// not UTF-8 go into UTF-16 as unpaired surrogates U+DC80..U+DCFF.
std::string WriteRegistryExport(const RegistryDocument& document);

/// Whether two key or value names are the same to the registry (ASCII letters ignore case).
bool SameRegistryName(std::string_view a, std::string_view b);

/// A key path in the form used for comparing: no leading, trailing or doubled backslashes.
std::string NormalRegistryPath(std::string_view path);

/// The block of the key `path` (compared normalised, case-insensitively), or null.
RegistryKeyBlock* FindRegistryKey(RegistryDocument& document, std::string_view path);
const RegistryKeyBlock* FindRegistryKey(const RegistryDocument& document, std::string_view path);

/// Whether the key exists: it has a block, or some block lies below it.
bool RegistryKeyExists(const RegistryDocument& document, std::string_view path);

/// The value `name` of a block, or null.
const RegistryValue* FindRegistryValue(const RegistryKeyBlock& key, std::string_view name);

/// Sets a value in a block: an existing value of the same name keeps its spelling and position
/// and takes the new type and data; a new one is appended.
void SetRegistryValue(RegistryKeyBlock& key, const RegistryValue& value);

/// The block of `path`, appended at the end when the document has none.
RegistryKeyBlock& AddRegistryKey(RegistryDocument& document, std::string_view path);
