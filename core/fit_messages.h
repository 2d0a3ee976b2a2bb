#pragma once
// The messages the fitting steps give, in the panel's words and in English side by side. The panel
// shows the first, as designed; kinora-fit, whose help and outputs are English, writes the second.

#include <array>
#include <string_view>

#include "core/experiment.h"

namespace kinora {

struct MessageWords {
    const char* panel;
    const char* english;
};

// The rows 1..4 of the panel's table are not all filled: for a study's subject, it has too few rows.
inline constexpr MessageWords RowsIncompleteWords = {"Первые 4 ряда должны быть заполнены", "fewer than 4 points"};
// The rows are filled, but fewer of them than MinFittedPoints are measurements after the dose.
inline constexpr MessageWords TooFewPointsWords = {
    "Для расчета нужно не меньше 4 измеренных точек (время больше 0, концентрация — число)",
    "fewer than 4 measured points"};
// The first two points call for the other kind of model.
inline constexpr MessageWords UseAbsorptionModelWords = {"Лучше воспользоваться моделью СО ВСАСЫВАНИЕМ",
                                                         "a model with absorption suits these points better"};
inline constexpr MessageWords UseNoAbsorptionModelWords = {"Лучше воспользоваться моделью БЕЗ ВСАСЫВАНИЯ",
                                                           "a model without absorption suits these points better"};
static_assert(MinFittedPoints == 4 && RequiredRows == 4, "the words name the number");

inline constexpr std::array<MessageWords, 4> FitMessageWords = {RowsIncompleteWords, TooFewPointsWords,
                                                                UseAbsorptionModelWords, UseNoAbsorptionModelWords};

// The English of a message given in the panel's words; any other text (a fault's words, already
// English) as it stands.
constexpr std::string_view EnglishWords(std::string_view panelWords)
{
    for (const MessageWords& words : FitMessageWords)
        if (panelWords == words.panel)
            return words.english;
    return panelWords;
}

}  // namespace kinora
