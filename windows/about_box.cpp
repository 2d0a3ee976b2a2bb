#include "windows/about_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "windows/dialogs.h"
#include "windows/program_icon.h"
#include "windows/window_fonts.h"

namespace kinora {
namespace {

// A panel with a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const auto bevel = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        };
        bevel(rect(), palette().color(QPalette::Dark), palette().color(QPalette::Light));
        bevel(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Light), palette().color(QPalette::Dark));
    }
};

// The panel's room for its labels: inside the bevels.
QRect LabelBounds(const QWidget* panel) { return panel->rect().adjusted(2, 2, -2, -2); }

QLabel* AddLabel(QWidget* panel, const QString& text, const QRect& designed, bool wordWrap = false)
{
    auto* label = new QLabel(text, panel);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wordWrap);
    PlaceLabel(label, designed, LabelBounds(panel));
    return label;
}

// The look of a link: blue, underlined, the pointing hand over it.
void StyleAsLink(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
}

}  // namespace

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
    : QLabel(text, parent), onClick_(std::move(onClick))
{
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_)
        onClick_();
    QLabel::mouseReleaseEvent(event);
}

// A fixed dialog frame with a close button only.
static constexpr Qt::WindowFlags AboutFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                              Qt::MSWindowsFixedSizeDialogHint;

AboutBox::AboutBox(Dialogs& dialogs, QWidget* parent) : QDialog(parent, AboutFlags), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("KINORA"));
    setFont(SansSerifFont(11));
    setFixedSize(283, 186);
    move(200, 301);

    auto* framed = new BevelPanel(this);
    framed->setGeometry(0, 0, 281, 145);

    auto* programIcon = new QLabel(framed);
    programIcon->setGeometry(8, 8, 65, 65);
    programIcon->setScaledContents(true);
    programIcon->setPixmap(ProgramIcon().pixmap(65, 65));

    AddLabel(framed, QStringLiteral("KINORA - расчет параметров фармакокинетических кривых"), QRect(104, 12, 155, 26),
             true);
    AddLabel(framed, QStringLiteral("Версия " KINORA_VERSION), QRect(144, 48, 61, 13));
    AddLabel(framed, QStringLiteral("© Команда Kinora, 1998-2025"), QRect(52, 76, 221, 18), true);

    webAddress_ = new ClickableLabel(MakerWebAddress, framed, GuardedSlot(dialogs_, this, &AboutBox::OpenWebAddress));
    StyleAsLink(webAddress_);
    PlaceLabel(webAddress_, QRect(78, 99, 119, 13), LabelBounds(framed));

    mailLink_ = new ClickableLabel(MakerMailLink, framed, GuardedSlot(dialogs_, this, &AboutBox::OpenMailLink));
    StyleAsLink(mailLink_);
    PlaceLabel(mailLink_, QRect(69, 120, 134, 13), LabelBounds(framed));
    // The e-mail link sits on the colour of an active window's border; Qt's palette has no such role,
    // and the button colour is the one the classic desktops gave it.
    mailLink_->setAutoFillBackground(true);
    QPalette mailPalette = mailLink_->palette();
    mailPalette.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Button));
    mailLink_->setPalette(mailPalette);

    auto* buttonFrame = new QFrame(this);
    buttonFrame->setGeometry(0, 147, 233, 39);
    buttonFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    okButton_ = new QPushButton(OkCaption, this);
    okButton_->setGeometry(236, 148, 45, 37);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, GuardedSlot(dialogs_, this, &AboutBox::CloseBox));
}

void AboutBox::CloseBox() { accept(); }

// The links go to the desktop's opener as they stand; whether anything opens them is not reported.
void AboutBox::OpenWebAddress() { dialogs_.OpenLink(webAddress_->text()); }

void AboutBox::OpenMailLink() { dialogs_.OpenLink(mailLink_->text()); }

}  // namespace kinora
