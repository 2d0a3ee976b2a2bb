/*
 * Creates a titled top-level window that owns a plain text view as its child.
 */
#include "instructions_window.h"

#include <QPlainTextEdit>

namespace kinora {

QStringList InstructionLines() { return {}; }

TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Window), memo1_(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("KINORA - Инструкции"));
}

}  // namespace kinora
