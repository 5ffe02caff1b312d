/*
 * A skinned message box that breaks its text into lines and sizes itself around them. The setters
 * store the type, texts and captions, and each one calls `Arrange`, so they can be called in any
 * order. `Arrange` breaks the text, fixes the dialog size and text rectangle, places and labels
 * the buttons and picks the icon. `OnSkinPaint` then draws the icon and the lines inside that
 * rectangle. The buttons, Enter and `reject` end the dialog with the `MessageResult` codes, and
 * `exec` returns that code.
 */
#include "reader/ui/CMsgBoxDlg.h"

#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

// The three buttons start hidden; `Arrange` shows only the ones the message type uses. No button
// is auto-default, so Enter goes to `keyPressEvent` and is handled there.
CMsgBoxDlg::CMsgBoxDlg(QWidget* parent) : CSkinDialogEx(parent) {
    SetSkinIcon();
    yes_ = new CSkinButton(this);
    no_ = new CSkinButton(this);
    cancel_ = new CSkinButton(this);
    for (CSkinButton* b : {yes_, no_, cancel_}) {
        b->setAutoDefault(false);
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->hide();
    }
    // `yes_` is the button used for every type. It returns ResultYes for a question and ResultOk
    // for any other type.
    connect(yes_, &QPushButton::clicked, this,
            [this] { done(type_ == MessageQuestion ? ResultYes : ResultOk); });
    connect(no_, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

void CMsgBoxDlg::SetMessage(int type, const QString& text, const QString& caption) {
    type_ = type;
    text_ = text;
    caption_ = caption;
    SetSkinCaption(caption);
    Arrange();
}

void CMsgBoxDlg::SetOkCancelTexts(const QString& ok, const QString& cancel) {
    okText_ = ok;
    cancelText_ = cancel;
    Arrange();
}

void CMsgBoxDlg::SetYesNoTexts(const QString& yes, const QString& no) {
    yesText_ = yes;
    noText_ = no;
    Arrange();
}

QStringList CMsgBoxDlg::BreakText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QStringList lines;
    // Each line feed starts a new paragraph. An empty paragraph adds an empty line, so blank lines
    // in the text stay as vertical space.
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        qsizetype start = 0;
        // Example with room for four characters and the paragraph "ab cd". The run grows to "ab
        // c", and `end` is 4. The last blank before index 4 is at index 2, so the break moves to
        // just after it. The first line is "ab " with its trailing blank trimmed to "ab", and the
        // next line starts at "cd".
        while (start < paragraph.size()) {
            // The longest run from `start` that fits, at least one character.
            qsizetype end = start + 1;
            while (end < paragraph.size() &&
                   metrics.horizontalAdvance(paragraph.mid(start, end + 1 - start)) <= maxWidth)
                ++end;
            if (end < paragraph.size()) {
                const qsizetype blank = paragraph.lastIndexOf(QLatin1Char(' '), end - 1);
                // A blank at `start` itself does not count, so a word wider than `maxWidth` is cut
                // where it no longer fits. This also ensures each pass moves forward by at least
                // one character.
                if (blank > start)
                    end = blank + 1;
            }
            QString line = paragraph.mid(start, end - start);
            // The `size() > 1` test keeps a line that is only a single blank.
            while (line.endsWith(QLatin1Char(' ')) && line.size() > 1)
                line.chop(1);
            lines << line;
            start = end;
        }
    }
    return lines;
}

// Uses the widget's current font, so text set before a font change is broken again the next time
// this runs.
void CMsgBoxDlg::Arrange() {
    const QFontMetrics metrics(font());
    lines_ = BreakText(text_, metrics, kMaxTextWidth);
    int textWidth = 0;
    for (const QString& line : lines_)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // The height is capped at `kMaxTextHeight`. Lines below the cap are still stored, but
    // `OnSkinPaint` leaves them out.
    const int textHeight =
        std::min<int>(kMaxTextHeight, static_cast<int>(lines_.size()) * metrics.height());
    const bool twoButtons = type_ == MessageOkCancel || type_ == MessageQuestion;
    const int buttonsWidth = twoButtons ? 2 * kButtonWidth + 10 : kButtonWidth;
    const int captionWidth = QFontMetrics(ReaderLook::CaptionFont()).horizontalAdvance(caption_);
    // The content width is the widest of text, buttons and caption (less 30). Example: text 200
    // px, two buttons 2*80+10 = 170 px, caption 100 px gives `h` = 200. The dialog is then 300 px
    // wide, with the text starting at x = 80, to the right of the icon drawn at x = 25.
    const int h = std::max({textWidth, buttonsWidth, captionWidth - 30});
    setFixedSize(h + 100, textHeight + 120);
    textRect_ = QRect(80, 50, h, textHeight);

    yes_->hide();
    no_->hide();
    cancel_->hide();
    const int y = height() - 10 - kButtonHeight;
    const int centre = width() / 2;
    if (type_ == MessageOkCancel) {
        yes_->setText(okText_);
        cancel_->setText(cancelText_);
        // The two buttons sit 5 px either side of the centre line, so there is a 10 px gap,
        // matching the +10 in `buttonsWidth`.
        yes_->move(centre - 5 - kButtonWidth, y);
        cancel_->move(centre + 5, y);
        yes_->show();
        cancel_->show();
    } else if (type_ == MessageQuestion) {
        yes_->setText(yesText_);
        no_->setText(noText_);
        yes_->move(centre - 5 - kButtonWidth, y);
        no_->move(centre + 5, y);
        yes_->show();
        no_->show();
    } else {
        yes_->setText(okText_);
        yes_->move(centre - kButtonWidth / 2, y);
        yes_->show();
    }
    icon_ = IconOfType();
    update();
}

QPixmap CMsgBoxDlg::IconOfType() const {
    if (!iconPath_.isEmpty()) {
        QPixmap fromFile(iconPath_);
        if (!fromFile.isNull())
            return fromFile;
    }
    // A readable file at `iconPath_` takes precedence. Otherwise MessageInfo gets icon 149,
    // MessageNotice gets 151, and every other type gets 150.
    const int resource = type_ == MessageInfo ? 149 : (type_ == MessageNotice ? 151 : 150);
    return ReaderLook::Icon(resource, devicePixelRatioF());
}

int CMsgBoxDlg::exec() {
    // Arranged once more just before showing, so size and breaks match the font in force at that
    // moment.
    Arrange();
    return CSkinDialogEx::exec();
}

void CMsgBoxDlg::showEvent(QShowEvent* event) {
    CSkinDialogEx::showEvent(event);
    // Focus goes to `yes_` on each show, so Enter triggers the main answer.
    yes_->setFocus();
}

void CMsgBoxDlg::OnSkinPaint(QPainter& painter) {
    if (!icon_.isNull())
        painter.drawPixmap(25, 45, icon_);
    painter.setFont(font());
    painter.setPen(ReaderLook::TextColour());
    const QFontMetrics metrics(font());
    int y = textRect_.top();
    for (const QString& line : lines_) {
        // A last line that fits only in part is left out.
        if (y + metrics.height() > textRect_.bottom() + 1)
            break;
        painter.drawText(QRect(textRect_.left(), y, textRect_.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
}

void CMsgBoxDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Escape is consumed without closing the dialog; only the buttons, Enter, or `reject` end it.
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With focus on neither visible button, Enter ends the dialog with ResultCancel.
        if (focusWidget() == yes_ && yes_->isVisible())
            yes_->click();
        else if (focusWidget() == no_ && no_->isVisible())
            no_->click();
        else
            done(ResultCancel);
        event->accept();
        return;
    default:
        CSkinDialogEx::keyPressEvent(event);
    }
}
