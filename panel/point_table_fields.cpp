// The main panel's point table: filling it from a pasted table or an experiment file, its menu,
// inserting and deleting rows, reading and locking its fields.
#include "panel/main_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/checked.h"
#include "core/point_table.h"
#include "files/whole_file.h"
#include "windows/dialogs.h"

namespace kinora {

namespace {

const QString PasteTableCaption = QStringLiteral("Вставить таблицу");

}  // namespace

// ---- Pasting a table and opening an experiment file ---------------------------------------------

void MainPanel::PasteTable()
{
    if (RefusedDuringSearch())
        return;
    FillTable(ReadPastedTable(QGuiApplication::clipboard()->text().toStdString(), decimalSeparator_));
}

void MainPanel::OpenExperimentFile(const QString& path)
{
    if (RefusedDuringSearch())
        return;
    FillTable(ReadExperimentFile(ReadWholeFile(path).toStdString(), decimalSeparator_));
}

// A table read whole fills rows 1..n and empties the others, and counts as typing into the table; a
// table refused changes nothing and the message says why.
void MainPanel::FillTable(const PointTableReading& reading)
{
    if (const auto* error = std::get_if<TableError>(&reading)) {
        ShowInformation(dialogs_, this, QString::fromStdString(TableErrorText(*error)));
        return;
    }
    const PointTableText& table = std::get<TableContent>(reading).table;
    if (table.size() > rows_.size()) {
        ShowInformation(dialogs_, this, QStringLiteral("в таблице больше %1 строк").arg(rows_.size()));
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].time->setText(QString::fromStdString(table[i].time));
        rows_[i].conc->setText(QString::fromStdString(table[i].conc));
        rows_[i].weight->setText(QString::fromStdString(table[i].weight));
    }
    CommandButton(Command::SecondApproximation)->setEnabled(false);
    CommandButton(Command::Report)->setEnabled(false);
}

// The field's own menu, with "Вставить таблицу" after it.
void MainPanel::ShowTableMenu(QLineEdit* field, const QPoint& globalPosition)
{
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    menu->addSeparator();
    QAction* pasteTable = menu->addAction(PasteTableCaption);
    pasteTable->setObjectName(QStringLiteral("PasteTable"));
    connect(pasteTable, &QAction::triggered, this, GuardedSlot(dialogs_, this, &MainPanel::PasteTable));
    menu->exec(globalPosition);
}

// ---- Row insertion and deletion -----------------------------------------------------------------

void MainPanel::ApplyRowOperation(int row)
{
    if ((insertTag_ == 1 || deleteTag_ == 1) && RefusedDuringSearch())
        return;  // the operation stays armed
    const auto copyRow = [this](int from, int to) {
        const PointRow& source = rows_[static_cast<std::size_t>(from - 1)];
        const PointRow& target = rows_[static_cast<std::size_t>(to - 1)];
        target.time->setText(source.time->text());
        target.conc->setText(source.conc->text());
        target.weight->setText(source.weight->text());
    };
    const auto clearRow = [this](int r) {
        const PointRow& target = rows_[static_cast<std::size_t>(r - 1)];
        target.time->clear();
        target.conc->clear();
        target.weight->clear();
    };
    if (insertTag_ == 1) {
        for (int j = PanelRows - 1; j >= row; --j)
            copyRow(j, j + 1);
        clearRow(row);
        insertTag_ = 0;
    }
    if (deleteTag_ == 1) {
        for (int j = row; j <= PanelRows - 1; ++j)
            copyRow(j + 1, j);
        clearRow(PanelRows);
        deleteTag_ = 0;
    }
}

// ---- Reading and locking the fields --------------------------------------------------------------

void MainPanel::LockPointTable(bool locked)
{
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->setReadOnly(locked);
}

PointTableText MainPanel::TableTexts() const
{
    PointTableText table;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        table[i].time = rows_[i].time->text().toStdString();
        table[i].conc = rows_[i].conc->text().toStdString();
        table[i].weight = rows_[i].weight->text().toStdString();
    }
    return table;
}

MainPanel::FieldKind MainPanel::KindOf(const QObject* field) const
{
    if (field == mrtStartField_)
        return FieldKind::MrtTime;
    for (const PointRow& row : rows_) {
        if (field == row.time || field == row.conc)
            return FieldKind::Point;
        if (field == row.weight)
            return FieldKind::Weight;
    }
    return FieldKind::Other;
}

int MainPanel::TimeFieldRow(const QObject* field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (field == rows_[i].time)
            return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace kinora
