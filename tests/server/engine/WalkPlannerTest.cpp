/*
 * Checks the walk planner's page-choosing functions against fixed page lists. Links are built from
 * bare page numbers, and each plan is reduced to (page, chain) pairs so whole plans compare in one
 * EXPECT_EQ. The batch tests cover which links a walk takes toward a target page and which one it
 * chains on. The table tests pass lists of already stored page numbers and check the planned gap
 * repair or resume target. No state is shared between tests, and the functions are called directly
 * without any fetching.
 */
#include "server/engine/WalkPlanner.h"
#include "tests/support/PageRange.h"

#include <gtest/gtest.h>

namespace {

// Each page gets its own address built from its number, so links stay distinct while only pageNo
// matters to the checks.
QList<NavLink> links(std::initializer_list<int> pages) {
    QList<NavLink> list;
    for (int p : pages)
        list.append({p, QStringLiteral("http://f/p-%1").arg(p)});
    return list;
}

// Keeps only the page number and chain flag of each step, so expected plans need no addresses.
std::vector<std::pair<int, bool>> pagesOf(const std::vector<PlannedStep>& steps) {
    std::vector<std::pair<int, bool>> pages;
    for (const auto& s : steps)
        pages.push_back({s.link.pageNo, s.chain});
    return pages;
}

// With links 2..7 and target 15, the highest page, 7, is chained first and the rest follow in
// ascending order, unchained.
TEST(WalkPlanner, ForwardBatchChainsTheHighestPageUpToTheTarget) {
    using Steps = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(pagesOf(ForwardBatch(links({2, 3, 4, 5, 6, 7}), 15)),
              (Steps{{7, true}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}}));
    // Pages past the target are dropped: of 12..17 with target 15, page 15 is chained and 12, 13,
    // 14 follow.
    EXPECT_EQ(pagesOf(ForwardBatch(links({12, 13, 14, 15, 16, 17}), 15)),
              (Steps{{15, true}, {12, false}, {13, false}, {14, false}}));
    // When every link lies past the target, or there are no links at all, the batch is empty.
    EXPECT_TRUE(ForwardBatch(links({16, 17}), 15).empty());
    EXPECT_TRUE(ForwardBatch({}, 15).empty());
}

// The mirror of the forward case: with 115..119 and target 100, the lowest page, 115, is chained
// and the others follow in descending order.
TEST(WalkPlanner, BackwardBatchChainsTheLowestPageDownToTheTarget) {
    using Steps = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(pagesOf(BackwardBatch(links({115, 116, 117, 118, 119}), 100)),
              (Steps{{115, true}, {119, false}, {118, false}, {117, false}, {116, false}}));
    // Pages below the target are dropped, so 98 and 99 are gone and 100 is the chained step.
    EXPECT_EQ(pagesOf(BackwardBatch(links({98, 99, 100, 101, 102}), 100)),
              (Steps{{100, true}, {102, false}, {101, false}}));
    EXPECT_TRUE(BackwardBatch(links({95, 96}), 100).empty());
}

// For "gap of two", stored 1..30 and 33..40 leave 31 and 32 missing, so the repair starts at page
// 33 with target 32, while a single missing page is left alone.
TEST(WalkPlanner, GapFiller) {
    const struct {
        const char* name;
        QList<int> stored;
        GapFill::Kind kind;
        int fromPage;
        bool threadAddress;
        int type;
        int target;
    } cases[] = {
        {"nothing stored", {}, GapFill::Nothing, 0, false, 0, 0},
        {"a whole short thread", PageRange(1, 15), GapFill::Nothing, 0, false, 0, 0},
        {"gap of two below the newest run", PageRange(1, 30) + PageRange(33, 40),
         GapFill::RepairBelowNewest, 33, false, 4, 32},
        {"gap of four", PageRange(1, 30) + PageRange(35, 40), GapFill::RepairBelowNewest, 35, false,
         4, 32},
        {"gap of one is left", PageRange(1, 30) + PageRange(32, 40), GapFill::Nothing, 0, false, 0,
         0},
        {"newest 21 of a long thread, first pages next", PageRange(100, 120),
         GapFill::CompleteFirstPages, 1, true, 3, 10},
        {"first pages partly there", PageRange(1, 4) + PageRange(100, 120),
         GapFill::CompleteFirstPages, 4, false, 3, 10},
        {"first ten there", PageRange(1, 10) + PageRange(100, 120), GapFill::Nothing, 0, false, 0,
         0},
        {"first pages up to a stored page", PageRange(1, 3) + QList<int>{6} + PageRange(100, 120),
         GapFill::CompleteFirstPages, 3, false, 3, 5},
        {"too few pages stored for the first pages", QList<int>{1} + PageRange(103, 120),
         GapFill::Nothing, 0, false, 0, 0},
        {"gap of three above low", PageRange(80, 96) + PageRange(100, 120),
         GapFill::CompleteFirstPages, 1, true, 3, 10},
        {"few pages stored, no first pages yet", QList<int>{120}, GapFill::Nothing, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        const GapFill fill = PlanGapFill(c.stored);
        EXPECT_EQ(fill.kind, c.kind) << c.name;
        // Rows expecting Nothing hold zeros in their other fields, and those zeros are never
        // compared.
        if (fill.kind == GapFill::Nothing)
            continue;
        EXPECT_EQ(fill.fromPage, c.fromPage) << c.name;
        EXPECT_EQ(fill.useThreadAddress, c.threadAddress) << c.name;
        EXPECT_EQ(fill.type, c.type) << c.name;
        EXPECT_EQ(fill.target, c.target) << c.name;
    }
}

// A target of 0 means nothing to resume; a lone page 160, or a hole at 151, gives 140, and a short
// thread missing page 5 gives 1.
TEST(NewestPagesResumeTarget, Table) {
    const struct {
        const char* name;
        QList<int> stored;
        int target;
    } cases[] = {
        {"nothing stored", {}, 0},
        {"newest 21 all there", PageRange(1, 10) + PageRange(140, 160), 0},
        {"walk cut short at the newest page", QList<int>{160}, 140},
        {"a hole in the newest pages", PageRange(140, 150) + PageRange(152, 160), 140},
        {"short thread complete", PageRange(1, 12), 0},
        {"short thread missing a page", PageRange(1, 4) + PageRange(6, 12), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewestPagesResumeTarget(c.stored), c.target) << c.name;
}

} // namespace
