// The reader's start opens no reading model and no web view: the follow list shows what the
// thread files and the catalogue hold, the search finds posts of threads never opened, and a
// thread opened later shows the screens it showed when every model was opened at the start.
#include "reader/CMainDlg.h"
#include "reader/RegistryReadingWindows.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/model/ReadingWindowRegistry.h"
#include "reader/search/CSearchPanel.h"
#include "reader/tabs/CHelpDlg.h"
#include "reader/tabs/CHotRecommend.h"
#include "reader/tabs/CTianyaForumDlg.h"
#include "reader/ui/CExplorer1.h"
#include "reader/view/CShowContent.h"
#include "reader/view/CShowCtl.h"
#include "skin/CTransparentStatic.h"
#include "tests/reader/ReaderTestKit.h"
#include "tests/reader/model/ModelTestThread.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// A reader's parts as the program makes them, with the real reading windows, in a home of
// their own: a thread of 30 pages (five posts a page, the starter's first; 40 pages known
// when followed) read once to its first screen, and a thread of 5 pages never read, whose
// third page holds the words "县城老街".
struct Reader : ReaderTestParts {
    Reader() {
        state.modules = {};
        state.login = {};
        link.Start({});
        const auto authors = [](int) { return QStringList{"楼主", "甲", "乙", "丙", "丁"}; };
        read.StorePages(1, 30, authors);
        never.StorePages(1, 5, authors, [](int page, int i) {
            return page == 3 && i == 1 ? QStringLiteral("县城老街") : QString();
        });
        // An earlier run read the first screen of the starter's posts (pages 1 to 12).
        ReadingModelRegistry earlier;
        EXPECT_TRUE(earlier.OpenReadingModel(read.FollowNo()));
        const auto model = earlier.FindReadingModel(read.FollowNo());
        EXPECT_EQ(model->RunReadOperation(OpFirst), 1);
        EXPECT_TRUE(model->SaveReadingPosition());
    }
    ~Reader() {
        if (window)
            window->close();
    }

    CMainDlg& Open() {
        window = std::make_unique<CMainDlg>(&link, &models, &reading, state);
        window->SetFollowLimitDelayMs(3600000);
        window->SetStaleCheckDelayMs(3600000);
        window->Initialise();
        window->show();
        return *window;
    }
    CQuillmereDlg& List() const { return *window->FollowList(); }
    QString Text(int followNo, int column) const {
        for (int row = 0; row < List().List()->rowCount(); ++row)
            if (List().List()->item(row, CQuillmereDlg::ColNumber)->text().toInt() == followNo)
                return List().List()->item(row, column)->text();
        return QStringLiteral("no row");
    }

    ModelTestThread read{QStringLiteral("楼主"), 40};
    ModelTestThread never{QStringLiteral("楼主"), 100};
    ReadingWindowRegistry windowRegistry{registry, {}};
    RegistryReadingWindows reading{registry, windowRegistry, link, state};
    std::unique_ptr<CMainDlg> window;
};

TEST(LazyStart, ThreadsNeverOpenedShowPagesProgressUnreadAndSearchHitsWithoutAModel) {
    Reader reader;
    CMainDlg& window = reader.Open();
    CQuillmereDlg& list = reader.List();
    EXPECT_TRUE(reader.registry.FollowNumbers().isEmpty());
    // No browsing tab has been shown, so none has a browser.
    EXPECT_EQ(window.ForumPage()->Browser(), nullptr);
    EXPECT_EQ(window.DiscountPage()->Browser(), nullptr);
    EXPECT_EQ(window.HelpPage()->Browser(), nullptr);

    const int read = reader.read.FollowNo();
    const int never = reader.never.FollowNo();
    EXPECT_EQ(reader.Text(read, CQuillmereDlg::ColDownload), QStringLiteral("30/30"));
    EXPECT_EQ(list.ProgressOf(read), 75);
    // The starter's posts of pages 13 to 30 came after the screen read.
    EXPECT_EQ(list.UnreadOf(read), 18);
    EXPECT_TRUE(list.List()->item(0, CQuillmereDlg::ColName)->font().bold());
    EXPECT_EQ(reader.Text(never, CQuillmereDlg::ColDownload), QStringLiteral("5/5"));
    EXPECT_EQ(list.ProgressOf(never), 5);
    EXPECT_EQ(list.UnreadOf(never), 0);

    // The search finds the unopened thread's post from the index.
    CSearchPanel* panel = list.SearchPanel();
    ASSERT_TRUE(PumpUntil([&] { return panel->Idle(); }, 20000));
    panel->WordsBox()->setText(QStringLiteral("县城老街"));
    panel->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return panel->Idle() && !panel->Hits().isEmpty(); }, 20000));
    ASSERT_EQ(panel->Hits().size(), 1);
    EXPECT_EQ(panel->Hits()[0].focusPageNo, never);
    EXPECT_EQ(panel->Hits()[0].pageNo, 3);
    panel->WordsBox()->clear();

    // A page the server stores for it reaches its row from the file.
    reader.never.StorePage(6, {QStringLiteral("楼主"), QStringLiteral("甲")});
    list.QueueNewPage(never, 6);
    list.HandOneNewPage();
    EXPECT_EQ(reader.Text(never, CQuillmereDlg::ColDownload), QStringLiteral("6/6"));
    EXPECT_EQ(list.ProgressOf(never), 6);
    EXPECT_TRUE(reader.registry.FollowNumbers().isEmpty());

    // A browsing tab gets its browser when it is first shown, and only that one.
    window.SwitchTab(CMainDlg::TabDiscounts);
    ASSERT_NE(window.DiscountPage()->Browser(), nullptr);
    EXPECT_TRUE(window.DiscountPage()->Browser()->isVisible());
    EXPECT_EQ(window.DiscountPage()->Browser()->geometry(),
              window.DiscountPage()->rect().adjusted(10, 10, -10, -10));
    EXPECT_EQ(window.ForumPage()->Browser(), nullptr);
    EXPECT_EQ(window.HelpPage()->Browser(), nullptr);
}

// What a reading window shows of one screen: the posts' document, the page range and the
// buttons that lead on.
struct Shown {
    QString body;
    QString range;
    bool previous = false;
    bool next = false;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* os) {
    *os << shown.range.toStdString() << (shown.previous ? " <" : "") << (shown.next ? " >" : "")
        << "\n"
        << shown.body.left(400).toStdString();
}

// Reads the thread read once: opens it from the list, then the next screen, the one before,
// and every post highlighted from there.
QList<Shown> ReadTheReadThread(Reader& reader) {
    QList<Shown> screens;
    const int followNo = reader.read.FollowNo();
    reader.List().OpenReadingWindow(followNo, QString());
    auto* window = dynamic_cast<CShowContent*>(reader.windowRegistry.FindReadingWindow(followNo));
    EXPECT_NE(window, nullptr);
    if (!window)
        return screens;
    int rendered = 0;
    QObject::connect(window, &CShowContent::ScreenRendered, [&] { ++rendered; });
    const auto capture = [&] {
        bool answered = false;
        Shown shown;
        window->PostView()->RunScript(QStringLiteral("document.body.innerHTML"),
                                      [&](const QVariant& value) {
                                          shown.body = value.toString();
                                          answered = true;
                                      });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        shown.range = window->RangeLabel()->text();
        shown.previous = window->Button(3)->isEnabled();
        shown.next = window->Button(4)->isEnabled();
        screens.append(shown);
    };
    const std::function<void()> steps[] = {
        [] {},
        [&] { window->Button(4)->click(); },
        [&] { window->Button(3)->click(); },
        [&] { window->Radio(HighlightStarter)->click(); },
    };
    for (const auto& step : steps) {
        const int before = rendered;
        step();
        EXPECT_TRUE(
            PumpUntil([&] { return rendered > before && !window->RenderPending(); }, 30000));
        capture();
    }
    return screens;
}

TEST(LazyStart, AThreadOpenedLaterShowsTheScreensOfAModelOpenedAtTheStart) {
    QList<Shown> eager;
    {
        // As the reader started before: every follow's model opened before the list.
        Reader reader;
        for (int followNo : {reader.read.FollowNo(), reader.never.FollowNo()})
            ASSERT_TRUE(reader.registry.OpenReadingModel(followNo));
        reader.Open();
        eager = ReadTheReadThread(reader);
    }
    Reader reader;
    reader.Open();
    EXPECT_TRUE(reader.registry.FollowNumbers().isEmpty());
    const QList<Shown> lazy = ReadTheReadThread(reader);
    EXPECT_EQ(reader.registry.FollowNumbers(), QList<int>{reader.read.FollowNo()});

    ASSERT_EQ(eager.size(), 4);
    ASSERT_EQ(lazy.size(), 4);
    for (qsizetype i = 0; i < eager.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lazy[i], eager[i]);
    }
    // The screens are the thread's: it opens on the first post new since the screen read
    // (the starter's of pages 13 to 24), then the one after, then every post highlighted.
    EXPECT_TRUE(lazy[0].body.contains(QStringLiteral("以下是新回复")));
    EXPECT_TRUE(lazy[0].body.contains(QStringLiteral("p13-0")));
    EXPECT_TRUE(lazy[0].body.contains(QStringLiteral("p24-0")));
    EXPECT_FALSE(lazy[0].body.contains(QStringLiteral("p12-0")));
    EXPECT_FALSE(lazy[0].body.contains(QStringLiteral("p25-0")));
    EXPECT_TRUE(lazy[1].body.contains(QStringLiteral("p25-0")));
    EXPECT_TRUE(lazy[3].body.contains(QStringLiteral("p13-1")));
}

} // namespace
