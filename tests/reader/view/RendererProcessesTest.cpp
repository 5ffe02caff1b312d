// Reading windows started as the reader starts its web engine: how many renderer processes
// they cost, and that closed windows leave none behind.
#include "common/ProcessTree.h"
#include "reader/view/CShowContent.h"
#include "reader/view/CShowCtl.h"
#include "reader/view/NullReadingWindowLink.h"
#include "reader/view/WebEngineStartup.h"
#include "store/ThreadDatabase.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestRun.h"
#include "tests/support/Wait.h"

#include <QWebEnginePage>

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A link whose GetScreen returns the fixed `screen` on every call and reports success.
class ScreenLink : public NullReadingWindowLink {
public:
    bool GetScreen(ShownScreen& out) override {
        out = screen;
        return true;
    }
    ShownScreen screen;
};

TEST(RendererProcessesTest, ReadingWindowsShareOneRendererAndLeaveNoneBehind) {
    TempHome home;
    QString db;
    ASSERT_TRUE(CreateThreadDatabase(db));
    ScreenLink link;
    link.screen.posts = {{1, QStringLiteral("楼主"), QStringLiteral("2020-01-01 00:00:00"),
                          QStringLiteral("内容"), QString()}};
    link.screen.startPage = link.screen.endPage = 1;
    QList<qint64> seen;
    // In each round three windows must share one renderer process. The second round must get a new
    // process because the first one's has ended.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<CShowContent>> windows;
        for (int i = 0; i < 3; ++i) {
            auto window = std::make_unique<CShowContent>(
                ReadingWindowSetup{i + 1, QStringLiteral("帖"), db, QStringLiteral("楼主"), 1},
                &link);
            window->show();
            bool rendered = false;
            QObject::connect(window.get(), &CShowContent::ScreenRendered,
                             [&rendered] { rendered = true; });
            // This call makes the window render the link's screen. The test waits up to 30 seconds
            // for it.
            window->OnOperationDone(3, 1);
            ASSERT_TRUE(PumpUntil([&] { return rendered; }, 30000));
            // Nothing to show at the side: no web view there.
            EXPECT_EQ(window->SidePanelView(), nullptr);
            windows.push_back(std::move(window));
        }
        const qint64 renderer = windows[0]->PostView()->page()->renderProcessPid();
        ASSERT_GT(renderer, 0);
        EXPECT_TRUE(ProcessExists(renderer));
        for (const auto& window : windows)
            EXPECT_EQ(window->PostView()->page()->renderProcessPid(), renderer);
        // A pid from an earlier round would mean that round's renderer outlived its windows.
        EXPECT_FALSE(seen.contains(renderer));
        seen.append(renderer);
        // Closed and destroyed, the windows take their renderer with them.
        for (auto& window : windows)
            window->close();
        windows.clear();
        // The renderer must be gone within 20 seconds of the windows being destroyed.
        EXPECT_TRUE(PumpUntil([&] { return !ProcessExists(renderer); }, 20000));
    }
}

} // namespace

int main(int argc, char** argv) {
    // WebEngineStartup gets the command line before QApplication exists, and the application is
    // built from its Argc and Argv. The scene backend is chosen only once the application is
    // there.
    WebEngineStartup engine(argc, argv);
    QApplication app(engine.Argc(), engine.Argv());
    engine.ChooseSceneBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RunTests();
}
