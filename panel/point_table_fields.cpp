// The main panel's point table: filling it from a pasted table or an experiment file, its menu,
// inserting and deleting rows, reading and locking its fields.
#include "panel/main_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <utility>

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
    const QByteArray bytes = ReadWholeFile(path);
    FillTable(ReadExperimentFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                 decimalSeparator_));
}

// A table read whole fills rows 1..n and empties the others, and counts as typing into the table; a
// table refused changes nothing and the message says why. A file that gives the dose fills the dose
// field too.
void MainPanel::FillTable(const PointTableReading& reading)
{
    if (const auto* error = std::get_if<TableError>(&reading)) {
        ShowInformation(dialogs_, this, QString::fromStdString(TableErrorText(*error)));
        return;
    }
    const TableContent& content = std::get<TableContent>(reading);
    table_ = content.table;
    firstShownRow_ = 0;
    TableResized();
    if (content.doseText)
        doseField_->setText(QString::fromStdString(*content.doseText));
    CommandButton(Command::SecondApproximation)->setEnabled(false);
    CommandButton(Command::Report)->setEnabled(false);
    // A table whose rows were out of time order is shown sorted, and says so once it is there.
    if (content.sortedRows)
        ShowInformation(dialogs_, this, QString::fromStdString(MessageText(TableMessage::RowsSorted, Language::Russian)));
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

// `row` is a row of fields; the table row it shows moves. Ten rows keep their number, as designed: an
// insertion pushes the tenth row's texts out. A longer table grows by a row instead, so that nothing
// typed is lost, and gives up an empty last row; a deletion shortens it, down to ten rows.
void MainPanel::ApplyRowOperation(int row)
{
    if ((insertTag_ == 1 || deleteTag_ == 1) && RefusedDuringSearch())
        return;  // the operation stays armed
    const auto at = table_.begin() + (firstShownRow_ + row - 1);
    if (insertTag_ == 1) {
        const bool designedRows = table_.size() <= static_cast<std::size_t>(PanelRows);
        table_.insert(at, PointRowText{});
        if (designedRows || table_.back() == PointRowText{})
            table_.pop_back();
        insertTag_ = 0;
    }
    if (deleteTag_ == 1) {
        table_.erase(firstShownRow_ + row - 1 + table_.begin());
        if (table_.size() < static_cast<std::size_t>(PanelRows))
            table_.emplace_back();
        deleteTag_ = 0;
    }
    TableResized();
}

// ---- Scrolling through a long table ---------------------------------------------------------------

void MainPanel::ShowRows(int first)
{
    firstShownRow_ = std::clamp(first, 0, TableRows() - PanelRows);
    showingRows_ = true;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const PointRowText& text = table_[static_cast<std::size_t>(firstShownRow_) + i];
        // Only a field whose text differs is set, so the others keep their cursor and selection.
        for (const auto& [field, value] : {std::pair{rows_[i].time, &text.time}, std::pair{rows_[i].conc, &text.conc},
                                           std::pair{rows_[i].weight, &text.weight}}) {
            const QString shown = QString::fromStdString(*value);
            if (field->text() != shown)
                field->setText(shown);
        }
    }
    showingRows_ = false;
    if (rowScrollBar_->value() != firstShownRow_)
        rowScrollBar_->setValue(firstShownRow_);
}

// Ten rows fit the panel as designed; a longer table gets the scroll bar beside its rows, and the
// panel widens by the bar.
void MainPanel::TableResized()
{
    const int hidden = TableRows() - PanelRows;
    rowScrollBar_->setRange(0, std::max(hidden, 0));
    rowScrollBar_->setVisible(hidden > 0);
    setFixedSize(hidden > 0 ? ScrolledPanelWidth : DesignedPanelWidth, height());
    ShowRows(firstShownRow_);
}

void MainPanel::FieldEdited(int shownRow, Column column, const QString& text)
{
    if (showingRows_)
        return;
    PointRowText& row = table_[static_cast<std::size_t>(firstShownRow_ + shownRow - 1)];
    std::string& target = column == Column::Time ? row.time : column == Column::Conc ? row.conc : row.weight;
    target = text.toStdString();
}

// Tab from the last row of fields goes on to the next row of the table, and back from the first to the
// row before, as long as there is one; the tab order of the designed rows stays as it is.
bool MainPanel::ScrollForTab(QObject* field, bool backwards)
{
    const std::optional<std::pair<int, Column>> place = FieldPlace(field);
    if (!place)
        return false;
    const auto [row, column] = *place;
    if (!backwards && row == PanelRows && column != Column::Time && firstShownRow_ + PanelRows < TableRows()) {
        ShowRows(firstShownRow_ + 1);
        PointField(PanelRows, column == Column::Conc ? Column::Time : Column::Weight)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (backwards && row == 1 && column != Column::Conc && firstShownRow_ > 0) {
        ShowRows(firstShownRow_ - 1);
        PointField(1, column == Column::Time ? Column::Conc : Column::Weight)->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

// ---- Reading and locking the fields --------------------------------------------------------------

void MainPanel::LockPointTable(bool locked)
{
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->setReadOnly(locked);
}

PointTableText MainPanel::TableTexts() const { return table_; }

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

std::optional<std::pair<int, MainPanel::Column>> MainPanel::FieldPlace(const QObject* field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (const auto& [edit, column] : {std::pair{rows_[i].time, Column::Time}, std::pair{rows_[i].conc, Column::Conc},
                                           std::pair{rows_[i].weight, Column::Weight}})
            if (field == edit)
                return std::pair{static_cast<int>(i) + 1, column};
    return std::nullopt;
}

int MainPanel::TimeFieldRow(const QObject* field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (field == rows_[i].time)
            return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace kinora
