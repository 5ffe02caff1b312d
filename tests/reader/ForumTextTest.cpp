// Text from the forum in the reader's windows is shown as it is: a title or an author that
// looks like markup, or holds Qt's "[*]" window-title mark, is never taken for anything else.
#include "reader/follow/CQuillmereDlg.h"
#include "reader/tabs/CTianyaFocusDlg.h"
#include "reader/view/CSetSomeBodyDlg.h"
#include "reader/view/CShowContent.h"
#include "reader/view/NullReadingWindowLink.h"
#include "skin/CSkinListCtrl.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "tests/reader/ReaderTestKit.h"

#include <QTableWidget>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a user reads of a tooltip: Qt draws one that looks like markup as rich text.
QString ShownToolTip(const QString& tip) {
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    return shown.toPlainText().trimmed();
}

class ForumText : public ::testing::Test, protected ReaderTestParts {
protected:
    void SetUp() override {
        EnsureCatalogueFile();
        state.modules = {};
        state.login = {};
        link.Start({});
    }
};

TEST_F(ForumText, MarkupTitlesAndAuthorsAreShownAsTheyAre) {
    const QStringList texts = {
        QStringLiteral("<h1>大标题</h1>"),
        QStringLiteral("<font color=red>红字</font> & <img src=x>"),
        QStringLiteral("<a href=\"http://x/\">链接</a>&amp;"),
        QStringLiteral("[*] 星号 [*][*] 标题"),
        QStringLiteral("A&B <b>粗"),
    };
    NullReadingWindowLink null;
    struct Surface {
        const char* name;
        // The texts a user sees of `text` there.
        std::function<QStringList(const QString& text)> shown;
    };
    const Surface surfaces[] = {
        {"FollowListTitle",
         [&](const QString& text) {
             const int number = AddFollow(text, {1});
             CQuillmereDlg list(&link, &models, &windows, state);
             list.Initialise();
             for (int row = 0; row < list.List()->rowCount(); ++row) {
                 if (list.List()->item(row, CQuillmereDlg::ColNumber)->text().toInt() != number)
                     continue;
                 const QTableWidgetItem* title = list.List()->item(row, CQuillmereDlg::ColName);
                 return QStringList{title->text(), ShownToolTip(title->toolTip())};
             }
             return QStringList{QStringLiteral("no row")};
         }},
        {"RecommendationTitle",
         [&](const QString& text) {
             EXPECT_TRUE(ReplaceFrontPageItems(
                 {{QStringLiteral("娱乐"), text, QStringLiteral("http://t/1")}}));
             CTianyaFocusDlg page(&link);
             const QTableWidgetItem* title = page.List()->item(0, CTianyaFocusDlg::ColTitle1);
             return title ? QStringList{title->text(), ShownToolTip(title->toolTip())}
                          : QStringList{QStringLiteral("no row")};
         }},
        {"ReadingWindowTitle",
         [&](const QString& text) {
             CShowContent window(
                 ReadingWindowSetup{1, text, QString(), QStringLiteral("楼主"), 1, false, false},
                 &null);
             window.winId(); // the native window, whose title the desktop shows
             return QStringList{window.windowHandle()->title(), window.SkinCaption()};
         }},
        {"ListDialogStarter",
         [&](const QString& text) {
             const int number = AddFollow(QStringLiteral("帖子"), {1});
             FollowRecord follow;
             EXPECT_TRUE(ReadFollowedThread(number, follow));
             CSetSomeBodyDlg dialog(2, follow.dbFileName, text, number, &null);
             return QStringList{dialog.List()->GetItemText(0, 0)};
         }},
    };
    for (const Surface& surface : surfaces)
        for (const QString& text : texts)
            for (const QString& shown : surface.shown(text))
                EXPECT_EQ(shown.toStdString(), text.toStdString()) << surface.name;
}

} // namespace
