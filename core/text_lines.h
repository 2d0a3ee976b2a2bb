#pragma once
// The lines of a text as a file holds them.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kinora {

// CR LF, a lone CR and a lone LF each end a line.
inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// The length of the line break at `at`: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
inline std::size_t LineBreakLength(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !IsLineBreak(text[at]))
        return 0;
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// The break after the last line opens no line of its own, and text after the last break is a line.
// Empty lines between breaks are kept.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace kinora
