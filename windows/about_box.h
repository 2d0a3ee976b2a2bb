#pragma once
// The about box, with its two links handed to the desktop's opener.

#include <QDialog>
#include <QLabel>
#include <functional>

class QFrame;
class QPushButton;

namespace kinora {

class Dialogs;

// A label that answers a click of the left button, with the pointing-hand cursor over it.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(const QString& text, QWidget* parent, std::function<void()> onClick);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* WebAddressLink() const { return webAddress_; }  // the web address
    QLabel* MailLink() const { return mailLink_; }  // the e-mail address
    QPushButton* OkButton() const { return okButton_; }

private:
    void CloseBox();
    void OpenWebAddress();
    void OpenMailLink();

    Dialogs& dialogs_;
    ClickableLabel* webAddress_;
    ClickableLabel* mailLink_;
    QPushButton* okButton_;
};

// Placeholders until the maker's own addresses are known.
inline const QString MakerWebAddress = QStringLiteral("https://kinora.example/");
inline const QString MakerMailLink = QStringLiteral("mailto:info@kinora.example");

}  // namespace kinora
