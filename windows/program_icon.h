#pragma once
// The program's icon: a concentration-time curve over a few measured points.

#include <QIcon>

namespace kinora {

QIcon ProgramIcon();

}  // namespace kinora
