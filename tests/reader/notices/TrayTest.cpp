// The tray icon with the main window: its tooltip, its menu, and closing to it.
#include "common/Settings.h"
#include "reader/CMainDlg.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/notices/ReaderTray.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"
#include "tests/reader/ReaderTestKit.h"

#include <QAction>
#include <QGuiApplication>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The fixture combines a gtest test with ReaderTestParts, which supplies the link, models, windows
// and state that Open passes to the window.
class TrayTest : public ::testing::Test, protected ReaderTestParts {
protected:
    void SetUp() override {
        EnsureCatalogueFile();
        link.Start({});
    }
    void TearDown() override {
        // A window that is already closing is not asked to quit a second time.
        if (window && !window->IsClosing())
            window->Quit();
        // With this false, Qt does not quit the application when the last window closes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void Open(bool trayAvailable) {
        window = std::make_unique<CMainDlg>(&link, &models, &windows, state);
        tray = std::make_unique<ReaderTray>(window.get(), trayAvailable);
        window->SetTray(tray.get());
        // Hour-long delays keep the follow-limit and stale-check timers from firing during a test.
        window->SetFollowLimitDelayMs(3600000);
        window->SetStaleCheckDelayMs(3600000);
        window->Initialise();
        window->show();
    }

    // A follow whose last two pages were stored after the screen the user read.
    void AddFollowWithTwoUnread() {
        // This follow has pages 1 to 3. The view position and the read end are saved on page 1, so
        // the posts stored after it count as unread.
        const int followNo = AddFollow(QStringLiteral("有新回复"), {1, 2, 3}, 0);
        FollowRecord record;
        ASSERT_TRUE(ReadFollowedThread(followNo, record));
        ThreadPost first;
        ASSERT_TRUE(ReadFirstPost(record.dbFileName, first));
        ASSERT_TRUE(SaveViewPosition(record.dbFileName, first.author, first.time, 1, 1));
        ASSERT_TRUE(SaveReadEnd(record.dbFileName, 1, first.author, first.time));
    }

    std::unique_ptr<ReaderTray> tray;
    std::unique_ptr<CMainDlg> window;
};

TEST_F(TrayTest, TheTooltipCountsTheFollowListsUnreadPosts) {
    // The never-read follow adds nothing to the total: the expected 2 comes from
    // AddFollowWithTwoUnread alone.
    AddFollow(QStringLiteral("从未读过"), {1, 2}, 0);
    AddFollowWithTwoUnread();
    Open(true);
    ASSERT_EQ(window->FollowList()->UnreadTotal(), 2);
    EXPECT_EQ(tray->ToolTip(), QStringLiteral("Quillmere - 2条未读"));
    // With a count of 0, the tooltip drops the unread part and shows only the name.
    tray->SetUnread(0);
    EXPECT_EQ(tray->ToolTip(), QStringLiteral("Quillmere"));
}

TEST(TrayMessage, ForumTextIsNeverTakenForMarkup) {
    for (const QString& text :
         {QStringLiteral("<b>粗体</b>"), QStringLiteral("<img src=\"/etc/passwd\">"),
          QStringLiteral("  <a href='x'>链接</a>\n第二行"), QStringLiteral("<!DOCTYPE html>"),
          QStringLiteral("<p/>")}) {
        SCOPED_TRACE(text.toStdString());
        // Each sample must first look like rich text to Qt, so the check after Defanged shows a
        // real change.
        ASSERT_TRUE(Qt::mightBeRichText(text));
        const QString shown = ReaderTray::Defanged(text);
        EXPECT_FALSE(Qt::mightBeRichText(shown));
        // Defanged only inserts zero-width spaces (U+200B), so removing them gives back the exact
        // original.
        EXPECT_EQ(QString(shown).remove(QChar(0x200B)), text);
    }
    // Entities are not escaped: "&" passes through unchanged.
    EXPECT_EQ(ReaderTray::Defanged(QStringLiteral("a & b")), QStringLiteral("a & b"));
}

TEST_F(TrayTest, ItsMenuBringsTheWindowBackAndQuits) {
    Open(true);
    // Quit must be the last entry of the tray menu.
    ASSERT_EQ(tray->Menu()->actions().last(), tray->QuitAction());
    EXPECT_EQ(tray->QuitAction()->text(), QStringLiteral("退出"));
    // The main-window action has to undo both minimising and hiding.
    window->showMinimized();
    tray->MainWindowAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    window->hide();
    tray->MainWindowAction()->trigger();
    EXPECT_TRUE(window->isVisible());

    // Quitting from the tray both ends the window and hides it.
    tray->QuitAction()->trigger();
    EXPECT_TRUE(window->IsClosing());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TrayTest, ClosingHidesInTheTrayOnlyWhenTheSettingAsksAndATrayIsThere) {
    const struct {
        const char* name;
        const char* setting; // Base/CloseToTray, null when not written
        bool trayAvailable;
        bool hidden; // else the window closes as it always did
    } cases[] = {
        {"no setting", nullptr, true, false},
        {"setting off", "0", true, false},
        {"setting on", "1", true, true},
        {"setting on without a tray", "1", false, false},
    };
    // Each case writes its setting and builds a fresh window and tray, so no state carries over
    // from the case before. A null setting is written as an empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingText(QStringLiteral("Base"), QStringLiteral("CloseToTray"),
                         c.setting ? QString::fromLatin1(c.setting) : QString());
        Open(c.trayAvailable);
        // ClosesToTray follows the setting alone and is true even without a tray; hiding also
        // needs a tray, as the last case shows.
        EXPECT_EQ(window->ClosesToTray(), c.setting && c.setting[0] == '1');
        window->close();
        // A window hidden in the tray is not closing; in every other case, close ends it.
        EXPECT_EQ(window->IsClosing(), !c.hidden);
        EXPECT_FALSE(window->isVisible());
        if (c.hidden) {
            // Brought back, and the tray's "退出" still ends it.
            tray->MainWindowAction()->trigger();
            EXPECT_TRUE(window->isVisible());
            tray->QuitAction()->trigger();
            EXPECT_TRUE(window->IsClosing());
        }
        // The window goes before the tray it was given through SetTray.
        window.reset();
        tray.reset();
    }
}

} // namespace
