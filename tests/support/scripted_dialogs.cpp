#include "tests/support/scripted_dialogs.h"

#include <QPrinter>

namespace kinora::test {

int ScriptedDialogs::ShowMessage(QWidget*, const MessageBoxSpec& box)
{
    messages.push_back({box.icon, box.caption, box.text, box.buttons});
    if (onMessage)
        onMessage(messages.back());
    // Taken only after the hook returns: with answers {1, 2}, a box opened inside the hook gets 1
    // and this one gets 2.
    if (messageAnswers.empty())
        return 0;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

void ScriptedDialogs::Beep() { ++beeps; }

std::optional<QString> ScriptedDialogs::GetSaveFileName(QWidget*, const QString& title, const QString& startPath)
{
    saveTitles.push_back(title);
    saveStarts.push_back(startPath);
    if (saveAnswers.empty())
        return std::nullopt;
    const QString path = saveAnswers.front().value_or(QString());
    // A scripted nullopt cancels but still uses up its entry; a scripted empty string counts as
    // confirmed.
    const bool confirmed = saveAnswers.front().has_value();
    saveAnswers.pop_front();
    if (!confirmed)
        return std::nullopt;
    return path;
}

std::optional<QFont> ScriptedDialogs::GetFont(QWidget*, const QFont& initial,
                                              const std::function<void(const QFont&)>& onApply)
{
    fontStarts.push_back(initial);
    if (fontAnswers.empty())
        return std::nullopt;
    // Copied and popped before onApply runs, so a font dialog opened from there takes the next
    // answer.
    FontAnswer answer = fontAnswers.front();
    fontAnswers.pop_front();
    for (const QFont& f : answer.applied)
        if (onApply)
            onApply(f);
    return answer.chosen;
}

bool ScriptedDialogs::SetupPrinter(QWidget*, QPrinter& printer)
{
    ++printDialogs;
    if (printAnswers.empty())
        return false;
    const PrintAnswer answer = printAnswers.front();
    printAnswers.pop_front();
    // A cancelled answer, or a confirmed one without a path, leaves the printer's settings alone.
    if (answer.confirm && !answer.pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.pdfPath);
    }
    return answer.confirm;
}

void ScriptedDialogs::OpenLink(const QString& link) { openedLinks.push_back(link); }

QStringList ScriptedDialogs::MessageTexts() const
{
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

// Also drops unused answers and the onMessage hook.
void ScriptedDialogs::Reset()
{
    *this = ScriptedDialogs();
}

}  // namespace kinora::test
