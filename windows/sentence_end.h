#pragma once
// A sentence that ends with a caption or a message: one that ends with its own full stop, as the
// criterion "Наим.отн. погреш." does, gets no second one.

#include <QString>

namespace kinora {

inline QString EndSentence(const QString& text) { return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'); }

}  // namespace kinora
