/*
 * A dialog for editing the list of names used by one filter mode. `SomeBodyEditor` holds the list.
 * It is loaded in the constructor, and each add or delete goes through the editor and then
 * `FillList` rebuilds the list widget from `Entries()`. OK passes the result to `Accept`, which
 * decides whether the dialog may close and gets `reloader_` to apply the change.
 */
#include "reader/view/CSetSomeBodyDlg.h"

#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinListCtrl.h"
#include "skin/CTransparentStatic.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

CSetSomeBodyDlg::CSetSomeBodyDlg(int mode, const QString& dbFile, const QString& starter,
                                 int focusPageNo, FilterListReloader* reloader, QWidget* parent)
    : CSkinDialogEx(parent), editor_(mode, dbFile, starter, focusPageNo), reloader_(reloader) {
    // The caption, column heading and prompt all come from the mode, so one dialog serves every
    // list kind.
    const SomeBodyTexts texts = SomeBodyTextsOf(mode);
    SetSkinCaption(texts.caption);
    SetSkinIcon();

    list_ = new CSkinListCtrl(this);
    list_->InsertColumn(0, texts.heading, 270);
    list_->SetRowHeight(25);
    list_->setFixedWidth(274);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &CSetSomeBodyDlg::ShowListMenu);

    prompt_ = new CTransparentStatic(texts.prompt, this);
    input_ = new QLineEdit(this);
    // Input is limited to `kMaxNameLength` characters as it is typed, before the editor sees it.
    input_->setMaxLength(kMaxNameLength);
    input_->setMinimumHeight(26);
    add_ = new CSkinButton(tr("增加"), this);
    auto* ok = new CSkinButton(tr("确定"), this);
    auto* cancel = new CSkinButton(tr("取消"), this);
    for (CSkinButton* button : {add_, ok, cancel}) {
        button->setAutoDefault(false);
        button->setFixedSize(72, 28);
    }
    connect(add_, &QPushButton::clicked, this, &CSetSomeBodyDlg::AddFromInput);
    connect(ok, &QPushButton::clicked, this, &CSetSomeBodyDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetSomeBodyDlg::reject);

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(input_, 1);
    inputRow->addWidget(add_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(list_, 1, Qt::AlignHCenter);
    layout->addWidget(prompt_);
    layout->addLayout(inputRow);
    layout->addLayout(buttons);
    resize(320, 420);

    // The list is loaded only after the widgets exist, because `FillList` needs `list_`.
    editor_.Load();
    FillList();
}

// The widget is cleared and refilled in the editor's order, so row numbers match the editor's
// entry indices; `DeleteSelected` depends on this.
void CSetSomeBodyDlg::FillList() {
    list_->DeleteAllItems();
    for (const QString& entry : editor_.Entries())
        list_->InsertItem(list_->GetItemCount(), entry);
}

void CSetSomeBodyDlg::AddFromInput() {
    switch (editor_.Add(input_->text())) {
    // Empty input does nothing and shows no message.
    case SomeBodyEditor::AddResult::Empty:
        return;
    case SomeBodyEditor::AddResult::AlreadyListed:
        ShowMessage(MessageNotice, this, tr("添加成功!"));
        return;
    case SomeBodyEditor::AddResult::Added:
        FillList();
        ShowMessage(MessageNotice, this, tr("添加成功!"));
        // After a successful add the input is cleared and keeps the focus, ready for the next
        // name.
        input_->setFocus();
        input_->clear();
        return;
    }
}

void CSetSomeBodyDlg::DeleteSelected() {
    // The selected row numbers are passed to the editor as they are; this works because `FillList`
    // keeps rows in the editor's order.
    const QList<int> rows = list_->GetSelectedRows();
    if (rows.isEmpty())
        return;
    editor_.Delete(rows);
    FillList();
}

void CSetSomeBodyDlg::ShowListMenu(const QPoint& position) {
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("删除选中项"));
    // The request position is in viewport coordinates, so it is mapped to global coordinates from
    // the viewport, not from `list_`.
    if (menu.exec(list_->viewport()->mapToGlobal(position)) == remove)
        DeleteSelected();
}

void CSetSomeBodyDlg::accept() {
    switch (editor_.Accept(reloader_)) {
    // The dialog stays open until at least one entry has been added.
    case SomeBodyEditor::AcceptResult::NeedOneEntry:
        ShowMessage(MessageNotice, this, tr("请至少添加一个关注者"));
        return;
    case SomeBodyEditor::AcceptResult::Unchanged:
    case SomeBodyEditor::AcceptResult::Stored:
        CSkinDialogEx::accept();
        return;
    }
}
