// With the English catalogue loaded, no window may show a Chinese text: every text a window
// shows that is not the forum's (the forum's data here is ASCII) must come through translation.
// The walk reads what a user sees: captions, labels, buttons, placeholders, list items and
// headers, tab texts, tooltips and the actions of widgets and menus.
#include "reader/CLoginDlg.h"
#include "reader/CMainDlg.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/follow/CSelExportPageRangeDlg.h"
#include "reader/notices/DesktopNotifier.h"
#include "reader/notices/ReaderTray.h"
#include "reader/reading/PostHtml.h"
#include "reader/reading/SomeBodyRules.h"
#include "reader/search/CSearchPanel.h"
#include "reader/session/ServerMessages.h"
#include "reader/ui/ShowMessage.h"
#include "reader/view/CSetSomeBodyDlg.h"
#include "reader/view/CShowContent.h"
#include "reader/view/NullReadingWindowLink.h"
#include "server/engine/FollowWorkflow.h"
#include "server/fetch/forms/LoginForm.h"
#include "server/parse/engines/EngineAddress.h"
#include "skin/CSkinCRButton.h"
#include "skin/CSkinDialogEx.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "tests/reader/ReaderTestKit.h"
#include "tools/updater/CUpdateSoftDlg.h"
#include "translations/UiTranslator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Han characters, and the full-width and CJK punctuation that only Chinese texts use here.
bool HasChinese(const QString& text) {
    // Each UTF-16 unit is tested against four spans: CJK symbols and punctuation, CJK extension A
    // through the unified ideographs, the compatibility ideographs, and the half- and full-width
    // forms. For example, "取消" is caught by its first character, 0x53D6, and a full-width colon
    // (0xFF1A) is caught where an ASCII ":" is not.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) ||
            (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// An action with a submenu recurses into it, so the texts of nested menus are collected; an action
// without one ends the descent.
void AddActions(const QList<QAction*>& actions, QStringList& texts) {
    for (QAction* action : actions) {
        texts << action->text() << action->toolTip() << action->statusTip();
        if (QMenu* menu = action->menu())
            AddActions(menu->actions(), texts);
    }
}

// Every text a user can see in `root` and its children.
QStringList ShownTexts(QWidget* root) {
    // findChildren searches the whole tree below root but not root itself, hence the prepend.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QStringList texts;
    for (QWidget* w : widgets) {
        // Empty strings are gathered too; they hold no Chinese, so Untranslated drops them.
        texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis();
        AddActions(w->actions(), texts);
        // A skinned dialog's caption is read through SkinCaption as well as through windowTitle.
        if (auto* dialog = qobject_cast<CSkinDialogEx*>(w))
            texts << dialog->SkinCaption();
        // These checks are not exclusive: a widget of several of these types adds its texts for
        // each type.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        // The line edit's text is taken as well as its placeholder, so a prefilled value is
        // checked too.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->placeholderText() << edit->text();
        if (auto* edit = qobject_cast<QTextEdit*>(w))
            texts << edit->placeholderText();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            texts << edit->placeholderText();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i) << bar->tabToolTip(i);
        // A view adds every header and every cell's display and tooltip text; a view with no model
        // adds nothing here.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    texts << index.data().toString() << index.data(Qt::ToolTipRole).toString();
                }
        }
    }
    return texts;
}

// The texts still in Chinese, each once.
QStringList Untranslated(const QStringList& texts) {
    QStringList left;
    for (const QString& text : texts)
        if (HasChinese(text))
            left << text;
    left.removeDuplicates();
    return left;
}

// Buttons and labels shown in `root` whose caption is wider than they are.
QStringList ClippedCaptions(QWidget* root) {
    QStringList clipped;
    // Only widgets visible as part of root's tree are measured, and root itself is not.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        QString text;
        int needed = 0;
        // This type is tried first, so it is measured by its own size hint rather than by the rule
        // for the other buttons below.
        if (auto* radio = qobject_cast<CSkinCRButton*>(w)) {
            text = radio->text();
            needed = radio->sizeHint().width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            // Eight pixels are allowed beyond the text: a caption 60 pixels wide needs a button at
            // least 68 wide.
            needed = button->fontMetrics().horizontalAdvance(text) + 8;
        } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            text = label->text();
            needed = label->fontMetrics().horizontalAdvance(text);
        }
        // Multi-line captions are skipped because horizontalAdvance measures the text as one line.
        // A hit is listed as, for example, "Cancel (50 < 58)".
        if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) && w->width() < needed)
            clipped << QStringLiteral("%1 (%2 < %3)").arg(text).arg(w->width()).arg(needed);
    }
    return clipped;
}

std::string Listed(const QStringList& texts) {
    return texts.join(QStringLiteral("\n")).toStdString();
}

class UntranslatedText : public ::testing::Test, protected ReaderTestParts {
protected:
    void SetUp() override {
        ASSERT_TRUE(translator.Loaded()) << "no English catalogue";
        EnsureCatalogueFile();
        state.login = {};
        link.Start({});
        // The forum's data in ASCII, so that anything Chinese is the interface's own.
        ASSERT_TRUE(AddFollowedThread(QStringLiteral("http://bbs.test/post-free-1-1.shtml"),
                                      QStringLiteral("An ASCII thread"), QStringLiteral("starter"),
                                      QStringLiteral("none.db"), 3));
        QList<FollowRecord> follows;
        ASSERT_TRUE(ListFollowedThreads(follows));
        ASSERT_FALSE(follows.isEmpty());
        // The last listed record is taken as the thread just added; its focusPageNo is what the
        // reading and dialog tests open.
        follow = follows.last().focusPageNo;
    }

    // The popup menu or modal box `open` shows, walked while it is up and then closed.
    QStringList TextsOfPopup(const std::function<void()>& open) {
        QStringList texts;
        bool seen = false;
        // The timer fires once open() has entered its own loop for the popup or the modal box. It
        // looks for a popup menu first and then a modal box, walks the window it finds and closes
        // it so that open() can return.
        QTimer::singleShot(200, [&] {
            QWidget* shown = QApplication::activePopupWidget();
            if (!shown)
                shown = QApplication::activeModalWidget();
            if (shown) {
                seen = true;
                texts = ShownTexts(shown);
                shown->close();
            }
        });
        open();
        // If nothing was up when the timer fired, seen stays false and this check fails.
        EXPECT_TRUE(seen) << "nothing was shown";
        return texts;
    }

    // The translator is built before SetUp runs and lives for the whole test, so every window
    // below is made with the English catalogue installed; SetUp asserts that it loaded.
    UiTranslator translator{UiLanguage::English};
    int follow = 0;
};

TEST_F(UntranslatedText, TheMainWindowItsTabsAndTheFollowListSpeakEnglish) {
    CMainDlg window(&link, &models, &windows, state);
    // Both delays are set to an hour (3600000 ms), so whatever they time does not fire within the
    // test's short pumps.
    window.SetFollowLimitDelayMs(3600000);
    window.SetStaleCheckDelayMs(3600000);
    window.Initialise();
    window.show();
    // 200 ms of events lets the shown window settle before its texts are read.
    PumpFor(200);
    QStringList texts = ShownTexts(&window);
    for (int tab : {CMainDlg::TabFollows, CMainDlg::TabFocus, CMainDlg::TabForum,
                    CMainDlg::TabDiscounts, CMainDlg::TabHelp}) {
        // Each tab is switched to before its page is walked, so texts set when a tab opens are
        // included.
        window.SwitchTab(tab);
        texts << ShownTexts(window.Page(tab));
    }
    window.SwitchTab(CMainDlg::TabFollows);
    QTableWidget* list = window.FollowList()->List();
    // The list must hold the thread SetUp added; otherwise there is no row to select for the
    // context menu.
    ASSERT_GT(list->rowCount(), 0);
    list->selectRow(0);
    // Emitting the signal opens the list's context menu as a right-click at (20, 20) would, with
    // row 0 selected.
    texts << TextsOfPopup([&] { emit list->customContextMenuRequested(QPoint(20, 20)); });
    texts << ShownTexts(window.FollowList()->SearchPanel());
    const QStringList left = Untranslated(texts);
    EXPECT_TRUE(left.isEmpty()) << "untranslated:\n" << Listed(left);
}

TEST_F(UntranslatedText, TheReadingWindowAndItsPostPiecesSpeakEnglish) {
    NullReadingWindowLink nothing;
    CShowContent window(ReadingWindowSetup{follow, QStringLiteral("An ASCII thread"),
                                           QStringLiteral("missing.db"), QStringLiteral("starter"),
                                           3, true, true},
                        &nothing);
    window.show();
    PumpFor(200);
    QStringList texts = ShownTexts(&window);
    // Both modes are set in turn so the night button's tooltip is read in each; the window holds
    // only one at a time.
    for (bool night : {true, false}) {
        window.SetNightMode(night);
        texts << window.NightButton()->toolTip();
    }
    ShownPost post;
    post.pageNo = 3;
    post.author = QStringLiteral("someone");
    post.time = QStringLiteral("2024-01-02 03:04:05");
    // A header is built with each of the two colours, so both forms are checked.
    for (const char* colour : {"#FF0000", "#808080"}) {
        post.colour = QString::fromLatin1(colour);
        texts << BuildPostHeader(post);
    }
    texts << NextLinkHtml() << PrevLinkHtml() << NewPostsRuleHtml();
    // Modes 2 through 5 each give their own caption, heading and prompt.
    for (int mode = 2; mode <= 5; ++mode) {
        const SomeBodyTexts dialog = SomeBodyTextsOf(mode);
        texts << dialog.caption << dialog.heading << dialog.prompt;
    }
    const QStringList left = Untranslated(texts);
    EXPECT_TRUE(left.isEmpty()) << "untranslated:\n" << Listed(left);
}

TEST_F(UntranslatedText, TheDialogsAndTheMessageBoxSpeakEnglish) {
    QStringList texts;
    {
        // Each dialog lives in its own block and is destroyed before the next one is made.
        CLoginDlg dialog(&link, state.login);
        dialog.show();
        texts << ShownTexts(&dialog);
    }
    {
        CAddFocusWebpageDlg dialog(&link);
        dialog.show();
        texts << ShownTexts(&dialog);
        // After one Tick the dialog is walked again, so texts it sets later are checked too.
        dialog.Tick();
        texts << ShownTexts(&dialog);
    }
    {
        CSetSomeBodyDlg dialog(2, QStringLiteral("missing.db"), QStringLiteral("starter"), follow,
                               nullptr);
        dialog.show();
        texts << ShownTexts(&dialog);
    }
    {
        FollowRecord record;
        record.focusPageNo = follow;
        record.webpageName = QStringLiteral("An ASCII thread");
        CSelExportPageRangeDlg dialog(record, {}, {});
        dialog.show();
        texts << ShownTexts(&dialog);
    }
    {
        UpdateDescription description;
        description.softName = QStringLiteral("Quillmere");
        CUpdateSoftDlg dialog(description, DownloadLimits{}, {});
        // The update dialog is walked without being shown, and the saved and failed texts are
        // added beside it.
        texts << ShownTexts(&dialog) << UpdateSavedText(QStringLiteral("/tmp/x"))
              << UpdateFailedText();
    }
    // The real message box, not the recorder of the other tests.
    const MessageFunction recorder = SetMessageSeam({});
    texts << TextsOfPopup([] { ShowMessage(MessageQuestion, nullptr, QStringLiteral("ok?")); });
    texts << TextsOfPopup([] { ShowMessage(MessageNotice, nullptr, QStringLiteral("done")); });
    SetMessageSeam(recorder);
    const QStringList left = Untranslated(texts);
    EXPECT_TRUE(left.isEmpty()) << "untranslated:\n" << Listed(left);
}

// A desktop notice of new posts and the tray read naturally in English, counts included.
TEST_F(UntranslatedText, TheDesktopNoticesAndTheTraySpeakEnglish) {
    NewPostNotice notice;
    notice.title = QStringLiteral("An ASCII thread");
    notice.authors = {QStringLiteral("starter"), QStringLiteral("friend")};
    // A count of 3 must read "replies", and below a count of 1 must read "reply"; several authors
    // are joined by ", ".
    notice.count = 3;
    notice.firstLine = QStringLiteral("first line");
    notice.otherFollows = 1;
    const QString body = DesktopNotifier::Body(notice);
    EXPECT_TRUE(body.startsWith(QStringLiteral("starter, friend posted 3 new replies")))
        << body.toStdString();
    notice.count = 1;
    notice.authors = {QStringLiteral("starter")};
    EXPECT_TRUE(
        DesktopNotifier::Body(notice).startsWith(QStringLiteral("starter posted 1 new reply")))
        << DesktopNotifier::Body(notice).toStdString();
    QStringList texts{body, DesktopNotifier::Body(notice)};
    QWidget window;
    // SetUnread(2) gives the tooltip a count to phrase before it is read.
    ReaderTray tray(&window, false);
    tray.SetUnread(2);
    texts << tray.ToolTip();
    // The tray menu's actions, submenus included, are walked like a window's.
    AddActions(tray.Menu()->actions(), texts);
    const QStringList left = Untranslated(texts);
    EXPECT_TRUE(left.isEmpty()) << "untranslated:\n" << Listed(left);
}

// What the server says for the user is shown in English, after the thread's label of a follow's
// answer, with a forum's quoted words kept; the forum's own answers stay as they came.
TEST_F(UntranslatedText, TheServersMessagesReachTheUserInEnglish) {
    // Each follow answer starts with the thread's quoted name, and the translated message must
    // keep it in front.
    const QString label = QStringLiteral("\"An ASCII thread\"");
    QStringList texts;
    for (const QString& text :
         {kFollowTimedOut, kFollowParseFailed, kFollowAlreadyFollowed, kFollowCreateDbFailed,
          kFollowSaveFailed, kFollowSucceeded, UnrecognisedThreadAddressMessage()}) {
        texts << ShownServerMessage(label + text);
        EXPECT_TRUE(ShownServerMessage(label + text).startsWith(label)) << text.toStdString();
    }
    texts << ShownServerMessage(kLoginParseFailedMessage);
    // A status that carries a number must keep that number, 404, in its English form.
    const QString status =
        ShownServerMessage(label + QStringLiteral("网站答复错误 404，未能读取该帖!"));
    texts << status;
    EXPECT_TRUE(status.startsWith(label) && status.contains(QStringLiteral("404")))
        << status.toStdString();
    // The forum's words after the prefix must stay at the end, unchanged.
    const QString notice = ShownServerMessage(label + QStringLiteral("论坛提示：Topic closed"));
    texts << notice;
    EXPECT_TRUE(notice.startsWith(label) && notice.endsWith(QStringLiteral("Topic closed")))
        << notice.toStdString();
    // A text that is none of the known messages comes back exactly as given.
    const QString left = QStringLiteral("验证码错误"); // the forum's words, not ours
    EXPECT_EQ(ShownServerMessage(left), left);
    const QStringList chinese = Untranslated(texts);
    EXPECT_TRUE(chinese.isEmpty()) << "untranslated:\n" << Listed(chinese);
}

// Longer English words widen the buttons and labels of the skinned windows instead of being cut.
TEST_F(UntranslatedText, EnglishCaptionsFitTheirButtonsAndLabels) {
    QStringList clipped;
    {
        CMainDlg window(&link, &models, &windows, state);
        window.SetFollowLimitDelayMs(3600000);
        window.SetStaleCheckDelayMs(3600000);
        window.Initialise();
        window.show();
        // Only the follow and help tabs are measured, each after 100 ms of events.
        for (int tab : {CMainDlg::TabFollows, CMainDlg::TabHelp}) {
            window.SwitchTab(tab);
            PumpFor(100);
            clipped << ClippedCaptions(&window);
        }
    }
    {
        NullReadingWindowLink nothing;
        CShowContent window(ReadingWindowSetup{follow, QStringLiteral("An ASCII thread"),
                                               QStringLiteral("missing.db"),
                                               QStringLiteral("starter"), 3, true, true},
                            &nothing);
        window.show();
        PumpFor(100);
        clipped << ClippedCaptions(&window);
    }
    {
        CLoginDlg dialog(&link, state.login);
        dialog.show();
        LoginAnswerInfo answer;
        // The login answer carries a 100×30 picture, so the dialog is measured in the state
        // ShowLoginResult leaves it in.
        answer.picture = QImage(100, 30, QImage::Format_RGB32);
        dialog.ShowLoginResult(answer);
        PumpFor(100);
        clipped << ClippedCaptions(&dialog);
    }
    {
        CAddFocusWebpageDlg dialog(&link);
        dialog.show();
        PumpFor(100);
        clipped << ClippedCaptions(&dialog);
    }
    // Each clipped entry reads as the text, its width and the width it needs.
    EXPECT_TRUE(clipped.isEmpty()) << "clipped:\n" << Listed(clipped);
}

// The walk sees the texts at all: without the catalogue it finds the login dialog's Chinese.
class WalkWithoutCatalogue : public ::testing::Test, protected ReaderTestParts {};

// This fixture installs no translator, so the dialog keeps its source texts. The dialog is not
// even shown, since ShownTexts reads the properties of hidden widgets too. Each expected text must
// match exactly, blanks included.
TEST_F(WalkWithoutCatalogue, FindsTheChineseTextsOfADialog) {
    CLoginDlg dialog(&link, state.login);
    const QStringList left = Untranslated(ShownTexts(&dialog));
    for (const char* text : {"登录天涯账号", "密  码：", "换一张", "取消"})
        EXPECT_TRUE(left.contains(QString::fromUtf8(text))) << text;
}

} // namespace
