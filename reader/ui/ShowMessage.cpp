/*
 * Shows a message in the reader. It fills in a default caption when the caller gives none. If a
 * test seam is set, the call goes to the seam; otherwise it builds a `CMsgBoxDlg`, sets the button
 * captions for the kind, runs the dialog modally, and returns the dialog's result code.
 */
#include "reader/ui/ShowMessage.h"

#include "reader/ui/CMsgBoxDlg.h"

#include <QCoreApplication>

namespace {

// The test seam; the user-interface thread's alone.
MessageFunction& seam() {
    static MessageFunction value;
    return value;
}

} // namespace

MessageFunction SetMessageSeam(MessageFunction value) {
    // The old seam is moved out before the new one goes in, so the caller can restore it later.
    MessageFunction previous = std::move(seam());
    seam() = std::move(value);
    return previous;
}

int ShowMessage(int kind, QWidget* parent, const QString& text, const QString& caption) {
    const QString shownCaption =
        caption.isEmpty() ? QCoreApplication::translate("ShowMessage", "消息") : caption;
    // The seam receives the caption after the default has been filled in, just as a dialog would
    // show it.
    if (seam())
        return seam()(kind, parent, text, shownCaption);
    CMsgBoxDlg box(parent);
    box.SetMessage(kind, text, shownCaption);
    // A notice and an OK/Cancel box get OK and Cancel captions. A question gets Yes and No. A
    // notice shows only the OK caption.
    if (kind == MessageNotice || kind == MessageOkCancel) {
        box.SetOkCancelTexts(QCoreApplication::translate("ShowMessage", "确定"),
                             QCoreApplication::translate("ShowMessage", "取消"));
    } else if (kind == MessageQuestion) {
        box.SetYesNoTexts(QCoreApplication::translate("ShowMessage", "是"),
                          QCoreApplication::translate("ShowMessage", "否"));
    }
    return box.exec();
}
