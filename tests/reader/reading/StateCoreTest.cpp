/*
 * Checks the page-strip state core. RefreshForScreen takes the stored pages and the screen's first
 * and last page, then lays out 400 cells for one group, marked reading, stored, missing or beyond
 * the last stored page. MoveGroup steps between groups, and RefreshForNewPages may bring the group
 * back to the start page's group. Click and Tooltip answer for a single cell. An attached observer
 * counts notifications, and CellRectangles and CellIndexAt cover the grid geometry.
 */
#include "reader/reading/CStateCore.h"
#include "tests/support/PageRange.h"

#include <gtest/gtest.h>

namespace {

class CountingObserver : public CObserverClient {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// Groups are 400 pages wide and clipped to the last stored page, so page 430 falls in 401-450.
// Cell i is page GroupFirst + i: index 29 is page 430, index 49 is page 450, and index 50 is page
// 451, past the last stored page.
TEST(StateCoreTest, ScreenOnPage430Of450ShowsTheLastGroup) {
    CStateCore core;
    CountingObserver observer;
    core.Attach(&observer);
    core.RefreshForScreen(PageRange(1, 450), 430, 431);
    EXPECT_EQ(core.GroupFirst(), 401);
    EXPECT_EQ(core.GroupLast(), 450);
    EXPECT_EQ(core.GroupLabel(), QStringLiteral("401页-450页"));
    EXPECT_TRUE(core.HasPreviousGroup());
    EXPECT_FALSE(core.HasNextGroup());
    // One accepted refresh gives exactly one observer update.
    EXPECT_EQ(observer.updates, 1);
    ASSERT_EQ(core.Cells().size(), 400u);
    EXPECT_EQ(core.Cells()[0], CellStored);      // 401
    EXPECT_EQ(core.Cells()[29], CellReading);    // 430
    EXPECT_EQ(core.Cells()[30], CellReading);    // 431
    EXPECT_EQ(core.Cells()[49], CellStored);     // 450
    EXPECT_EQ(core.Cells()[50], CellBeyondLast); // 451
}

TEST(StateCoreTest, CellStatesOfPagesOneTwoFive) {
    CStateCore core;
    // Pages 3 and 4 lie inside 1..5 but are not stored, so they are missing. Pages 6 and 7 come
    // after the last stored page, 5, which also ends the label.
    core.RefreshForScreen({1, 2, 5}, 1, 1);
    const std::vector<int> expected = {CellReading, CellStored,     CellMissing,   CellMissing,
                                       CellStored,  CellBeyondLast, CellBeyondLast};
    EXPECT_EQ(std::vector<int>(core.Cells().begin(), core.Cells().begin() + 7), expected);
    EXPECT_EQ(core.GroupLabel(), QStringLiteral("1页-5页"));
    EXPECT_FALSE(core.HasPreviousGroup());
    EXPECT_FALSE(core.HasNextGroup());
}

TEST(StateCoreTest, NewPagesMoveTheGroupOnlyWhenFewPagesAreStored) {
    struct Case {
        QList<int> stored;
        int newest;
        int groupFirst;
    };
    // The screen is on page 1 while the strip shows the second group.
    const std::vector<Case> cases = {
        {{1, 2, 900}, 900, 1},                        // 3 stored: back to the start page's group
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 900}, 900, 401}, // 10 stored: the group stays
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 900}, 0, 1},     // newest 0: the start page's group
    };
    // Each case starts from a fresh core. Moving to the second group first makes any return to
    // page 1's group visible.
    for (const Case& test : cases) {
        CStateCore core;
        core.RefreshForScreen(test.stored, 1, 1);
        core.MoveGroup(CStateCore::Next);
        ASSERT_EQ(core.GroupFirst(), 401);
        core.RefreshForNewPages(test.stored, 1, 1, test.newest);
        EXPECT_EQ(core.GroupFirst(), test.groupFirst) << test.stored.size() << " " << test.newest;
    }
}

// The first group ends at page 30, the last stored page. New page 35 lies inside the 1-400 group,
// so GroupLast grows to 35 and cell 34 (page 35) becomes stored.
TEST(StateCoreTest, NewPageInsideTheGroupExtendsItToTheLastStoredPage) {
    CStateCore core;
    core.RefreshForScreen(PageRange(1, 30), 5, 6);
    EXPECT_EQ(core.GroupLast(), 30);
    core.RefreshForNewPages(PageRange(1, 35), 5, 6, 35);
    EXPECT_EQ(core.GroupLast(), 35);
    EXPECT_EQ(core.Cells()[34], CellStored);
}

TEST(StateCoreTest, GroupMoves) {
    CStateCore core;
    // With 1000 pages the groups are 1-400, 401-800 and 801-1000. A screen on page 500 starts in
    // group index 1.
    core.RefreshForScreen(PageRange(1, 1000), 500, 501);
    EXPECT_EQ(core.GroupIndex(), 1);
    struct Step {
        CStateCore::GroupMove move;
        int first, last;
        bool previous, next;
    };
    const std::vector<Step> steps = {
        {CStateCore::Next, 801, 1000, true, false},   {CStateCore::Next, 801, 1000, true, false},
        {CStateCore::Previous, 401, 800, true, true}, {CStateCore::First, 1, 400, false, true},
        {CStateCore::Previous, 1, 400, false, true},  {CStateCore::Last, 801, 1000, true, false},
    };
    // Next on the last group and Previous on the first both leave the group where it is, as the
    // repeated steps show.
    for (const Step& step : steps) {
        core.MoveGroup(step.move);
        EXPECT_EQ(core.GroupFirst(), step.first);
        EXPECT_EQ(core.GroupLast(), step.last);
        EXPECT_EQ(core.HasPreviousGroup(), step.previous);
        EXPECT_EQ(core.HasNextGroup(), step.next);
    }
    // No stored page: nothing moves.
    CStateCore empty;
    empty.MoveGroup(CStateCore::Last);
    EXPECT_EQ(empty.GroupFirst(), 1);
    EXPECT_TRUE(empty.Cells().empty());
}

// Each refresh is rejected: nothing stored, last below first, or last past the last stored page
// 10. No observer update and no cells follow.
TEST(StateCoreTest, NoRebuildForAnInconsistentRange) {
    CStateCore core;
    CountingObserver observer;
    core.Attach(&observer);
    core.RefreshForScreen({}, 1, 2);                // nothing stored
    core.RefreshForScreen(PageRange(1, 10), 5, 4);  // last below first
    core.RefreshForScreen(PageRange(1, 10), 5, 11); // beyond the last stored page
    EXPECT_EQ(observer.updates, 0);
    EXPECT_TRUE(core.Cells().empty());
}

TEST(StateCoreTest, NewestPostsWithoutAStartShowTheFirstGroup) {
    CStateCore core;
    // A first page of 0 still lays out page 1's group of 1-400, with cell 0 reading.
    core.RefreshForScreen(PageRange(1, 500), 0, 500);
    EXPECT_EQ(core.GroupFirst(), 1);
    EXPECT_EQ(core.GroupLast(), 400);
    EXPECT_EQ(core.Cells()[0], CellReading);
}

TEST(StateCoreTest, ClicksAndTooltipsByCellState) {
    CStateCore core;
    // The screen is on page 2 alone. Cell 1 is that page and does nothing when clicked. Stored
    // cells read, missing cells and cells beyond the last page fetch, and index 400 lies past the
    // 400 cells. Only the first three have tooltips.
    core.RefreshForScreen({1, 2, 5}, 2, 2);
    struct Case {
        int index;
        CellClick::Kind kind;
        int page;
        QString tooltip;
    };
    const std::vector<Case> cases = {
        {0, CellClick::ReadPage, 1, QStringLiteral("第1页--已下载页面，点击立即阅读")},
        {1, CellClick::Nothing, 2, QStringLiteral("第2页--正在阅读页面")}, // the start page
        {2, CellClick::FetchPage, 3, QStringLiteral("第3页--未下载页面，点击立即下载")},
        {6, CellClick::FetchPage, 7, QString()}, // after the last stored page
        {400, CellClick::Nothing, 0, QString()}, // outside the cells
    };
    for (const Case& test : cases) {
        const CellClick click = core.Click(test.index, 2);
        EXPECT_EQ(click.kind, test.kind) << test.index;
        EXPECT_EQ(click.page, test.page) << test.index;
        EXPECT_EQ(core.Tooltip(test.index), test.tooltip) << test.index;
    }
    // A reading cell that is not the start page reads it.
    core.RefreshForScreen({1, 2, 3, 4, 5}, 2, 4);
    EXPECT_EQ(core.Click(2, 2).kind, CellClick::ReadPage);
    // Before the first refresh there are no cells.
    EXPECT_EQ(CStateCore().Click(0, 0).kind, CellClick::Nothing);
}

// Cells are 9x9 squares on a 10-pixel pitch from (1,1), 20 to a row, so index 21 is row 1, column
// 1 at (11,11). Hit-testing uses the pitch: (0,0) still gives 0, (195,15) is column 19, row 1,
// giving 39, and x 200 is column 20, giving -1.
TEST(StateCoreTest, CellGeometry) {
    const QList<QRect> rects = CellRectangles(201, 201);
    ASSERT_EQ(rects.size(), 400);
    EXPECT_EQ(rects[0], QRect(1, 1, 9, 9));
    EXPECT_EQ(rects[21], QRect(11, 11, 9, 9));
    EXPECT_EQ(rects[399], QRect(191, 191, 9, 9));
    EXPECT_EQ(CellIndexAt(0, 0), 0);
    EXPECT_EQ(CellIndexAt(195, 15), 39);
    EXPECT_EQ(CellIndexAt(15, 195), 381);
    EXPECT_EQ(CellIndexAt(200, 5), -1);
    EXPECT_EQ(CellRectangles(0, -5)[1], QRect(2, 1, 0, 0)); // degenerate sizes stay defined
}

} // namespace
