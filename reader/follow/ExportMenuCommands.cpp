/*
 * Connects the follow list's export commands to the export routines. Each command keeps a progress
 * window on its own stack and builds a set of seams: folder choice, range choice, notices and
 * progress. The first two go to the caller's overrides when they are set, and otherwise to the
 * reader's own dialogs. The seam lambdas capture the progress window and the `ExportUiSeams` by
 * reference, so they are valid only during the one export call that builds them. A notice always
 * hides the progress dialog before the message appears.
 */
#include "reader/follow/ExportMenuCommands.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

namespace {

// Shows the progress of the file being written; appears only for exports that take a moment.
class ExportProgressWindow {
public:
    explicit ExportProgressWindow(QWidget* parent) : parent_(parent) {}

    void Update(const FollowRecord& follow, int done, int total) {
        if (!dialog_) {
            // The dialog is created on the first progress report, so an export that never reports
            // progress makes no dialog.
            dialog_ = new QProgressDialog(parent_);
            // The label names the thread by its title, which is the forum's text, never markup.
            auto* label = new QLabel(dialog_);
            label->setTextFormat(Qt::PlainText);
            dialog_->setLabel(label);
            // The destructor deletes the dialog itself; the `QPointer` becomes null if the parent
            // destroys it first.
            dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
            dialog_->setWindowTitle(QCoreApplication::translate("ExportMenuCommands", "正在导出"));
            dialog_->setCancelButton(nullptr);
            dialog_->setWindowModality(Qt::WindowModal);
            // `QProgressDialog` stays hidden unless the work looks likely to last longer than 300
            // ms, so short files show nothing.
            dialog_->setMinimumDuration(300);
            // With auto close and auto reset off, reaching the maximum leaves the dialog as it is;
            // only `Hide` resets and hides it.
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
        }
        // `current_` holds the follow number being shown. A different thread, or any thread after
        // `Hide` set it to 0, gets a new label and starts again from 0.
        if (follow.focusPageNo != current_) {
            current_ = follow.focusPageNo;
            dialog_->setLabelText(
                QCoreApplication::translate("ExportMenuCommands", "正在导出《%1》…")
                    .arg(follow.webpageName));
            dialog_->setRange(0, total);
            dialog_->setValue(0);
        }
        // The maximum is set on every report because `total` may change while one thread is being
        // written.
        dialog_->setMaximum(total);
        // A modal progress dialog keeps the windows painted while the file is written.
        dialog_->setValue(done);
    }

    // Before a notice: the dialog goes away until the next thread starts.
    void Hide() {
        current_ = 0;
        if (dialog_) {
            dialog_->reset();
            dialog_->hide();
        }
    }

    // `data()` is null when the parent already destroyed the dialog, and deleting null does
    // nothing.
    ~ExportProgressWindow() { delete dialog_.data(); }

private:
    QWidget* parent_;
    QPointer<QProgressDialog> dialog_;
    int current_ = 0;
};

// The lambdas hold `ui` and `progress` by reference; the returned seams must not outlive the
// caller's frame.
ExportSeams CommandSeams(QWidget* parent, const ExportUiSeams& ui, ExportProgressWindow& progress) {
    ExportSeams seams;
    seams.chooseFolder = [parent, &ui] {
        return ui.chooseFolder ? ui.chooseFolder(parent) : ChooseExportFolder(parent);
    };
    seams.chooseRange = [parent, &ui](const FollowRecord& follow) {
        return ui.chooseRange
                   ? ui.chooseRange(parent, follow)
                   : RunExportRangeDialog(parent, follow, ui.showMessage, ui.peopleDialog);
    };
    seams.notify = [parent, &ui, &progress](const QString& text) {
        progress.Hide();
        ui.showMessage(MessageNotice, parent, text, {});
    };
    seams.progress = [&progress](const FollowRecord& follow, int done, int total) {
        progress.Update(follow, done, total);
    };
    return seams;
}

} // namespace

QString ChooseExportFolder(QWidget* parent) {
    return QFileDialog::getExistingDirectory(
        parent, QCoreApplication::translate("ExportMenuCommands", "请选择导出目录"));
}

std::optional<ExportRange> RunExportRangeDialog(QWidget* parent, const FollowRecord& follow,
                                                const MessageFunction& showMessage,
                                                const PeopleDialogFunction& peopleDialog) {
    CSelExportPageRangeDlg dialog(follow, showMessage, peopleDialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog's `StarterOnly()` is 1 unless "导出只看某些人" was chosen, so any other value means the
    // chosen people.
    return ExportRange{dialog.FirstPage(), dialog.LastPage(), dialog.StarterOnly() == 1};
}

void OnExportText(QWidget* parent, ExportKind kind, const QList<FollowRecord>& selected,
                  const ExportUiSeams& seams) {
    ExportProgressWindow progress(parent);
    ExportThreadText(kind, selected, CommandSeams(parent, seams, progress));
}

void OnExportEpub(QWidget* parent, const QList<FollowRecord>& selected,
                  const ExportUiSeams& seams) {
    ExportProgressWindow progress(parent);
    ExportThreadEpub(selected, CommandSeams(parent, seams, progress));
}

void OnExportPictures(QWidget* parent, const QList<FollowRecord>& selected,
                      const ExportUiSeams& seams) {
    ExportProgressWindow progress(parent);
    ExportThreadPictures(selected, CommandSeams(parent, seams, progress));
}
