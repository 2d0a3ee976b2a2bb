#pragma once
// A captioned group of radio buttons with one selected index, laid out in one column as designed.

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

    QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }

signals:
    // The selection moved to another item; `previous` was selected before (-1 for none).
    void Click(int previous);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect ItemsRect() const;
    void PlaceItems();

    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
    int itemIndex_ = -1;
    bool settingQuietly_ = false;
};

}  // namespace kinora
