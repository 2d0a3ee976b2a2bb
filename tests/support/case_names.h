#pragma once
// Names for the cases of parameterised tests. ctest lists every case under the name its suite gives
// it, so a name holds only letters, digits and underscores, says what the case is about, and is the
// same on every run.

#include <charconv>
#include <string>
#include <string_view>

#include "core/model_kind.h"

namespace kinora::test {

// The text with every sign spelt out and a letter after a digit set apart, so that no name reads
// like an address: "-1.5" is "Minus1Point5", " 1e3" is "Blank1_e3", "0x10" is "0_x10", "" is "Empty".
inline std::string Spelled(std::string_view text)
{
    if (text.empty())
        return "Empty";
    std::string name;
    for (const char ch : text) {
        const bool digit = ch >= '0' && ch <= '9';
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (letter && !name.empty() && name.back() >= '0' && name.back() <= '9')
            name += '_';
        if (digit || letter) {
            name += ch;
            continue;
        }
        switch (ch) {
        case ' ': name += "Blank"; break;
        case '\t': name += "Tab"; break;
        case '.': name += "Point"; break;
        case ',': name += "Comma"; break;
        case '+': name += "Plus"; break;
        case '-': name += "Minus"; break;
        default: {
            const auto byte = static_cast<unsigned char>(ch);
            const char* const digits = "0123456789ABCDEF";
            name += "Byte";
            name += digits[byte / 16];
            name += digits[byte % 16];
        }
        }
    }
    return name;
}

// The shortest text that reads back as `value`, spelt out: 0.0625 is "0Point0625", 1e+16 "1_ePlus16".
inline std::string SpelledNumber(double value)
{
    char text[32];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    return Spelled(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// A model and a fit criterion by the names of their kinds: "OneCompartmentAbsorption_Chebyshev".
inline std::string ModelName(int model) { return std::string(Describe(static_cast<ModelKind>(model)).name); }
inline std::string CriterionName(int criterion) { return std::string(FitCriterionNames[static_cast<std::size_t>(criterion)]); }
inline std::string ModelAndCriterion(int model, int criterion) { return ModelName(model) + "_" + CriterionName(criterion); }

}  // namespace kinora::test
