/*
 * Cuts a text into views of its lines, which point into the text and last only as long as it does;
 * "a\n\nb\n" gives "a", "" and "b".
 */
#include "core/text_lines.h"

namespace kinora {

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t length = LineBreakLength(text, i);
        if (length == 0)
            continue;
        lines.push_back(text.substr(start, i - start));
        i += length - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace kinora
