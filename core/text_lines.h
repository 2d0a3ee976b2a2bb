#pragma once
// The lines of a text as a file holds them.

#include <string_view>
#include <vector>

namespace kinora {

// CR LF, a lone CR and a lone LF each end a line; the break after the last line opens no line of its
// own, and text after the last break is a line. Empty lines between breaks are kept.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace kinora
