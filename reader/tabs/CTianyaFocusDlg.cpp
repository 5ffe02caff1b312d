/*
 * Shows the front-page recommendations read from the catalogue in a five-column table. Consecutive
 * items of one category are paired into a row, and a click offers to follow the item clicked. Fill
 * rebuilds the rows and OnClick picks the left or right half of a row. Each title's address sits
 * in a hidden column. resizeEvent shares the width between the two title columns.
 */
#include "reader/tabs/CTianyaFocusDlg.h"

#include "reader/tabs/FollowQuestion.h"
#include "reader/ui/PlainToolTip.h"
#include "reader/ui/ReaderLook.h"
#include "store/Catalogue.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

CTianyaFocusDlg::CTianyaFocusDlg(ServerLink* link, QWidget* parent)
    : CSkinChildDialog(parent), link_(link) {
    SetBackgroundBitmap(kPanelBitmap);
    list_ = new QTableWidget(0, ColumnCount, this);
    list_->setObjectName(QStringLiteral("FocusList"));
    list_->setHorizontalHeaderLabels({tr("板块"), tr("标题"), tr("标题"), tr("地址"), tr("地址")});
    // The address columns are zero wide and hidden; they only hold data for OnClick.
    const int widths[ColumnCount] = {60, 400, 400, 0, 0};
    for (int c = 0; c < ColumnCount; ++c)
        list_->setColumnWidth(c, widths[c]);
    list_->setColumnHidden(ColAddress1, true);
    list_->setColumnHidden(ColAddress2, true);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(25);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(true);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setMouseTracking(true);
    list_->setCursor(Qt::PointingHandCursor);
    connect(list_, &QTableWidget::cellClicked, this, &CTianyaFocusDlg::OnClick);
    Fill();
}

// A row opens when the category changes or the last row already holds two items. rowComplete
// starts true, so the first item always opens one. For example, categories A, A, A, B give three
// rows: A with two titles, A with one, and B with one. The old rows are cleared only after a
// successful read.
void CTianyaFocusDlg::Fill() {
    QList<FocusItem> items;
    if (!ListFrontPageItems(items))
        return;
    list_->setRowCount(0);
    QString previous;
    bool rowComplete = true;
    auto cell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setToolTip(PlainToolTip(text));
        return item;
    };
    for (const FocusItem& item : items) {
        if (item.focusType != previous || rowComplete) {
            const int row = list_->rowCount();
            list_->insertRow(row);
            list_->setItem(row, ColBoard, cell(item.focusType));
            list_->setItem(row, ColTitle1, cell(item.focusTitle));
            list_->setItem(row, ColAddress1, cell(item.focusUrl));
            // The second-half cells exist even while empty, so the else branch and OnClick always
            // find an item to use.
            list_->setItem(row, ColTitle2, cell(QString()));
            list_->setItem(row, ColAddress2, cell(QString()));
            list_->item(row, ColBoard)->setForeground(ReaderLook::AccentColour());
            rowComplete = false;
        } else {
            const int row = list_->rowCount() - 1;
            list_->item(row, ColTitle2)->setText(item.focusTitle);
            list_->item(row, ColTitle2)->setToolTip(PlainToolTip(item.focusTitle));
            list_->item(row, ColAddress2)->setText(item.focusUrl);
            rowComplete = true;
        }
        previous = item.focusType;
    }
}

void CTianyaFocusDlg::OnClick(int row, int column) {
    if (row < 0 || row >= list_->rowCount())
        return;
    // The hidden address columns cannot be clicked, so any column from ColTitle2 up means the
    // right title; the board column counts as the left.
    const bool second = column >= ColTitle2;
    const QTableWidgetItem* title = list_->item(row, second ? ColTitle2 : ColTitle1);
    const QTableWidgetItem* address = list_->item(row, second ? ColAddress2 : ColAddress1);
    // In a row with one item, the second title is empty, so a click on that half does nothing.
    if (!title || !address || title->text().isEmpty() || address->text().isEmpty())
        return;
    AskToFollow(link_, this, address->text(), title->text());
}

void CTianyaFocusDlg::resizeEvent(QResizeEvent* event) {
    CSkinChildDialog::resizeEvent(event);
    list_->setGeometry(10, 10, std::max(0, width() - 20), std::max(0, height() - 20));
    // The two title columns share what the board column and a scroll bar leave.
    const int titles = std::max(200, (list_->width() - 60 - 24) / 2);
    list_->setColumnWidth(ColTitle1, titles);
    list_->setColumnWidth(ColTitle2, titles);
}
