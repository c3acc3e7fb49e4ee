// Reading and writing the registry editor's export format, and the look-ups on its document.
#include "platform/registry_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace {

// Every export is written with this header. Reading accepts both headers, and only this one makes
// hex(1), hex(2) and hex(7) data in a UTF-16 file count as UTF-16 text (see ReadHeader).
constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view Version4Header = "REGEDIT4";

// ---- Text encodings ----

void AppendUtf8(std::string& out, uint32_t codePoint) {
    // The code point's range picks a length of 1 to 4 bytes. For example, U+00E9 is below 0x800,
    // so it becomes 0xC0|0x03 = 0xC3 followed by 0x80|0x29 = 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// An unpaired low surrogate U+DC80..U+DCFF stands for the single byte 0x80..0xFF of a text that
// is not valid UTF-8, so that any bytes survive a trip through UTF-16 (see Utf8ToUtf16).
constexpr uint32_t EscapedByteBase = 0xDC00;

// UTF-16 to UTF-8. Escaped bytes come back as they were; any other unpaired surrogate becomes
// U+FFFD and an odd last byte is dropped; either makes the answer false.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    // An odd byte count makes the answer false from the start, and the division drops that last
    // byte.
    bool clean = bytes.size() % 2 == 0;
    const size_t units = bytes.size() / 2;
    // Builds a code unit from two bytes in the file's order. In little-endian the second byte is
    // the high one, so bytes 41 00 give 0x0041.
    auto unitAt = [&](size_t i) {
        const auto first = static_cast<uint8_t>(bytes[2 * i]);
        const auto second = static_cast<uint8_t>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<uint32_t>(first << 8 | second)
                         : static_cast<uint32_t>(second << 8 | first);
    };
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = unitAt(i);
        // A high surrogate followed by a low one combines into one code point. For example, D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in the last unit
        // falls through to U+FFFD.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // This is tested before the general surrogate case, so U+DC80..U+DCFF give back one raw
        // byte (0xDCE9 gives 0xE9) without making the answer false. U+DC00..U+DC7F are not escapes
        // and become U+FFFD.
        if (unit >= EscapedByteBase + 0x80 && unit <= EscapedByteBase + 0xFF) {
            out += static_cast<char>(unit - EscapedByteBase);
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(out, 0xFFFD);
            clean = false;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return clean;
}

// The length of the valid UTF-8 sequence at text[i] (shortest form, no surrogate, at most
// U+10FFFF) and its code point; 0 when the byte there starts none.
size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 1;
    codePoint = lead;
    // The lead byte sets the length and the payload bits it carries. C0, C1, F5..FF and the
    // continuation bytes 80..BF all reach the `>= 0x80` branch and start nothing. ASCII keeps
    // length 1 with the byte as its code point.
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0x80) {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    // Two-byte overlongs are already shut out by the C2 lower bound on the lead byte. Three- and
    // four-byte overlongs are caught here by their decoded value: E0 80 80 decodes to 0, which is
    // below 0x800.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) {
        return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    uint32_t codePoint = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(text, i, codePoint);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Calls `unit` with each UTF-16 code unit of `text`. A byte that starts no valid UTF-8 sequence
// is escaped as U+DC00 + byte, which Utf16ToUtf8 turns back into that byte.
template <typename UnitSink>
void ForEachUtf16Unit(std::string_view text, UnitSink&& unit) {
    uint32_t codePoint = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(text, i, codePoint);
        if (length == 0) {
            // A byte that starts no sequence is escaped on its own and the scan resumes at the
            // next byte. For example, a lone 0xE9 gives the unit 0xDCE9.
            unit(EscapedByteBase + static_cast<uint8_t>(text[i]));
            ++i;
            continue;
        }
        // A code point above U+FFFF splits into a surrogate pair. For 0x1F600, 0x1F600 - 0x10000 =
        // 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (codePoint >= 0x10000) {
            unit(0xD800 + ((codePoint - 0x10000) >> 10));
            unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            unit(codePoint);
        }
        i += length;
    }
}

// UTF-8 (or any bytes) to UTF-16LE; with `crlf` each line feed becomes CR LF.
std::string Utf8ToUtf16(std::string_view text, bool crlf) {
    std::string out;
    out.reserve(2 * text.size() + 2);
    ForEachUtf16Unit(text, [&](uint32_t unit) {
        // The CR unit is added before the LF unit, so text built with LF line ends leaves with
        // CRLF. A CR already in the text is not looked at.
        if (crlf && unit == '\n') {
            out += '\r';
            out += '\0';
        }
        // Units are written low byte first. Every unit here is at most 0xFFFF, so two bytes hold
        // it.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    });
    return out;
}

// The number of characters the registry editor counts in `text`: its UTF-16 code units.
size_t Utf16Length(std::string_view text) {
    // Counts with the same escaping as Utf8ToUtf16, so an escaped byte counts as one unit and a
    // code point above U+FFFF counts as two.
    size_t length = 0;
    ForEachUtf16Unit(text, [&](uint32_t) { ++length; });
    return length;
}

// The file as UTF-8 text. `wide` tells whether it was UTF-16.
std::string DecodeText(const std::string& bytes, bool& wide, bool& malformed) {
    const std::string_view all(bytes);
    auto startsWith = [&](std::string_view mark) { return all.substr(0, mark.size()) == mark; };
    // `wide` is set first and cleared only in the 8-bit branch.
    wide = true;
    std::string text;
    if (startsWith("\xFF\xFE")) {
        malformed |= !Utf16ToUtf8(all.substr(2), false, text);
    } else if (startsWith("\xFE\xFF")) {
        malformed |= !Utf16ToUtf8(all.substr(2), true, text);
    } else if (all.size() >= 2 && all[0] != '\0' && all[1] == '\0') {
        malformed |= !Utf16ToUtf8(all, false, text);
    } else {
        wide = false;
        // The 8-bit bytes are taken as UTF-8 without any check; only the mark is removed.
        text = startsWith("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    }
    return text;
}

// ---- Small text helpers ----

// The types whose data the registry holds as text (UTF-16 on the registry's side).
bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Carriage return counts as a blank, so a stray CR at either end of a line is trimmed away. Line
// feeds never reach this function because lines are split first.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Uses SameRegistryName's ASCII case folding, so "DWORD:" matches "dword:".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameRegistryName(text.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = LowerAscii(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Parses 1..maxDigits hex digits that make up the whole of `text`.
std::optional<uint32_t> ParseHexNumber(std::string_view text, size_t maxDigits) {
    // The digit limit keeps an eight-digit number inside uint32_t without overflow. "ff" gives
    // 255, while "" and "1g" give nullopt.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    uint32_t number = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = number << 4 | static_cast<uint32_t>(digit);
    }
    return number;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A last line without a line feed is still taken, since find answers npos and the
        // substring is the rest. A trailing line feed adds no empty line, because the loop stops
        // on empty text. Only one CR is removed per line here.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// Builds the key for KeyIndex. It is normalised and lower-cased in ASCII so that it agrees with
// SameRegistryName. For example, `\HKEY_CURRENT_USER\Software\` and `hkey_current_user\software`
// give the same key.
std::string IndexKey(std::string_view path) {
    std::string key = NormalRegistryPath(path);
    for (char& c : key) {
        c = LowerAscii(c);
    }
    return key;
}

// ---- Reading ----

struct ParseState {
    // These are views into the decoded text, which ParseRegistryExport keeps alive for the whole
    // parse.
    std::vector<std::string_view> Lines;
    // The index of the next unread line. ReadHexBytes also advances it past continuation lines.
    size_t Next = 0;
    bool WideHexText = false;  // hex(1), hex(2), hex(7) hold UTF-16 text
    RegistryDocument Document;
    // Maps each block's IndexKey to its position in Document.Keys. Positions shift when blocks are
    // erased, so it must be rebuilt after every deletion.
    std::unordered_map<std::string, size_t> KeyIndex;
    // The block that value lines go to. It is empty before the first key line and after a deleting
    // or unreadable one, and values read then are counted as Malformed.
    std::optional<size_t> Current;
};

// What the right side of `=` holds: a value to set, `-` to delete the value, or something
// unreadable.
enum class DataKind { Value, Deletion, Bad };

// Reads a quoted string starting at text[pos] == '"', undoing the \\ and \" escapes; a
// backslash before anything else stands for itself. Leaves pos after the closing quote.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out) {
    // Skips the opening quote, which every caller has already checked for.
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) {
            out += text[pos + 1];
            pos += 2;
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            out += c;
            ++pos;
        }
    }
    // With no closing quote the answer is false and pos is left at the end of the text.
    return false;
}

// Only blanks or a `;` comment follow.
bool RestIsBlank(std::string_view text, size_t pos) {
    const std::string_view rest = Trim(text.substr(pos));
    return rest.empty() || rest.front() == ';';
}

// A continuation line may hold only hex digits, commas, backslashes and blanks. A following
// `"name"=` or `[key]` line is therefore never swallowed as hex data after a cut-off value.
bool LooksLikeHexContinuation(std::string_view line) {
    if (line.empty()) {
        return false;
    }
    for (char c : line) {
        if (HexDigit(c) < 0 && c != ',' && c != '\\' && !IsBlank(c)) {
            return false;
        }
    }
    return true;
}

// Gathers hex data over continuation lines and decodes the comma-separated bytes, two digits
// each. False for a truncated continuation, a bad byte or a trailing comma (a cut-off line).
bool ReadHexBytes(ParseState& state, std::string_view first, std::string& bytes) {
    std::string all;
    std::string_view piece = Trim(first);
    // Each piece ending in a backslash is continued by the next line. That line is consumed only
    // when it looks like hex; otherwise the value is bad and the line is left for the main loop.
    while (!piece.empty() && piece.back() == '\\') {
        all += piece.substr(0, piece.size() - 1);
        if (state.Next >= state.Lines.size() ||
            !LooksLikeHexContinuation(Trim(state.Lines[state.Next]))) {
            return false;
        }
        piece = Trim(state.Lines[state.Next++]);
    }
    all += piece;
    std::string_view rest = Trim(all);
    // Splits the data on commas, and each token must be exactly two hex digits. "0a, ff" gives
    // 0x0A 0xFF, while "a" or "0a," fails. An empty `hex:` gives no bytes and succeeds.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view token = Trim(rest.substr(0, comma));
        const std::optional<uint32_t> byte = ParseHexNumber(token, 2);
        if (!byte || token.size() != 2 || comma + 1 == rest.size()) {
            return false;
        }
        bytes += static_cast<char>(*byte);
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
    return true;
}

DataKind ReadHexData(ParseState& state, std::string_view text, RegistryValue& value) {
    // The text begins with "hex" in any case. A plain `hex:` is REG_BINARY, while `hex(N):` reads
    // N as up to eight hex digits, so `hex(7):` is REG_MULTI_SZ and `hex(b):` is REG_QWORD.
    size_t colon = 3;
    value.Type = REG_BINARY;
    if (text.substr(3, 1) == "(") {
        const size_t close = text.find(')');
        const std::optional<uint32_t> type = close == std::string_view::npos
                                                 ? std::nullopt
                                                 : ParseHexNumber(text.substr(4, close - 4), 8);
        if (!type) {
            return DataKind::Bad;
        }
        value.Type = *type;
        colon = close + 1;
    }
    if (text.substr(colon, 1) != ":" || !ReadHexBytes(state, text.substr(colon + 1), value.Data)) {
        return DataKind::Bad;
    }
    std::string converted;
    // Text types in a UTF-16 version 5.00 export hold UTF-16LE bytes and are turned into UTF-8. If
    // the bytes are not clean UTF-16 (odd length, or a surrogate that is not an escape), the raw
    // bytes are kept as read.
    if (state.WideHexText && IsTextType(value.Type) && Utf16ToUtf8(value.Data, false, converted)) {
        value.Data = converted;
    }
    return DataKind::Value;
}

DataKind ReadData(ParseState& state, std::string_view text, RegistryValue& value) {
    // The text arrives trimmed, so `= -` with blanks around it is a deletion too.
    if (text == "-") {
        return DataKind::Deletion;
    }
    if (!text.empty() && text.front() == '"') {
        size_t pos = 0;
        if (!ReadQuoted(text, pos, value.Data) || !RestIsBlank(text, pos)) {
            return DataKind::Bad;
        }
        value.Type = REG_SZ;
        // A quoted string becomes REG_SZ with its terminating zero, as RegQueryValueExA reports
        // it. For example, "ab" gives 3 bytes.
        value.Data += '\0';
        return DataKind::Value;
    }
    if (StartsWithNoCase(text, "dword:")) {
        // The digits run up to the first blank, tab or `;`. For example, `dword:0000002a ; x`
        // gives 42, stored little-endian as 2a 00 00 00. No digits, or more than eight, make the
        // value bad.
        const std::string_view digits = text.substr(6, text.find_first_of(" \t;") - 6);
        const std::optional<uint32_t> number = ParseHexNumber(digits, 8);
        if (!number || !RestIsBlank(text, 6 + digits.size())) {
            return DataKind::Bad;
        }
        value.Type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8) {
            value.Data += static_cast<char>(*number >> shift & 0xFF);
        }
        return DataKind::Value;
    }
    if (StartsWithNoCase(text, "hex")) {
        return ReadHexData(state, text, value);
    }
    return DataKind::Bad;
}

// Gives each remaining block its new position after erased blocks have moved the later ones down.
void RebuildKeyIndex(ParseState& state) {
    state.KeyIndex.clear();
    for (size_t i = 0; i < state.Document.Keys.size(); ++i) {
        state.KeyIndex.emplace(IndexKey(state.Document.Keys[i].Path), i);
    }
}

// `[-path]`: the key and everything below it go.
void DeleteKey(ParseState& state, std::string_view path) {
    // Removes the block whose path equals the target and every block below it. The backslash check
    // keeps a sibling such as `A\Bc` when `A\B` is deleted.
    const std::string target = IndexKey(path);
    std::erase_if(state.Document.Keys, [&](const RegistryKeyBlock& key) {
        const std::string candidate = IndexKey(key.Path);
        return candidate == target ||
               (candidate.size() > target.size() && candidate[target.size()] == '\\' &&
                candidate.compare(0, target.size(), target) == 0);
    });
    RebuildKeyIndex(state);
}

void ReadKeyLine(ParseState& state, std::string_view line) {
    state.Current.reset();
    // A line that does not end in `]` gives an empty path and is counted as Malformed. The leading
    // `[` is assumed, because the main loop only sends lines that start with it.
    const std::string_view inner =
        line.size() >= 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
    const bool deletion = !inner.empty() && inner.front() == '-';
    const std::string_view path = deletion ? inner.substr(1) : inner;
    const std::string key = IndexKey(path);
    // `[]`, `[-]` and a path made only of backslashes also normalise to empty.
    if (key.empty()) {
        state.Document.Malformed = true;
    } else if (deletion) {
        DeleteKey(state, path);
    } else {
        // A repeated block maps back to its first position, so its later values merge into the
        // first block and the first spelling of the path stays.
        auto [entry, added] = state.KeyIndex.emplace(key, state.Document.Keys.size());
        if (added) {
            state.Document.Keys.push_back({std::string(path), {}});
        }
        state.Current = entry->second;
    }
}

void ReadValueLine(ParseState& state, std::string_view line) {
    RegistryValue value;
    size_t pos = 0;
    // `@` is the default value, whose name stays empty.
    if (line.front() == '@') {
        pos = 1;
    } else if (!ReadQuoted(line, pos, value.Name)) {
        state.Document.Malformed = true;
        return;
    }
    while (pos < line.size() && IsBlank(line[pos])) {
        ++pos;
    }
    const DataKind kind = pos < line.size() && line[pos] == '='
                              ? ReadData(state, Trim(line.substr(pos + 1)), value)
                              : DataKind::Bad;
    // A value line with no usable block is counted as Malformed and dropped, even when it is a
    // deletion.
    if (kind == DataKind::Bad || !state.Current) {
        state.Document.Malformed = true;
        return;
    }
    RegistryKeyBlock& key = state.Document.Keys[*state.Current];
    if (kind == DataKind::Deletion) {
        // `"name"=-` removes the value whatever the case of its name. Deleting a value that is
        // missing is not an error.
        std::erase_if(key.Values,
                      [&](const RegistryValue& v) { return SameRegistryName(v.Name, value.Name); });
    } else {
        SetRegistryValue(key, value);
    }
}

// Compared exactly after trimming. A header that appears again later is skipped by the main loop.
bool IsHeader(std::string_view line) {
    return line == Version5Header || line == Version4Header;
}

// The header comes first; blank and comment lines may stand before it.
void ReadHeader(ParseState& state, bool wide) {
    while (state.Next < state.Lines.size()) {
        const std::string_view line = Trim(state.Lines[state.Next]);
        if (IsHeader(line)) {
            state.WideHexText = wide && line == Version5Header;
            ++state.Next;
            return;
        }
        if (!line.empty() && line.front() != ';') {
            break;
        }
        ++state.Next;
    }
    // With no header, Next stops at the first other line, which is then read as content. The
    // document is Malformed unless the file held only blank and comment lines. In that case the
    // UTF-16 flag alone decides how hex text is read.
    state.Document.Malformed = state.Next < state.Lines.size();
    state.WideHexText = wide;
}

// ---- Writing ----

std::string Quote(std::string_view text) {
    // The reverse of ReadQuoted: only backslash and quote are escaped.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// A REG_SZ that a quoted string gives back unchanged.
bool IsFaithfulText(std::string_view data) {
    // Needs exactly one trailing zero and no other zero or line break, because ReadQuoted adds the
    // zero back and a line break would end the line. Invalid UTF-8 is written as hex instead.
    if (data.empty() || data.back() != '\0') {
        return false;
    }
    const std::string_view text = data.substr(0, data.size() - 1);
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           IsValidUtf8(text);
}

// Writes exactly `digits` lowercase digits, most significant first and zero-padded, so (42, 8)
// gives 0000002a.
void AppendHex(std::string& out, uint32_t number, int digits) {
    constexpr char Digits[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += Digits[number >> shift & 0xF];
    }
}

// hex data laid out as the registry editor lays it out: after each "xx," a line that has reached
// 77 characters (counted from the start of `prefix`, which holds the name and the type) is
// continued with a backslash on a new line indented by two spaces.
void WriteHexLines(std::string& out, std::string_view prefix, std::string_view data) {
    constexpr size_t BreakColumn = 77;
    out += prefix;
    // The column is counted in UTF-16 units, so a non-ASCII name is measured as the registry
    // editor counts it.
    size_t column = Utf16Length(prefix);
    for (size_t i = 0; i < data.size(); ++i) {
        AppendHex(out, static_cast<uint8_t>(data[i]), 2);
        if (i + 1 == data.size()) {
            break;
        }
        out += ',';
        // Each "xx," adds 3 columns, and the last byte gets neither a comma nor a break.
        // `"v"=hex:` is 8 wide, so the first break follows the 23rd byte (8 + 23·3 = 77). After
        // that, each continuation line holds 25 bytes.
        column += 3;
        if (column >= BreakColumn) {
            out += "\\\n  ";
            column = 2;
        }
    }
    out += '\n';
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// Whether an 8-bit file holds every name and text exactly, whatever the code page that reads
// it: only when all of them are ASCII. Binary data are bytes in any file.
bool IsAllAscii(const RegistryDocument& document) {
    return std::all_of(document.Keys.begin(), document.Keys.end(), [](const RegistryKeyBlock& key) {
        return IsAscii(key.Path) &&
               std::all_of(key.Values.begin(), key.Values.end(), [](const RegistryValue& value) {
                   return IsAscii(value.Name) && (!IsTextType(value.Type) || IsAscii(value.Data));
               });
    });
}

// One value line (with its continuations). In a UTF-16 file (`wide`), hex(1), hex(2) and
// hex(7) data are the text's UTF-16LE bytes, as the registry editor writes them.
void WriteValue(std::string& out, const RegistryValue& value, bool wide) {
    // An empty name is written as `@`, which ReadValueLine reads back as the default value.
    std::string line = value.Name.empty() ? "@=" : Quote(value.Name) + "=";
    // Only a four-byte REG_DWORD uses `dword:`; other sizes become hex(4) so that their bytes
    // survive. The bytes are read little-endian, so 2a 00 00 00 gives dword:0000002a.
    if (value.Type == REG_DWORD && value.Data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i) {
            number = number << 8 | static_cast<uint8_t>(value.Data[i]);
        }
        line += "dword:";
        AppendHex(line, number, 8);
        out += line + '\n';
    } else if (value.Type == REG_SZ && IsFaithfulText(value.Data)) {
        out += line + Quote(std::string_view(value.Data).substr(0, value.Data.size() - 1)) + '\n';
    } else {
        if (value.Type == REG_BINARY) {
            line += "hex:";
        } else {
            line += "hex(";
            // Uses the fewest hex digits that hold the type. Type 7 gives hex(7), 11 gives hex(b)
            // and 0x100 gives hex(100).
            int digits = 1;
            while (digits < 8 && (value.Type >> (4 * digits)) != 0) {
                ++digits;
            }
            AppendHex(line, value.Type, digits);
            line += "):";
        }
        // In a wide file, text data are written as UTF-16LE bytes, which ReadHexData converts back
        // because the version 5.00 header is always written. In an 8-bit file they stay the stored
        // bytes.
        const bool text16 = wide && IsTextType(value.Type);
        WriteHexLines(out, line, text16 ? Utf8ToUtf16(value.Data, false) : value.Data);
    }
}

}  // namespace

RegistryDocument ParseRegistryExport(const std::string& bytes) {
    ParseState state;
    bool wide = false;
    bool badText = false;
    // This string owns the decoded characters that Lines points into, so it must outlive the loop.
    const std::string text = DecodeText(bytes, wide, badText);
    state.Lines = SplitLines(text);
    ReadHeader(state, wide);
    // This is merged after ReadHeader because ReadHeader assigns Malformed outright.
    state.Document.Malformed |= badText;
    state.Document.Utf16 = wide;
    while (state.Next < state.Lines.size()) {
        const std::string_view line = Trim(state.Lines[state.Next++]);
        if (line.empty() || line.front() == ';' || IsHeader(line)) {
            continue;
        }
        // Any other line, including a hex continuation left over from a bad value, is counted as
        // Malformed.
        if (line.front() == '[') {
            ReadKeyLine(state, line);
        } else if (line.front() == '"' || line.front() == '@') {
            ReadValueLine(state, line);
        } else {
            state.Document.Malformed = true;
        }
    }
    return std::move(state.Document);
}

std::string WriteRegistryExport(const RegistryDocument& document) {
    // A document read from UTF-16 stays UTF-16 even when all of it is ASCII.
    const bool wide = document.Utf16 || !IsAllAscii(document);
    std::string text(Version5Header);
    text += "\n\n";
    for (const RegistryKeyBlock& key : document.Keys) {
        text += "[" + key.Path + "]\n";
        for (const RegistryValue& value : key.Values) {
            WriteValue(text, value, wide);
        }
        text += '\n';
    }
    // The whole text is converted once. CRLF is added only here, so WriteValue and WriteHexLines
    // only ever write LF.
    return wide ? "\xFF\xFE" + Utf8ToUtf16(text, true) : text;
}

// Only ASCII letters fold. The bytes of UTF-8 text compare exactly, so "É" and "é" differ.
bool SameRegistryName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Keeps only the non-empty parts between backslashes, so `\A\\B\` gives `A\B`.
std::string NormalRegistryPath(std::string_view path) {
    std::string normal;
    while (!path.empty()) {
        const size_t end = path.find('\\');
        const std::string_view part = path.substr(0, end);
        if (!part.empty()) {
            if (!normal.empty()) {
                normal += '\\';
            }
            normal += part;
        }
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    return normal;
}

// A linear scan that normalises every block's path, so it needs no index kept in step with the
// document.
const RegistryKeyBlock* FindRegistryKey(const RegistryDocument& document, std::string_view path) {
    const std::string target = NormalRegistryPath(path);
    for (const RegistryKeyBlock& key : document.Keys) {
        if (SameRegistryName(NormalRegistryPath(key.Path), target)) {
            return &key;
        }
    }
    return nullptr;
}

// The non-const overload reuses the const one. The const_cast returns a pointer into a document
// the caller passed as non-const.
RegistryKeyBlock* FindRegistryKey(RegistryDocument& document, std::string_view path) {
    return const_cast<RegistryKeyBlock*>(
        FindRegistryKey(static_cast<const RegistryDocument&>(document), path));
}

bool RegistryKeyExists(const RegistryDocument& document, std::string_view path) {
    const std::string target = NormalRegistryPath(path);
    for (const RegistryKeyBlock& key : document.Keys) {
        const std::string candidate = NormalRegistryPath(key.Path);
        const std::string_view head = std::string_view(candidate).substr(0, target.size());
        // The block's path must start with the target and then end or go on with a backslash. So
        // `A\B` exists through a block `A\B\C`, but not through `A\BC`.
        if (SameRegistryName(head, target) &&
            (candidate.size() == target.size() || candidate[target.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

const RegistryValue* FindRegistryValue(const RegistryKeyBlock& key, std::string_view name) {
    for (const RegistryValue& value : key.Values) {
        if (SameRegistryName(value.Name, name)) {
            return &value;
        }
    }
    return nullptr;
}

// Matching uses SameRegistryName, so setting "Name" after "name" overwrites the value and keeps
// the spelling "name".
void SetRegistryValue(RegistryKeyBlock& key, const RegistryValue& value) {
    for (RegistryValue& existing : key.Values) {
        if (SameRegistryName(existing.Name, value.Name)) {
            existing.Type = value.Type;
            existing.Data = value.Data;
            return;
        }
    }
    key.Values.push_back(value);
}

// Finds an existing block under any spelling of its path; otherwise it stores the path exactly as
// given. The reference it returns is invalidated by a later push_back on Keys.
RegistryKeyBlock& AddRegistryKey(RegistryDocument& document, std::string_view path) {
    if (RegistryKeyBlock* key = FindRegistryKey(document, path)) {
        return *key;
    }
    document.Keys.push_back({std::string(path), {}});
    return document.Keys.back();
}
