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

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* Label4() const { return label4_; }  // the web address
    QLabel* Label2() const { return label2_; }  // the e-mail address
    QPushButton* Button1() const { return button1_; }

private:
    void Button1Click();
    void Label4Click();
    void Label2Click();

    Dialogs& dialogs_;
    ClickableLabel* label4_;
    ClickableLabel* label2_;
    QPushButton* button1_;
};

// Placeholders until the maker's own addresses are known.
inline const QString MakerWebAddress = QStringLiteral("https://kinora.example/");
inline const QString MakerMailLink = QStringLiteral("mailto:info@kinora.example");

}  // namespace kinora
