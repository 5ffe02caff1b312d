/*
 * A frameless dialog that draws its own skinned frame and caption, and moves, resizes, maximises
 * and minimises itself. The frame bitmap is rendered at the window's size, and its key-coloured
 * pixels become the window mask. Painting composes the frame, the icon, the elided caption and the
 * OnSkinPaint hook on an off-screen surface, then draws that surface. Three bitmap caption buttons
 * are laid out right to left from the skin settings. A left press either hands the drag to the
 * window system or follows it through the `drag_` states. The window is registered on construction
 * and unregistered on destruction.
 */
#include "skin/CSkinDialogEx.h"

#include "skin/CBmpButton.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinSettings.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// Within this many pixels of both a vertical and a horizontal side, a press resizes a corner.
constexpr int kCornerGrip = 7;
// Away from the corners, a press this close to a side resizes that single side.
constexpr int kEdgeGrip = 4;
constexpr int kFrameBitmap = 101;
constexpr int kCaptionIcon = 128;

Qt::CursorShape CursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Top-left and bottom-right share one diagonal cursor; the other two corners share the other.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

} // namespace

CSkinDialogEx::CSkinDialogEx(QWidget* parent)
    : QDialog(parent, (parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint) {
    RegisterSkinWindow(this);
    setMouseTracking(true);
    const SkinSettings& skin = CurrentSkin();
    // The margins keep child layouts off the frame and the caption strip.
    setContentsMargins(skin.frameBorder, skin.captionHeight, skin.frameBorder, skin.frameBorder);

    frame_.SetSourceBitmap(kFrameBitmap);
    frame_.SetFillCentre(true);
    frame_.SetColourKey(skin.frameKey);

    closeButton_ = new CBmpButton(313, 312, 311, this);
    maximiseButton_ = new CBmpButton(316, 315, 314, this);
    minimiseButton_ = new CBmpButton(319, 318, 317, this);
    closeButton_->setObjectName(QStringLiteral("10024"));
    maximiseButton_->setObjectName(QStringLiteral("10025"));
    minimiseButton_->setObjectName(QStringLiteral("10026"));
    closeButton_->setToolTip(tr("关闭"));
    maximiseButton_->setToolTip(tr("最大化"));
    minimiseButton_->setToolTip(tr("最小化"));
    connect(closeButton_, &QAbstractButton::clicked, this, &QWidget::close);
    // The maximise button does nothing unless the dialog is resizable.
    connect(maximiseButton_, &QAbstractButton::clicked, this, [this] {
        if (resizable_)
            ToggleMaximise();
    });
    connect(minimiseButton_, &QAbstractButton::clicked, this, &CSkinDialogEx::OnMinimise);
    // Sets the buttons' starting visibility and positions.
    UpdateCaptionButtons();
}

CSkinDialogEx::~CSkinDialogEx() {
    UnregisterSkinWindow(this);
}

void CSkinDialogEx::SetSkinCaption(const QString& text) {
    // Qt takes "[*]" in a window title for the unsaved-changes mark and drops it; a caption
    // (a thread's title) shows it as it is, which Qt writes as "[*][*]".
    setWindowTitle(QString(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

QString CSkinDialogEx::SkinCaption() const {
    // Undoes the doubling done by SetSkinCaption, so that "A [*] B" comes back as given.
    return windowTitle().replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
}

void CSkinDialogEx::SetSkinIcon() {
    // `icon_` is drawn in the caption at the current pixel ratio; the window icon gets both 1x and
    // 2x images.
    icon_ = LoadSkinBitmap(kCaptionIcon, devicePixelRatioF());
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        QImage image = LoadSkinBitmap(kCaptionIcon, ratio);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull())
        setWindowIcon(icon);
    update();
}

void CSkinDialogEx::SetMinTrackSize(int width, int height) {
    setMinimumSize(width, height);
}

void CSkinDialogEx::SetMinimiseBox(bool on) {
    minimiseBox_ = on;
    UpdateCaptionButtons();
}

void CSkinDialogEx::SetMaximiseBox(bool on) {
    maximiseBox_ = on;
    UpdateCaptionButtons();
}

void CSkinDialogEx::SetResizable(bool on) {
    resizable_ = on;
    // Only the layout is refreshed; resizing does not change which buttons show.
    LayoutCaptionButtons();
}

void CSkinDialogEx::UpdateCaptionButtons() {
    // A caption button without its images cannot be drawn, so it is not shown at all.
    closeButton_->setVisible(closeButton_->HasImages());
    maximiseButton_->setVisible(maximiseBox_ && maximiseButton_->HasImages());
    minimiseButton_->setVisible(minimiseBox_ && minimiseButton_->HasImages());
    LayoutCaptionButtons();
}

void CSkinDialogEx::LayoutCaptionButtons() {
    const SkinSettings& skin = CurrentSkin();
    // For example, with a width of 400, `captionButtonRight` of 5 and a 20-pixel close button, the
    // close button lands at x 375 and a 20-pixel maximise button at 355.
    int right = width() - skin.captionButtonRight;
    // Close rightmost, then maximise, then minimise; a hidden button leaves no gap, so the
    // minimise button takes the maximise button's place when that one is not shown.
    for (CBmpButton* button : {closeButton_, maximiseButton_, minimiseButton_}) {
        // isVisibleTo is used because it works even before the dialog itself is shown.
        if (!button->isVisibleTo(this))
            continue;
        right -= button->width();
        button->move(right, skin.captionButtonTop);
    }
    // The caption's text area ends at the leftmost button, so the strip is repainted.
    update(QRect(0, 0, width(), skin.captionHeight));
}

void CSkinDialogEx::OnMinimise() {
    // With `minimiseHides_` set, the minimise button hides the window instead of minimising it.
    if (minimiseHides_)
        hide();
    else
        showMinimized();
}

void CSkinDialogEx::ToggleMaximise() {
    if (!maximised_) {
        // Falls back to the primary screen; with no screen at all, nothing changes.
        QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!target)
            return;
        // The geometry is saved before maximising so that the next toggle restores it.
        restoreGeometry_ = geometry();
        maximised_ = true;
        setGeometry(target->availableGeometry());
    } else {
        maximised_ = false;
        setGeometry(restoreGeometry_);
    }
}

Qt::Edges CSkinDialogEx::ResizeEdgesAt(QSize size, QPoint pos) {
    const int fromLeft = pos.x(), fromTop = pos.y();
    // Distances are measured to the last pixel; any negative distance means the point is outside
    // the window, which returns no edges.
    const int fromRight = size.width() - 1 - pos.x(), fromBottom = size.height() - 1 - pos.y();
    if (fromLeft < 0 || fromTop < 0 || fromRight < 0 || fromBottom < 0)
        return {};
    Qt::Edges edges;
    const bool nearLeft = fromLeft < kCornerGrip, nearRight = fromRight < kCornerGrip;
    const bool nearTop = fromTop < kCornerGrip, nearBottom = fromBottom < kCornerGrip;
    // For a 200x100 window, (5,2) lies in the corner zone and gives left and top, while (5,50)
    // gives nothing, because 5 is not under 4.
    if ((nearLeft || nearRight) && (nearTop || nearBottom)) {
        edges |= nearLeft ? Qt::LeftEdge : Qt::RightEdge;
        edges |= nearTop ? Qt::TopEdge : Qt::BottomEdge;
        return edges;
    }
    if (fromLeft < kEdgeGrip)
        edges |= Qt::LeftEdge;
    else if (fromRight < kEdgeGrip)
        edges |= Qt::RightEdge;
    if (fromTop < kEdgeGrip)
        edges |= Qt::TopEdge;
    else if (fromBottom < kEdgeGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

void CSkinDialogEx::RefreshFrame() {
    // The colour key is read again only when the skin generation changes.
    if (skinGeneration_ != SkinGeneration()) {
        skinGeneration_ = SkinGeneration();
        frame_.SetColourKey(CurrentSkin().frameKey);
    }
    // The mask is reset only when Render returns true.
    if (frame_.Render(size(), devicePixelRatioF())) {
        // Pure green pixels of the frame are outside the window: clicks there go beneath.
        if (frame_.IsEmpty())
            clearMask();
        else
            setMask(frame_.KeyRegion());
    }
}

// The hook is empty here; an override draws on the surface after the caption.
void CSkinDialogEx::OnSkinPaint(QPainter&) {}

void CSkinDialogEx::paintEvent(QPaintEvent*) {
    RefreshFrame();
    const SkinSettings& skin = CurrentSkin();
    // The surface follows the window's size; when it is empty, nothing is painted.
    surface_.CreateSurface(size(), devicePixelRatioF());
    if (surface_.IsEmpty())
        return;
    {
        QPainter painter(&surface_.Image());
        frame_.DrawTo(painter);
        int textLeft = 10;
        if (!icon_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // A 16-pixel icon at x 8, centred in the caption, pushes the text start from 10 to 28.
            painter.drawImage(QRect(8, (skin.captionHeight - 16) / 2, 16, 16), icon_);
            textLeft = 28;
        }
        int textRight = width() - skin.captionButtonRight;
        for (CBmpButton* button : {closeButton_, maximiseButton_, minimiseButton_}) {
            if (button->isVisibleTo(this))
                textRight = qMin(textRight, button->x());
        }
        // With a text start of 28 and the leftmost button at 300, the width is 264; qMax keeps it
        // from going negative.
        const QRect textRect(textLeft, 0, qMax(0, textRight - 8 - textLeft), skin.captionHeight);
        painter.setFont(skin.captionFont);
        painter.setPen(skin.captionText);
        const QString caption =
            painter.fontMetrics().elidedText(SkinCaption(), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        OnSkinPaint(painter);
    }
    // Drawn over the window's own background, which shows where the frame image is missing.
    QPainter painter(this);
    surface_.DrawTo(painter);
}

void CSkinDialogEx::resizeEvent(QResizeEvent* event) {
    // The base class handles the event first, then the frame and buttons follow the new size.
    QDialog::resizeEvent(event);
    RefreshFrame();
    LayoutCaptionButtons();
}

void CSkinDialogEx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Children added later stack above earlier ones; the caption buttons stay on top.
    for (CBmpButton* button : {closeButton_, maximiseButton_, minimiseButton_})
        button->raise();
    RefreshFrame();
    LayoutCaptionButtons();
}

void CSkinDialogEx::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange)
        update(QRect(0, 0, width(), CurrentSkin().captionHeight));
    QDialog::changeEvent(event);
}

void CSkinDialogEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The press position and geometry are recorded; later moves are measured from them.
    pressGlobal_ = event->globalPosition().toPoint();
    pressGeometry_ = geometry();
    // No resizing when the dialog is maximised or not resizable.
    dragEdges_ = resizable_ && !maximised_ ? ResizeEdgesAt(size(), event->position().toPoint())
                                           : Qt::Edges();
    if (dragEdges_) {
        // Let the window manager resize when it can; otherwise follow the mouse ourselves.
        QWindow* window = windowHandle();
        // When the window system takes the resize, `drag_` becomes None, so later moves are
        // ignored here.
        drag_ = window && window->startSystemResize(dragEdges_) ? Drag::None : Drag::Resize;
    } else {
        // A maximised window cannot be dragged.
        drag_ = maximised_ ? Drag::None : Drag::Pending;
    }
    event->accept();
}

void CSkinDialogEx::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // With no drag under way, the mouse only sets the resize cursor for the edges beneath it.
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None) {
        const Qt::Edges edges = resizable_ && !maximised_
                                    ? ResizeEdgesAt(size(), event->position().toPoint())
                                    : Qt::Edges();
        if (edges)
            setCursor(CursorFor(edges));
        else
            unsetCursor();
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = global - pressGlobal_;
    if (drag_ == Drag::Pending) {
        // Moving starts only once the mouse has really moved, so a double click stays a click.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        QWindow* window = windowHandle();
        // When the window system cannot move the window, the dialog follows the mouse itself.
        drag_ = window && window->startSystemMove() ? Drag::None : Drag::Move;
    }
    if (drag_ == Drag::Move) {
        move(pressGeometry_.topLeft() + delta);
    } else if (drag_ == Drag::Resize) {
        QRect r = pressGeometry_;
        // At least one pixel, so that a zero minimum cannot collapse the window.
        const QSize least = minimumSize().expandedTo(QSize(1, 1));
        const QSize most = maximumSize();
        if (dragEdges_ & Qt::LeftEdge)
            r.setLeft(qBound(r.right() + 1 - most.width(), r.left() + delta.x(),
                             r.right() + 1 - least.width()));
        if (dragEdges_ & Qt::RightEdge)
            r.setRight(qBound(r.left() - 1 + least.width(), r.right() + delta.x(),
                              r.left() - 1 + qMin(most.width(), QWIDGETSIZE_MAX)));
        if (dragEdges_ & Qt::TopEdge)
            r.setTop(qBound(r.bottom() + 1 - most.height(), r.top() + delta.y(),
                            r.bottom() + 1 - least.height()));
        if (dragEdges_ & Qt::BottomEdge)
            r.setBottom(qBound(r.top() - 1 + least.height(), r.bottom() + delta.y(),
                               r.top() - 1 + qMin(most.height(), QWIDGETSIZE_MAX)));
        setGeometry(r);
    }
    event->accept();
}

void CSkinDialogEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_ = Drag::None;
    QDialog::mouseReleaseEvent(event);
}

void CSkinDialogEx::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click cancels a pending drag; on the caption it toggles maximise instead.
    drag_ = Drag::None;
    if (event->button() == Qt::LeftButton && resizable_ &&
        event->position().y() < CurrentSkin().captionHeight) {
        ToggleMaximise();
        event->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CSkinDialogEx::leaveEvent(QEvent* event) {
    // The resize cursor is kept during a drag, even when the mouse leaves the window.
    if (drag_ == Drag::None)
        unsetCursor();
    QDialog::leaveEvent(event);
}
