#pragma once
// The pictures of the four model equations shown in the panel's formula strip, drawn by the program.

#include <QImage>

#include "core/experiment.h"

namespace kinora {

inline constexpr int FormulaPictureWidth = 320;
inline constexpr int FormulaPictureHeight = 40;

// The model's equation, black on white, with tau for the time and the exponents raised.
QImage FormulaPicture(ModelKind model);

}  // namespace kinora
