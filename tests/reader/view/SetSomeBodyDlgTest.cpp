/*
 * Drives the list dialog in modes 2 to 5: each mode's caption, prompt and column header, adding
 * from the input field, deleting selected rows, and what accept and reject store. Each test gets a
 * fresh thread database in a temporary home. A recording reloader notes which list numbers accept
 * asks to reload, and a MessageRecorder stands in for message boxes. Stored reads a list back from
 * the database.
 */
#include "reader/view/CSetSomeBodyDlg.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinListCtrl.h"
#include "skin/CTransparentStatic.h"
#include "store/ThreadDatabase.h"
#include "tests/reader/view/ViewTestSupport.h"
#include "tests/support/TempHome.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

class RecordingReloader : public FilterListReloader {
public:
    // Only the list number is kept.
    void ReloadList(int, int listNo) override { lists.append(listNo); }
    QList<int> lists;
};

QStringList Rows(const CSetSomeBodyDlg& dialog) {
    QStringList rows;
    for (int r = 0; r < dialog.List()->GetItemCount(); ++r)
        rows.append(dialog.List()->GetItemText(r, 0));
    return rows;
}

class SetSomeBodyDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateThreadDatabase(db)); }
    QStringList Stored(int listNo) {
        QStringList entries;
        ReadSomeBodyList(db, listNo, entries);
        return entries;
    }
    TempHome home;
    QString db;
    RecordingReloader reloader;
    // Notices are recorded here instead of showing message boxes that would wait for a click.
    MessageRecorder messages;
    const QString starter = QStringLiteral("楼主");
};

TEST_F(SetSomeBodyDlgTest, TextsOfTheFourModes) {
    const QStringList captions = {"设置只看某些人", "设置高亮某些人", "设置屏蔽某些人",
                                  "设置只看某些内容"};
    const QStringList prompts = {"请输入只看用户ID：", "请输入高亮用户ID：", "请输入屏蔽用户ID：",
                                 "请输入只看内容："};
    // Captions and prompts are indexed by mode minus 2. Modes 2, 3 and 5 open with the starter
    // listed and mode 4 opens empty. The column header differs only in mode 5.
    for (int mode = 2; mode <= 5; ++mode) {
        CSetSomeBodyDlg dialog(mode, db, starter, 3, &reloader);
        EXPECT_EQ(dialog.SkinCaption(), captions[mode - 2]);
        EXPECT_EQ(dialog.Prompt()->text(), prompts[mode - 2]);
        EXPECT_EQ(dialog.List()->Model()->headerData(0, Qt::Horizontal).toString(),
                  mode == 5 ? QStringLiteral("内容") : QStringLiteral("用户ID"));
        EXPECT_EQ(Rows(dialog), mode == 4 ? QStringList{} : QStringList{starter});
        EXPECT_EQ(dialog.Input()->maxLength(), 32);
    }
}

TEST_F(SetSomeBodyDlgTest, AddDeleteAndOk) {
    CSetSomeBodyDlg dialog(4, db, starter, 3, &reloader);
    dialog.Input()->setText(QStringLiteral("讨厌鬼"));
    dialog.AddButton()->click();
    EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("讨厌鬼")});
    EXPECT_TRUE(dialog.Input()->text().isEmpty());
    // Adding a name already listed keeps it in the input and adds no row. The success notice is
    // still shown both times.
    dialog.Input()->setText(QStringLiteral("讨厌鬼"));
    dialog.AddButton()->click();
    EXPECT_EQ(Rows(dialog).size(), 1);
    EXPECT_EQ(dialog.Input()->text(), QStringLiteral("讨厌鬼")); // kept when already listed
    EXPECT_EQ(messages.Texts(), (QStringList{"添加成功!", "添加成功!"}));

    dialog.List()->selectAll();
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.List()->GetItemCount(), 0);
    // Accepting an empty list shows a notice and leaves the dialog undecided, storing and
    // reloading nothing.
    dialog.accept();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("请至少添加一个关注者"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open, nothing decided
    EXPECT_TRUE(reloader.lists.isEmpty());

    dialog.Input()->setText(QStringLiteral("甲"));
    dialog.AddFromInput();
    dialog.Input()->setText(QStringLiteral("乙"));
    dialog.AddFromInput();
    // Deleting row 0 removes the first name added, leaving only the second to be stored.
    dialog.List()->SelectRow(0);
    dialog.DeleteSelected();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(4), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(reloader.lists, QList<int>{4});
}

TEST_F(SetSomeBodyDlgTest, ANameAddedForHighlightingIsListedForShowingOnly) {
    {
        CSetSomeBodyDlg highlight(3, db, starter, 3, &reloader);
        highlight.Input()->setText(QStringLiteral("乙"));
        highlight.AddFromInput();
        // Accepting in mode 3 stores the name and reloads list 2, not list 3, as the next check
        // shows.
        highlight.accept();
    }
    CSetSomeBodyDlg only(2, db, starter, 3, &reloader);
    // The mode-2 dialog lists the starter first, then the name added under mode 3.
    EXPECT_EQ(Rows(only), (QStringList{starter, QStringLiteral("乙")}));
    EXPECT_EQ(reloader.lists, QList<int>{2});
}

TEST_F(SetSomeBodyDlgTest, CancelStoresNothing) {
    CSetSomeBodyDlg dialog(5, db, starter, 3, &reloader);
    dialog.Input()->setText(QStringLiteral("关键词"));
    dialog.AddFromInput();
    // Rejecting discards the added keyword: nothing is written and no reload is asked.
    dialog.reject();
    EXPECT_TRUE(Stored(5).isEmpty());
    EXPECT_TRUE(reloader.lists.isEmpty());
}

} // namespace
