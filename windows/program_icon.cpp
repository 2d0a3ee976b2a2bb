/*
 * Loads the icon from an SVG in the program's Qt resources.
 */
#include "windows/program_icon.h"

namespace kinora {

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/kinora/kinora.svg")); }

}  // namespace kinora
