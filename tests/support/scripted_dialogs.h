#pragma once
// A Dialogs for tests: records every call and answers as the test has scripted.

#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "windows/dialogs.h"

namespace kinora::test {

struct RecordedMessage {
    MessageIcon icon;
    QString caption;
    QString text;
    QStringList buttons;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Scripted answers, used in order; when a queue is empty the default answer is given:
    // the first button of a message box, a cancelled save, font or print dialog.
    std::deque<int> messageAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // A font answer may press Apply with some fonts before it confirms or cancels.
    struct FontAnswer {
        std::vector<QFont> applied;
        std::optional<QFont> chosen;
    };
    std::deque<FontAnswer> fontAnswers;
    // A print answer: whether the user confirms, and a PDF file to print into when they do.
    struct PrintAnswer {
        bool confirm = false;
        QString pdfPath;
    };
    std::deque<PrintAnswer> printAnswers;

    // What was asked, in order.
    std::vector<RecordedMessage> messages;
    int beeps = 0;
    std::vector<QString> saveStarts;   // the start path of every save dialog
    std::vector<QString> saveTitles;
    std::vector<QFont> fontStarts;     // the font every font dialog opened on
    int printDialogs = 0;
    std::vector<QString> openedLinks;

    // Called while a message box is "shown", before it answers (for tests of re-entry).
    std::function<void(const RecordedMessage&)> onMessage;

    int ShowMessage(QWidget* parent, const MessageBoxSpec& box) override;
    void Beep() override;
    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title, const QString& startPath) override;
    std::optional<QFont> GetFont(QWidget* parent, const QFont& initial,
                                 const std::function<void(const QFont&)>& onApply) override;
    bool SetupPrinter(QWidget* parent, QPrinter& printer) override;
    void OpenLink(const QString& link) override;

    // The texts of the recorded messages, for compact assertions.
    QStringList MessageTexts() const;
    void Reset();
};

}  // namespace kinora::test
