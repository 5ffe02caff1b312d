// Skinned buttons (state images, the tab's pressed state, shape) and the skinned list (progress
// cells, row colours, hover, row height, owner-drawn column).
#include "skin/CSkinButton.h"
#include "skin/CSkinCRButton.h"
#include "skin/CSkinHeaderCtrl.h"
#include "skin/CSkinListCtrl.h"
#include "skin/CTransparentStatic.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinSettings.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using State = CSkinButton::State;

// Sends a synthetic mouse move with no buttons at a widget-local point. The global position comes
// from mapToGlobal, so the widget's own move handling decides hover as it would for a real
// pointer. The tab test relies on this to set IsHover.
void MoveMouseOver(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Hover events go to the viewport rather than the list, since the viewport is what the pointer is
// over. The old position of (-1,-1) marks the pointer as coming from outside. HoverRow is read
// back after each call.
void HoverListAt(CSkinListCtrlBase& list, QPoint at) {
    QWidget* port = list.viewport();
    QHoverEvent hover(QEvent::HoverMove, QPointF(at), port->mapToGlobal(QPointF(at)),
                      QPointF(-1, -1));
    QApplication::sendEvent(port, &hover);
}

QRgb CentreOf(int bitmap) {
    const QImage image = LoadSkinBitmap(bitmap, 1.0);
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(CSkinButton, StateImageChoice) {
    struct Case {
        const char* name;
        CSkinButton::StateInputs in;
        State expected;
    };
    // The booleans are positional, in the order enabled, disabled image, pressed flag, down,
    // hover, focus and focus image. Swapping two arguments silently changes a case, so the table
    // below depends on this order.
    auto in = [](bool enabled, bool disabledImage, bool pressedFlag, bool down, bool hover,
                 bool focus, bool focusImage) {
        CSkinButton::StateInputs s;
        s.enabled = enabled;
        s.hasDisabledImage = disabledImage;
        s.pressedFlag = pressedFlag;
        s.down = down;
        s.hover = hover;
        s.focus = focus;
        s.hasFocusImage = focusImage;
        return s;
    };
    // Read together, the cases fix the priority. A disabled button with a disabled image is
    // Disabled whatever else is set; without that image it falls through to the other rules. The
    // pressed flag or being held down gives Pressed, even under the mouse. Hover beats focus, and
    // focus shows only when a focus image exists, otherwise the state is Normal.
    const Case cases[] = {
        {"resting", in(true, true, false, false, false, false, true), State::Normal},
        {"disabled", in(false, true, true, true, true, true, true), State::Disabled},
        {"disabled without image", in(false, false, false, false, false, false, true),
         State::Normal},
        {"disabled without image, pressed flag", in(false, false, true, false, false, false, true),
         State::Pressed},
        {"pressed flag under the mouse", in(true, true, true, false, true, false, true),
         State::Pressed},
        {"held down", in(true, true, false, true, true, true, true), State::Pressed},
        {"hover beats focus", in(true, true, false, false, true, true, true), State::Hover},
        {"focus", in(true, true, false, false, false, true, true), State::Focused},
        {"focus without image", in(true, true, false, false, false, true, false), State::Normal},
    };
    // Each failure carries the case name, so the failing row of the table is identified.
    for (const Case& c : cases)
        EXPECT_EQ(CSkinButton::ChooseState(c.in), c.expected) << c.name;
}

// A tab button with its pressed flag keeps the pressed image while the mouse moves over it;
// once the flag is cleared the same mouse shows the hover image.
TEST(CSkinButton, TabWithPressedFlagKeepsPressedImageUnderTheMouse) {
    QWidget host;
    host.resize(200, 60);
    // The tab is a child of host and is deleted with the stack-allocated host.
    auto* tab = new CSkinButton(QString(), &host);
    tab->UseTabBitmaps();
    tab->setGeometry(10, 10, 100, 30);
    // The flag is set before the first show, so the very first paint already uses it.
    tab->SetPressed(true);
    host.show();
    // Lets the show and the first paint finish on the offscreen platform before any event is sent
    // or any image grabbed.
    QApplication::processEvents();

    MoveMouseOver(tab, QPoint(50, 20));
    EXPECT_TRUE(tab->IsHover());
    EXPECT_EQ(tab->CurrentState(), State::Pressed);
    // (50,20) lies inside the 100x30 tab, away from its edges, so the grabbed pixel must equal the
    // middle pixel of the bitmap the current state selects.
    EXPECT_EQ(tab->grab().toImage().pixel(50, 20), CentreOf(CSkinButton::kTabPressedBitmap));

    // Clearing the flag while the mouse is still over the tab must switch straight to Hover, with
    // no further mouse event.
    tab->SetPressed(false);
    EXPECT_EQ(tab->CurrentState(), State::Hover);
    EXPECT_EQ(tab->grab().toImage().pixel(50, 20), CentreOf(CSkinButton::kTabHoverBitmap));

    // A Leave event stands in for the pointer going away. It clears hover, and with the flag
    // already cleared the state falls back to Normal.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tab, &leave);
    EXPECT_EQ(tab->CurrentState(), State::Normal);
    EXPECT_EQ(tab->grab().toImage().pixel(50, 20), CentreOf(CSkinButton::kTabNormalBitmap));
}

// The button's shape is the non-magenta part of its normal image: the rounded corners of the
// default image are outside, the middle inside.
TEST(CSkinButton, ShapeLeavesMagentaCornersOut) {
    QWidget host;
    auto* button = new CSkinButton(QStringLiteral("确定"), &host);
    // The mask is computed for the shown button, hence processEvents before mask() is read.
    button->setGeometry(0, 0, 84, 28);
    host.show();
    QApplication::processEvents();
    const QRegion mask = button->mask();
    // (0,0) and (83,27) are the top-left and bottom-right pixels of the 84x28 button, inside its
    // corners. (42,0) is the middle of the top edge and (42,14) the middle of the button.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(83, 27)));
    EXPECT_TRUE(mask.contains(QPoint(42, 0)));
    EXPECT_TRUE(mask.contains(QPoint(42, 14)));

    // A button whose images are missing is still drawn (text only) and keeps its full shape.
    auto* bare = new CSkinButton(QStringLiteral("无图"), &host);
    // Ids that load no image, per the comment above.
    bare->SetButtonBitmaps(99991, 99992, 99993);
    bare->setGeometry(0, 40, 84, 28);
    bare->show();
    // QWidget::mask() returns an empty region when no mask is set, so an empty mask means the full
    // rectangle is kept. A non-null grab shows the button still paints without images.
    EXPECT_TRUE(bare->mask().isEmpty());
    EXPECT_FALSE(bare->grab().isNull());
}

TEST(CSkinCRButton, BoxImagesFollowTickAndKind) {
    // BoxBitmap depends only on kind, tick and state. These four combinations pin it to fixed skin
    // image ids.
    EXPECT_EQ(CSkinCRButton::BoxBitmap(CSkinCRButton::Kind::Check, false, State::Normal), 326);
    EXPECT_EQ(CSkinCRButton::BoxBitmap(CSkinCRButton::Kind::Check, true, State::Hover), 329);
    EXPECT_EQ(CSkinCRButton::BoxBitmap(CSkinCRButton::Kind::Check, true, State::Disabled), 321);
    EXPECT_EQ(CSkinCRButton::BoxBitmap(CSkinCRButton::Kind::Radio, false, State::Pressed), 342);

    // Radio buttons of one parent exclude each other; check boxes do not.
    QWidget host;
    CSkinCRButton a(CSkinCRButton::Kind::Radio, QStringLiteral("只看楼主"), &host);
    CSkinCRButton b(CSkinCRButton::Kind::Radio, QStringLiteral("高亮楼主"), &host);
    // Clicking b after a must uncheck a, since both radio buttons share host as their parent.
    a.click();
    b.click();
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    CSkinCRButton check(CSkinCRButton::Kind::Check, QStringLiteral("自动下载图片"), &host);
    // Two clicks toggle the check box on and off again, so it is neither exclusive nor stuck in
    // the checked state.
    check.click();
    check.click();
    EXPECT_FALSE(check.isChecked());
}

// A label shows the forum's titles and names as they are: markup in them is drawn as its own
// characters, so an empty tag before a word takes room of its own.
TEST(CTransparentStatic, DrawsMarkupAsItsCharacters) {
    // Counts image columns that hold at least one strongly red, low-green pixel, which with the
    // (250,0,0) text colour means columns touched by ink. Faint antialiased edges fall outside the
    // thresholds. The drawn width thus stands in for the text's length.
    const auto inkedColumns = [](const QString& text) {
        CTransparentStatic label(text);
        label.SetTextColour(QColor(250, 0, 0));
        label.resize(400, 40);
        const QImage shot = label.grab().toImage();
        int columns = 0;
        for (int x = 0; x < shot.width(); ++x) {
            bool inked = false;
            for (int y = 0; y < shot.height() && !inked; ++y)
                inked = qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 100;
            columns += inked ? 1 : 0;
        }
        return columns;
    };
    const int word = inkedColumns(QStringLiteral("标题"));
    ASSERT_GT(word, 0);
    // If the tags were read as markup they would draw nothing, and the width would stay about that
    // of the plain word. Drawn as characters, the seven extra glyphs more than double it.
    EXPECT_GT(inkedColumns(QStringLiteral("<b></b>标题")), 2 * word);
}

TEST(CTransparentStatic, DrawsNoBackgroundOfItsOwn) {
    QWidget host;
    // The host paints its palette's Window colour, (10,120,30), so every pixel the label leaves
    // alone keeps that colour.
    host.setAutoFillBackground(true);
    QPalette p = host.palette();
    p.setColor(QPalette::Window, QColor(10, 120, 30));
    host.setPalette(p);
    host.resize(200, 60);
    auto* label = new CTransparentStatic(QStringLiteral("正在添加"), &host);
    label->setGeometry(0, 0, 200, 60);
    label->SetTextColour(QColor(250, 250, 250));
    // Right alignment keeps the text in the right half, leaving (5,5) as a spot the label covers
    // but draws no text on.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    host.show();
    QApplication::processEvents();
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5), qRgb(10, 120, 30));
    bool text = false;
    // Scans the right half, in the middle rows, for a bright red channel. The (250,250,250) text
    // passes and the green ground, with red at 10, does not.
    for (int x = 100; x < 200 && !text; ++x)
        for (int y = 20; y < 40 && !text; ++y)
            text = qRed(shot.pixel(x, y)) > 200;
    EXPECT_TRUE(text);
    // SetText must change what text() returns.
    label->SetText(QStringLiteral("完成"));
    EXPECT_EQ(label->text(), QStringLiteral("完成"));
}

// The progress cell: values clamp to 0..100, the bar needs a cell wider than 40 pixels.
TEST(CSkinListCtrl, ProgressCellLayout) {
    struct Case {
        int width, value;
        bool visible;
        int frameWidth, fillWidth;
        const char* text;
    };
    // Worked example from the rows: a 120-wide cell at x 200, y 60 and 30 high gives a frame at
    // (205,67), 110 wide and 15 high, 5 pixels in from each side and vertically centred. The fill
    // starts one pixel inside, at (206,68), is 13 high, and is 108 wide at 100% and 54 at 50%.
    // Values above 100 count as 100 and below 0 as 0, and the text shows the clamped value. A
    // width of 40 or less hides the bar; 41 gives a 31-wide frame with a 29-wide fill.
    const Case cases[] = {
        {120, 150, true, 110, 108, "100%"}, {120, -5, true, 110, 0, "0%"},
        {120, 50, true, 110, 54, "50%"},    {120, 100, true, 110, 108, "100%"},
        {40, 50, false, 0, 0, "50%"},       {41, 100, true, 31, 29, "100%"},
        {10, 150, false, 0, 0, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.value);
        const auto layout =
            CSkinListCtrlBase::LayoutProgressCell(QRect(200, 60, c.width, 30), c.value);
        EXPECT_EQ(layout.visible, c.visible);
        EXPECT_EQ(layout.text, QString::fromLatin1(c.text));
        // Hidden layouts are checked for their text only, not for frame or fill.
        if (!c.visible)
            continue;
        EXPECT_EQ(layout.frame, QRect(205, 67, c.frameWidth, 15));
        EXPECT_EQ(layout.fill, QRect(206, 68, c.fillWidth, 13));
    }
}

namespace {

// A shown list with columns "名字" (100) and "进度" (120 or the given width), the progress
// values as rows.
struct ListFixture {
    // The list is a child of host and is deleted with it; list itself is a pointer that owns
    // nothing.
    QWidget host;
    CSkinListCtrl* list;

    // The columns are 100, progressWidth and 80 pixels wide, so with the default width column 2
    // starts at x 220. Each value becomes one row, with its number as text in column 1, which
    // SetProgressColumn makes the progress column.
    explicit ListFixture(std::initializer_list<int> values, int progressWidth = 120) {
        host.resize(400, 300);
        list = new CSkinListCtrl(&host);
        list->setGeometry(0, 0, 400, 300);
        list->InsertColumn(0, QStringLiteral("名字"), 100);
        list->InsertColumn(1, QStringLiteral("进度"), progressWidth);
        list->InsertColumn(2, QStringLiteral("阅读"), 80);
        // Without this the header would stretch column 2 across the rest of the 400-pixel view,
        // and the 80-pixel width checked later would not hold.
        list->SkinHeader()->setStretchLastSection(false);
        list->SetProgressColumn(1);
        for (int v : values) {
            const int row = list->InsertItem(list->GetItemCount(), QStringLiteral("帖子"));
            list->SetItemText(row, 1, QString::number(v));
        }
        host.show();
        QApplication::processEvents();
    }

    // Grabs only the viewport, whose coordinates are the ones visualRect returns, so cell
    // rectangles index straight into the image.
    QImage Shot() { return list->viewport()->grab().toImage(); }
    QRect Cell(int row, int column) { return list->visualRect(list->Model()->index(row, column)); }
};

} // namespace

// Drawn bars: 150 fills the whole bar, -5 leaves it empty, a 40-pixel cell shows nothing.
TEST(CSkinListCtrl, ProgressCellsAreDrawnClamped) {
    ListFixture f({150, -5});
    const QImage shot = f.Shot();
    // The middle pixels of skin images 332 and 331 serve as the expected colours of the filled and
    // the empty bar.
    const QRgb fill = CentreOf(332);
    const QRgb empty = CentreOf(331);
    for (int row = 0; row < 2; ++row) {
        const QRect cell = f.Cell(row, 1);
        // The layout is recomputed from the real cell with the value that row holds, so the sample
        // points follow the view's actual geometry.
        const auto layout = CSkinListCtrlBase::LayoutProgressCell(cell, row == 0 ? 150 : -5);
        // Near both ends of the bar, away from the centred text.
        for (int x : {layout.frame.left() + 4, layout.frame.right() - 4}) {
            const QRgb px = shot.pixel(x, layout.frame.center().y());
            EXPECT_EQ(px, row == 0 ? fill : empty) << "row " << row << " x " << x;
        }
    }

    // Column 1 is exactly 40 wide here, the widest cell that still hides the bar.
    ListFixture narrow({50}, 40);
    const QImage narrowShot = narrow.Shot();
    const QRect cell = narrow.Cell(0, 1);
    int drawn = 0;
    // The bottom pixel row is skipped because the grid line runs there. Every other pixel must be
    // the even-row ground, so neither the bar nor its text may be drawn.
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            drawn += narrowShot.pixel(x, y) != CurrentSkin().listEvenRow.rgb();
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(cell.width(), 40);
}

// Row grounds: even and odd rows, the selection (focused colour when the list shows its
// selection always, the other one otherwise), the row under the mouse, the disabled list.
TEST(CSkinListCtrl, RowColours) {
    const SkinSettings& skin = CurrentSkin();
    struct Case {
        const char* name;
        int selected, hover;
        bool always, enabled;
        QRgb row0, row1, row2;
        // Defaulted, so the cases that omit it run with the list unfocused.
        bool focus = false;
    };
    const Case cases[] = {
        {"plain", -1, -1, false, true, skin.listEvenRow.rgb(), skin.listOddRow.rgb(),
         skin.listEvenRow.rgb()},
        {"selected, focused", 1, -1, false, true, skin.listEvenRow.rgb(),
         skin.listSelectedFocused.rgb(), skin.listEvenRow.rgb(), true},
        {"selected, unfocused", 1, -1, false, true, skin.listEvenRow.rgb(), skin.listSelected.rgb(),
         skin.listEvenRow.rgb()},
        {"selected, shown always", 1, -1, true, true, skin.listEvenRow.rgb(),
         skin.listSelectedFocused.rgb(), skin.listEvenRow.rgb()},
        {"hover", -1, 2, false, true, skin.listEvenRow.rgb(), skin.listOddRow.rgb(),
         skin.listHover.rgb()},
        {"hover on the selected row", 1, 1, false, true, skin.listEvenRow.rgb(),
         skin.listSelected.rgb(), skin.listEvenRow.rgb()},
        {"disabled", 1, -1, false, false, skin.listDisabled.rgb(), skin.listDisabled.rgb(),
         skin.listDisabled.rgb()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh fixture, so selection, hover, focus and enabled state never
        // carry over to the next case.
        ListFixture f({10, 20, 30});
        // Another control takes the focus unless the case gives it to the list.
        auto* other = new QLineEdit(&f.host);
        // A small line edit in the host's bottom-left corner, below the three rows.
        other->setGeometry(0, 290, 10, 10);
        other->show();
        (c.focus ? static_cast<QWidget*>(f.list) : other)->setFocus();
        QApplication::processEvents();
        // Focus on the offscreen platform is checked rather than assumed, because the expected
        // selection colour depends on it.
        ASSERT_EQ(f.list->hasFocus(), c.focus);
        f.list->SetShowSelectionAlways(c.always);
        f.list->SetGridLines(false);
        // The cases without a selection pass -1 here.
        f.list->SelectRow(c.selected);
        f.list->setEnabled(c.enabled);
        // Hovers the middle of column 2 of the target row and confirms HoverRow before any colour
        // is read.
        if (c.hover >= 0) {
            HoverListAt(*f.list, f.Cell(c.hover, 2).center());
            EXPECT_EQ(f.list->HoverRow(), c.hover);
        }
        // Across the cases, hover colours only an unselected row, and the selected row keeps its
        // selection colour under the mouse. An unfocused selection uses the other colour unless
        // the list shows its selection always. A disabled list paints every row in the disabled
        // colour, the selected one included.
        const QImage shot = f.Shot();
        // A blank spot of column 2 ("阅读", empty) in each row.
        const QRgb expected[3] = {c.row0, c.row1, c.row2};
        for (int row = 0; row < 3; ++row) {
            const QRect cell = f.Cell(row, 2);
            // Sampled 3 pixels in from the right edge of the empty column at mid height, where no
            // text is drawn.
            EXPECT_EQ(shot.pixel(cell.right() - 3, cell.center().y()), expected[row])
                << "row " << row;
        }
    }
}

TEST(CSkinListCtrl, HoverLeavesWithTheMouse) {
    ListFixture f({1, 2});
    HoverListAt(*f.list, f.Cell(1, 0).center());
    EXPECT_EQ(f.list->HoverRow(), 1);
    // (10,290) lies below both 30-pixel rows, so no row is under it and the hover row resets to
    // -1.
    HoverListAt(*f.list, QPoint(10, 290));
    EXPECT_EQ(f.list->HoverRow(), -1);
    HoverListAt(*f.list, f.Cell(0, 0).center());
    QEvent leave(QEvent::HoverLeave);
    // Only this hover-leave event is sent. It carries no real position, yet the row hovered just
    // before must be dropped.
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
    QApplication::sendEvent(f.list->viewport(), &hoverLeave);
    EXPECT_EQ(f.list->HoverRow(), -1);
}

TEST(CSkinListCtrl, RowHeightGridAndTextColours) {
    ListFixture f({1, 2});
    // 30 pixels is the default row height.
    EXPECT_EQ(f.Cell(0, 0).height(), 30);
    f.list->SetRowHeight(40);
    EXPECT_EQ(f.Cell(1, 0).height(), 40);
    // Row 1 starts at y 40 because row 0 now spans 40 pixels, 0 to 39.
    EXPECT_EQ(f.Cell(1, 0).top(), 40);

    // The grid line along the bottom of each row.
    QImage shot = f.Shot();
    const QRect cell = f.Cell(0, 2);
    // The bottom pixel row of a cell holds the grid colour.
    EXPECT_EQ(shot.pixel(cell.right() - 3, cell.bottom()), CurrentSkin().listGrid.rgb());

    // Row colour from column 0, a cell colour over it, the selection colour over both.
    const QColor rowColour(200, 0, 0), cellColour(0, 0, 200);
    f.list->SetRowTextColour(0, rowColour);
    f.list->SetCellTextColour(0, 0, cellColour);
    // Text in the otherwise empty column 2 gives the row colour something to be drawn in.
    f.list->SetItemText(0, 2, QStringLiteral("永久阅读"));
    shot = f.Shot();
    auto hasColour = [&](const QRect& r, QColor colour) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixel(x, y) == colour.rgb())
                    return true;
        return false;
    };
    // Exact pixel matches are searched for. In cell (0,0) the cell colour must appear and the row
    // colour must not, so the cell colour replaces the row colour there. Column 2 has no cell
    // colour and shows the row colour.
    EXPECT_TRUE(hasColour(f.Cell(0, 0), cellColour));
    EXPECT_FALSE(hasColour(f.Cell(0, 0), rowColour));
    EXPECT_TRUE(hasColour(f.Cell(0, 2), rowColour));
}

TEST(CSkinListCtrl, OwnerDrawnColumnGetsEveryVisibleCell) {
    ListFixture f({1, 2, 3});
    std::vector<std::pair<int, QRect>> calls;
    // Records the row and rectangle of every call and fills the cell with (1,2,3), a colour
    // nothing else draws, so the painting can be found in the grab.
    f.list->SetOwnerDrawColumn(2,
                               [&](QPainter& p, const QRect& cell, const QModelIndex& index, bool) {
                                   calls.emplace_back(index.row(), cell);
                                   p.fillRect(cell, QColor(1, 2, 3));
                               });
    const QImage shot = f.Shot();
    // Calls are collected during the grab: three rows give three visible cells in column 2, one
    // call each.
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& [row, cell] : calls) {
        EXPECT_EQ(cell.width(), 80);
        // 220 is the 100 and 120 pixels of columns 0 and 1.
        EXPECT_EQ(cell.x(), 220);
        EXPECT_EQ(shot.pixel(cell.center()), qRgb(1, 2, 3));
    }
}

TEST(CSkinListCtrl, RowsAndItemData) {
    CSkinListCtrl list;
    list.InsertColumn(0, QStringLiteral("序号"), 50);
    list.InsertColumn(1, QStringLiteral("名字"), 500);
    // On an empty list, inserting at 5 lands at row 0, and inserting at 1 with one row lands at 1.
    // The returned index is where the row went, not the one asked for. After the third insert, at
    // 0, the rows read "3", "7", "9".
    EXPECT_EQ(list.InsertItem(5, QStringLiteral("7")), 0);
    EXPECT_EQ(list.InsertItem(1, QStringLiteral("9")), 1);
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("3")), 0);
    EXPECT_TRUE(list.SetItemText(2, 1, QStringLiteral("第三行")));
    // Row 3 and column 5 do not exist, so the setter reports failure rather than growing the list.
    EXPECT_FALSE(list.SetItemText(3, 1, QStringLiteral("no row")));
    EXPECT_FALSE(list.SetItemText(0, 5, QStringLiteral("no column")));
    EXPECT_EQ(list.GetItemText(2, 1), QStringLiteral("第三行"));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("3"));
    // Row 1 is the "7" row, and its data must follow it when a row above is deleted.
    EXPECT_TRUE(list.SetItemData(1, 4242));
    EXPECT_EQ(list.GetItemData(1), 4242);
    list.SelectRow(2);
    EXPECT_EQ(list.GetSelectedRow(), 2);
    // Extended selection lets row 0 join the existing selection of row 2. GetSelectedRows returns
    // both in ascending order, and GetSelectedRow gives the first, 0.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.selectionModel()->select(list.Model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.GetSelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(list.GetSelectedRow(), 0);
    // Deleting row 0 moves the "7" row and its data to row 0 and the selected "9" row to row 1.
    // Deleting row 7 of two fails.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_EQ(list.GetItemData(0), 4242);
    EXPECT_EQ(list.GetSelectedRows(), (QList<int>{1}));
    EXPECT_EQ(list.GetItemCount(), 2);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    // With no rows left nothing is selected, and GetSelectedRow reports -1.
    EXPECT_EQ(list.GetSelectedRow(), -1);
}
