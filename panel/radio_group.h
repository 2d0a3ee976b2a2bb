#pragma once
// A captioned group of radio buttons with one selected index, laid out in one column as designed. The
// keyboard enters the group on its selected item (the first while none is) and the arrow keys move the
// selection within it, so Tab never lands on an item that Space would select by surprise.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace kinora {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The selected item, or -1 when none is.
    int ItemIndex() const { return itemIndex_; }
    // Selects an item as the program does, without a Click.
    void SetItemIndex(int index);

    // The item the keyboard enters the group on: the selected one, or the first while none is.
    QRadioButton* EntryItem() const { return Item(itemIndex_ >= 0 ? itemIndex_ : 0); }
    QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }

signals:
    // The selection moved to another item; `previous` was selected before (-1 for none).
    void Click(int previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect ItemsRect() const;
    void PlaceItems();
    void UpdateEntryItem();
    void MoveSelection(int from, int by);

    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
    int itemIndex_ = -1;
    bool settingQuietly_ = false;
};

}  // namespace kinora
