/*
 * Exercises the page-state strip: its group buttons and range label, clicks on cells, hover
 * tooltips and painted colours. Each test fills the strip with RefreshForScreen, sends synthetic
 * mouse events to its cell widget, and checks the read pages collected in reads, the requests
 * recorded by the sink, the CellClicked states, the tooltips or the grabbed pixels.
 */
#include "reader/view/CStateCtl.h"
#include "reader/view/CStateDlg.h"
#include "tests/reader/reading/RecordingRequests.h"
#include "tests/reader/view/ViewTestSupport.h"

#include "skin/CTransparentStatic.h"
#include "tests/support/PageRange.h"
#include <QCoreApplication>
#include <QImage>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends only a press, with no release; the click test relies on the cells acting on the press
// alone.
void Click(QWidget* widget, QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

void Move(QWidget* widget, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The centre of cell `index` on the 201 x 201 square.
QPoint CellCentre(int index) {
    // Cells sit on a 10-pixel pitch, 20 per row, so index 9 maps to (95, 5) and index 21 to (15,
    // 15).
    return {(index % 20) * 10 + 5, (index / 20) * 10 + 5};
}

class StateDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&strip, &CStateDlg::ReadPageRequested,
                         [this](int page) { reads.push_back(page); });
        strip.show();
    }
    RecordingRequests sink;
    // 42 comes back as the second field of every Request the sink records.
    CStateDlg strip{42, &sink};
    std::vector<int> reads;
};

TEST_F(StateDlgTest, LabelAndButtonsOfTheLastGroup) {
    // 450 pages fall into groups of 400 cells. Page 430 lies in the second and last group,
    // 401–450, so only First and Previous can move.
    strip.RefreshForScreen(PageRange(1, 450), 430, 430);
    EXPECT_EQ(strip.Label()->text(), QStringLiteral("401页-450页"));
    EXPECT_TRUE(strip.GroupButton(CStateCore::First)->isEnabled());
    EXPECT_TRUE(strip.GroupButton(CStateCore::Previous)->isEnabled());
    EXPECT_FALSE(strip.GroupButton(CStateCore::Next)->isEnabled());
    EXPECT_FALSE(strip.GroupButton(CStateCore::Last)->isEnabled());
    strip.GroupButton(CStateCore::First)->click();
    EXPECT_EQ(strip.Label()->text(), QStringLiteral("1页-400页"));
    EXPECT_FALSE(strip.GroupButton(CStateCore::Previous)->isEnabled());
    EXPECT_TRUE(strip.GroupButton(CStateCore::Last)->isEnabled());
    EXPECT_EQ(strip.Cells()->Cells()[0], CellStored);
}

TEST_F(StateDlgTest, ClicksReadStoredPagesAndFetchMissingOnes) {
    // Stored pages are 1, 2 and 5, and the screen starts at page 2, so page 5 is the last stored
    // page and page 10 lies beyond it.
    strip.RefreshForScreen({1, 2, 5}, 2, 2);
    std::vector<int> states;
    QObject::connect(&strip, &CStateDlg::CellClicked, [&](int state) { states.push_back(state); });
    Click(strip.Cells(), CellCentre(0)); // page 1, stored
    Click(strip.Cells(), CellCentre(1)); // page 2, the screen's start: nothing
    Click(strip.Cells(), CellCentre(2)); // page 3, missing
    Click(strip.Cells(), CellCentre(9)); // page 10, after the last stored page
    Click(strip.Cells(), {200, 3});      // the border: no cell
    EXPECT_EQ(reads, std::vector<int>{1});
    EXPECT_EQ(sink.calls, (std::vector<Request>{{Request::ChosenPage, 42, 3, 3},
                                                {Request::ChosenPage, 42, 10, 10}}));
    // Only the stored page is read. The missing page and the page past the last stored page go to
    // the sink as single-page requests, and the border click emits no state.
    EXPECT_EQ(states, (std::vector<int>{CellStored, CellReading, CellMissing, CellBeyondLast}));
}

TEST_F(StateDlgTest, TooltipNamesTheCellUnderTheMouse) {
    strip.RefreshForScreen({1, 2, 5}, 1, 1);
    Move(strip.Cells(), CellCentre(2));
    EXPECT_EQ(strip.Cells()->toolTip(), QStringLiteral("第3页--未下载页面，点击立即下载"));
    strip.Cells()->setToolTip(QStringLiteral("marker"));
    // The tooltip is rewritten only when the cell under the mouse changes, so the marker survives
    // a move within cell 2.
    Move(strip.Cells(), CellCentre(2) + QPoint(1, 1)); // the same cell: unchanged
    EXPECT_EQ(strip.Cells()->toolTip(), QStringLiteral("marker"));
    Move(strip.Cells(), CellCentre(4));
    EXPECT_EQ(strip.Cells()->toolTip(), QStringLiteral("第5页--已下载页面，点击立即阅读"));
}

TEST_F(StateDlgTest, CellsArePaintedInTheirColours) {
    strip.RefreshForScreen({1, 2, 5}, 1, 1);
    const QImage image = strip.Cells()->grab().toImage();
    EXPECT_EQ(image.pixelColor(CellCentre(0)), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(CellCentre(1)), QColor(0, 128, 128));
    EXPECT_EQ(image.pixelColor(CellCentre(2)), QColor(192, 192, 192));
    // Cell 5 is page 6, past the last stored page, and stays white like the gaps between cells.
    EXPECT_EQ(image.pixelColor(CellCentre(5)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(QPoint(10, 5)), QColor(Qt::white)); // the gap between cells
}

} // namespace
