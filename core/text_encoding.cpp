/*
 * Finds out what encoding the bytes are in and hands back UTF-8 or the error that refuses them.
 * Utf8TextOf looks at the byte-order mark, has UTF-16 converted, and then puts either text through
 * the same two checks, for a NUL and for malformed UTF-8. The line numbers these checks report are
 * counted in the text after the mark, and for UTF-16 in the converted text.
 */
#include "core/text_encoding.h"

#include <algorithm>
#include <cstdio>

#include "core/text_lines.h"

namespace kinora {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";

// The line of `text` (from 1) that the byte at `at` stands on.
int LineAt(std::string_view text, std::size_t at)
{
    const std::string_view before = text.substr(0, at);
    int line = 1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t length = LineBreakLength(before, i);
        if (length == 0)
            continue;
        ++line;
        // With the loop's own step this passes the whole break, so CR LF adds one line.
        i += length - 1;
    }
    return line;
}

std::string ByteText(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Where the first byte stands that is not part of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF), or npos.
std::size_t FirstBadByte(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The second byte alone rules out the bad ranges: after E0 it starts at A0 (nothing below
        // U+0800), after ED it ends at 9F (no surrogates), after F0 it starts at 90 (nothing below
        // U+10000), after F4 it ends at 8F (nothing beyond U+10FFFF).
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // The length is tested first, so byte(i + 1) is inside the text. The place returned is the
        // lead byte's, even when a later byte is the bad one.
        if (length == 0 || i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (std::size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return std::string_view::npos;
}

// U+0436 takes the second case: 0x436 >> 6 is 0x10 and gives D0, and the low six bits, 0x36, give
// B6.
void AppendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 after its byte-order mark as UTF-8 into `text`; false for an odd byte or a lone surrogate.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& text)
{
    if (bytes.size() % 2 != 0)
        return false;
    text.reserve(bytes.size() / 2 * 3 / 2);
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t code = unit(i);
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 2 >= bytes.size())
                return false;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(text, code);
    }
    return true;
}

}  // namespace

std::variant<std::string_view, TableError> Utf8TextOf(std::string_view bytes, std::string& converted)
{
    std::string_view text = bytes;
    const bool littleEndian = bytes.starts_with(Utf16LittleEndianMark), bigEndian = bytes.starts_with(Utf16BigEndianMark);
    if (littleEndian || bigEndian) {
        // AppendUtf8 only adds, so old content has to go first. The view returned points into
        // `converted`, which must live and stay unchanged as long as the view is used.
        converted.clear();
        if (!Utf16ToUtf8(bytes.substr(2), bigEndian, converted))
            return TableError{0, 0, TableMessage::BrokenUtf16, {}};
        text = converted;
    } else if (text.starts_with(Utf8Mark)) {
        text.remove_prefix(Utf8Mark.size());
    }
    // NUL is well-formed UTF-8, so FirstBadByte would let it through. ASCII text in UTF-16 without
    // a mark holds NUL bytes and is refused here too.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        return TableError{LineAt(text, nul), 0, TableMessage::NotText, {}};
    const std::size_t bad = FirstBadByte(text);
    if (bad != std::string_view::npos)
        return TableError{LineAt(text, bad), 0, TableMessage::NotUtf8, {ByteText(static_cast<unsigned char>(text[bad]))}};
    return text;
}

}  // namespace kinora
