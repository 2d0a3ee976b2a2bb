#include "panel/radio_group.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>
#include <algorithm>

namespace kinora {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        button->installEventFilter(this);
        items_.push_back(button);
    }
    UpdateEntryItem();
    // Only a move of the selection is a click: pressing the selected item changes nothing.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || settingQuietly_ || id == itemIndex_)
            return;
        const int previous = itemIndex_;
        itemIndex_ = id;
        UpdateEntryItem();
        emit Click(previous);
    });
}

void RadioGroup::SetItemIndex(int index)
{
    settingQuietly_ = true;
    if (index < 0) {
        // An exclusive group cannot uncheck its last button by itself.
        group_->setExclusive(false);
        for (QRadioButton* button : items_)
            button->setChecked(false);
        group_->setExclusive(true);
    } else {
        items_.at(static_cast<std::size_t>(index))->setChecked(true);
    }
    itemIndex_ = index;
    settingQuietly_ = false;
    UpdateEntryItem();
}

// Only the entry item takes the focus by Tab; the others still take it by a click.
void RadioGroup::UpdateEntryItem()
{
    for (QRadioButton* item : items_)
        item->setFocusPolicy(item == EntryItem() ? Qt::StrongFocus : Qt::ClickFocus);
}

// Up and Left select the item before, Down and Right the one after, round the group as the classic
// radio groups do.
bool RadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto found = std::find(items_.begin(), items_.end(), watched);
        if (found != items_.end()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Down || key == Qt::Key_Right) {
                MoveSelection(static_cast<int>(found - items_.begin()), key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void RadioGroup::MoveSelection(int from, int by)
{
    QRadioButton* next = Item((from + by + Count()) % Count());
    next->setFocus(by < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    next->click();
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    PlaceItems();
}

// The caption sits on the frame's top line, so the items have the whole height below it.
QRect RadioGroup::ItemsRect() const
{
    const int top = fontMetrics().height() + 1;
    return QRect(6, top, width() - 8, height() - top - 3);
}

void RadioGroup::PlaceItems()
{
    if (items_.empty())
        return;
    const QRect inside = ItemsRect();
    const int count = static_cast<int>(items_.size());
    const int row = inside.height() / count;
    const int buttonHeight = std::min(row + 2, items_.front()->sizeHint().height());
    for (int i = 0; i < count; ++i) {
        const int y = inside.top() + i * row + (row - buttonHeight) / 2;
        items_[static_cast<std::size_t>(i)]->setGeometry(inside.left(), y, inside.width(), buttonHeight);
    }
}

void RadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // An etched frame, as around the classic radio groups.
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1);

    const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(caption, palette().window());
    style()->drawItemText(&painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
}

}  // namespace kinora
