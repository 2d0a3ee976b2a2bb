/*
 * Hands Qt one title as both organisation and application name, plus a version macro that must
 * expand to a string literal.
 */
#include "windows/program_names.h"

#include <QCoreApplication>

#include "windows/dialogs.h"

namespace kinora {

void SetProgramNames()
{
    QCoreApplication::setOrganizationName(ApplicationTitle);
    QCoreApplication::setApplicationName(ApplicationTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(KINORA_VERSION));
}

}  // namespace kinora
