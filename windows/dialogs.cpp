/*
 * Shows Qt's message box and its save, font and print dialogs, one blocking call for each, and
 * turns what the user did into an index, an optional value or a bool. These methods share one
 * path: build the dialog on the stack, let OwnerOf pick the window, have OpenAbove tie the two
 * native windows together, then call exec. The tie has to exist before the dialog is shown, so
 * that order matters. The Show and Ask functions near the end go through the Dialogs interface and
 * work with any implementation of it.
 */
#include "windows/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

namespace kinora {

void OpenAbove(QWidget& dialog, const QWidget* owner)
{
    QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
    if (!ownerWindow)
        return;
    dialog.winId();  // the dialog's native window, made now so that it opens with its transient parent
    if (QWindow* window = dialog.windowHandle())
        window->setTransientParent(ownerWindow);
}

// The QPointer turns null when the main window is destroyed, so the first test also covers a
// window that is already gone. A hidden main window is passed over, and `parent` may come back
// null, which OpenAbove accepts.
QWidget* QtDialogs::OwnerOf(QWidget* parent) const
{
    if (mainWindow_ && mainWindow_->isVisible() && (mainWindow_->windowFlags() & Qt::WindowStaysOnTopHint))
        return mainWindow_;
    return parent;
}

int QtDialogs::ShowMessage(QWidget* parent, const MessageBoxSpec& box)
{
    // Indexed by the value of MessageIcon, so the order here must follow that enumeration.
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Question,
                                                  QMessageBox::Critical};
    // A box parented to a disabled window (the panel during a search) could not be answered: it then
    // only opens above that window.
    QWidget* widgetParent = parent && parent->isEnabled() ? parent : nullptr;
    QMessageBox message(icons[static_cast<int>(box.icon)], box.caption, box.text, QMessageBox::NoButton,
                        widgetParent);
    // Keeps the buttons in the order of their captions, because the result is an index into this
    // list.
    QList<QAbstractButton*> buttons;
    for (const QString& caption : box.buttons)
        buttons << message.addButton(caption, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    // Escape and closing the box count as the last button: with "&Yes" and "&No" they give 1, with
    // a lone "OK" they give 0.
    if (!buttons.isEmpty())
        message.setEscapeButton(buttons.back());
    OpenAbove(message, OwnerOf(parent));
    message.exec();
    // indexOf gives -1 when the clicked button is not in the list, as in a box opened without
    // captions.
    return static_cast<int>(buttons.indexOf(message.clickedButton()));
}

void QtDialogs::Beep() { QApplication::beep(); }

std::optional<QString> QtDialogs::GetSaveFileName(QWidget* parent, const QString& title, const QString& startPath)
{
    // QFileDialog asks before overwriting by default; no filter and no default suffix.
    QFileDialog dialog(parent, title, startPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    OpenAbove(dialog, OwnerOf(parent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // value(0) yields an empty URL when nothing is selected, and toLocalFile yields an empty
    // string for a URL that is not a local file; both end as no choice.
    const QString path = dialog.selectedUrls().value(0).toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QFont> QtDialogs::GetFont(QWidget* parent, const QFont& initial,
                                        const std::function<void(const QFont&)>& onApply)
{
    QFontDialog dialog(initial, parent);
    // The search for the button box below needs Qt's own widgets, which a native dialog would not
    // offer.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Qt's own font dialog has no Apply button: add one to its button box.
    if (auto* box = dialog.findChild<QDialogButtonBox*>(); box && onApply) {
        QPushButton* apply = box->addButton(QDialogButtonBox::Apply);
        // Capturing by reference holds because exec returns before `dialog` and `onApply` go out
        // of scope. Apply leaves the dialog open, and a later Cancel returns nothing but does not
        // undo what `onApply` has done.
        QObject::connect(apply, &QPushButton::clicked, &dialog, [&] { onApply(dialog.currentFont()); });
    }
    OpenAbove(dialog, OwnerOf(parent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

bool QtDialogs::SetupPrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    OpenAbove(dialog, OwnerOf(parent));
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::OpenLink(const QString& link) { QDesktopServices::openUrl(QUrl(link)); }

char LocaleDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // toLatin1 gives 0 for a separator outside Latin-1, which the next line turns into '.'.
    const char separator = point.isEmpty() ? '.' : point.front().toLatin1();
    return separator == ',' ? ',' : '.';
}

void ShowInformation(Dialogs& dialogs, QWidget* parent, const QString& text)
{
    dialogs.ShowMessage(parent, {MessageIcon::Information, QStringLiteral("Information"), text, {OkCaption}});
}

bool AskConfirmation(Dialogs& dialogs, QWidget* parent, const QString& text)
{
    const MessageBoxSpec box{MessageIcon::Question, ConfirmCaption, text,
                             {QStringLiteral("&Yes"), QStringLiteral("&No")}};
    // Index 0 is "&Yes"; any other result, a dismissed box included, counts as a refusal.
    return dialogs.ShowMessage(parent, box) == 0;
}

QString ErrorBoxText(const QString& message)
{
    // The comparison is by character code: "Cannot open file" gains a full stop, while a message
    // ending in '.', '!' or ')' stays as it is, since those codes are not above that of '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(Dialogs& dialogs, QWidget* parent, const QString& message)
{
    dialogs.ShowMessage(parent, {MessageIcon::Error, ApplicationTitle, ErrorBoxText(message), {OkCaption}});
}

}  // namespace kinora
