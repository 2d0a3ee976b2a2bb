#pragma once
// Where the program meets the desktop: message boxes, the beep, the save, font and print dialogs and
// the link opener, all behind one small interface. The real one shows Qt dialogs; tests script one.

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "core/fault.h"

class QPrinter;

namespace kinora {

enum class MessageIcon { Information, Question, Error };

// One modal message box as the user sees it; `buttons` are the captions, left to right.
struct MessageBoxSpec {
    MessageIcon icon = MessageIcon::Information;
    QString caption;
    QString text;
    QStringList buttons;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows the box modally; returns the index of the button pressed, or -1 when it was dismissed.
    virtual int ShowMessage(QWidget* parent, const MessageBoxSpec& box) = 0;
    virtual void Beep() = 0;
    // A save dialog that asks before overwriting; the chosen path, or nothing when cancelled.
    virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& startPath) = 0;
    // A font dialog opening on `initial`; each press of its Apply button hands the font to `onApply`.
    virtual std::optional<QFont> GetFont(QWidget* parent, const QFont& initial,
                                         const std::function<void(const QFont&)>& onApply) = 0;
    // A print dialog over `printer`; whether the user confirmed.
    virtual bool SetupPrinter(QWidget* parent, QPrinter& printer) = 0;
    // Hands a link to the desktop's opener; the outcome is ignored.
    virtual void OpenLink(const QString& link) = 0;
};

// The Qt implementation used by the program. Every box and dialog opens modally, transient for the
// window it was opened from, so the desktop keeps it above that window; while the main window stays on
// top, it opens transient for the main window instead, so that it is never hidden beneath it.
class QtDialogs final : public Dialogs {
public:
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    int ShowMessage(QWidget* parent, const MessageBoxSpec& box) override;
    void Beep() override;
    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title, const QString& startPath) override;
    std::optional<QFont> GetFont(QWidget* parent, const QFont& initial,
                                 const std::function<void(const QFont&)>& onApply) override;
    bool SetupPrinter(QWidget* parent, QPrinter& printer) override;
    void OpenLink(const QString& link) override;

private:
    QWidget* OwnerOf(QWidget* parent) const;

    QPointer<QWidget> mainWindow_;
};

// Makes the modal window `dialog` transient for the window of `owner` (nothing when it has none yet),
// so that it opens above it. Set at every opening: a window's native window is made anew when its
// stay-on-top flag changes.
void OpenAbove(QWidget& dialog, const QWidget* owner);

inline const QString ApplicationTitle = QStringLiteral("Kinora");
inline const QString ConfirmCaption = QStringLiteral("Confirm");
inline const QString OkCaption = QStringLiteral("OK");

// The locale's decimal separator as the program reads and writes numbers: ',' where the locale has it,
// '.' otherwise.
char LocaleDecimalSeparator();

// Information box: caption "Information", information icon, one button "OK".
void ShowInformation(Dialogs& dialogs, QWidget* parent, const QString& text);
// Confirmation box: caption "Confirm", question icon, "&Yes" and "&No"; true for Yes.
bool AskConfirmation(Dialogs& dialogs, QWidget* parent, const QString& text);
// The error box of a failed handler: caption "Kinora", error icon, OK, the text by ErrorBoxText.
void ShowErrorBox(Dialogs& dialogs, QWidget* parent, const QString& message);
// A failure's message with a full stop appended when its last character sorts after ".".
QString ErrorBoxText(const QString& message);

// Runs an event handler so that no exception crosses a Qt frame: a failure abandons the rest of the
// handler and is shown in the error box; the state stays as the handler left it.
template <typename Handler>
void RunGuarded(Dialogs& dialogs, QWidget* parent, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const Fault& fault) {
        ShowErrorBox(dialogs, parent, QString::fromStdString(fault.message()));
    } catch (const std::exception& failure) {
        ShowErrorBox(dialogs, parent, QString::fromUtf8(failure.what()));
    }
}

// A slot that runs `handler` of `window` inside RunGuarded with the arguments of the signal it answers
// (a handler may take fewer than the signal gives, as Qt allows).
template <typename Window, typename... Args>
auto GuardedSlot(Dialogs& dialogs, Window* window, void (Window::*handler)(Args...))
{
    return [&dialogs, window, handler](Args... args) {
        RunGuarded(dialogs, window, [&] { (window->*handler)(args...); });
    };
}

}  // namespace kinora
