/*
 * Shows one update download in a dialog: it owns the UpdateJob job_, whose Attempt, Progress and
 * Finished signals drive the status label and progress bar, and it hands its end messages to the
 * caller's notify_ callback. Cancelling only asks the job to stop, and the dialog closes in
 * OnFinished.
 */
#include "tools/updater/CUpdateSoftDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QString UpdateSavedText(const QString& path) {
    return QCoreApplication::translate(
               "CUpdateSoftDlg",
               "新版本已下载到：\n%1\n\n它不会被自动运行。请退出阅读器后，用它替换原来的程序。")
        .arg(path);
}

QString UpdateFailedText() {
    return QCoreApplication::translate(
        "CUpdateSoftDlg",
        "下载失败：所有下载地址都没有给出完整的文件。\n请稍后再试，或到网站手动下载。");
}

CUpdateSoftDlg::CUpdateSoftDlg(UpdateDescription description, DownloadLimits limits,
                               std::function<void(QWidget*, const QString&, const QString&)> notify,
                               QWidget* parent)
    : QDialog(parent), job_(std::move(description), limits), notify_(std::move(notify)) {
    setWindowTitle(job_.Description().softName +
                   QCoreApplication::translate("CUpdateSoftDlg", " 升级"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(QCoreApplication::translate("CUpdateSoftDlg", "正在准备下载…"), this);
    status_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator until a total size is known.
    bar_->setRange(0, 0);
    auto* cancel = new QPushButton(QCoreApplication::translate("CUpdateSoftDlg", "取消"), this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &CUpdateSoftDlg::reject);
    connect(&job_, &UpdateJob::Attempt, this, [this](int index, const QString& address) {
        status_->setText(QCoreApplication::translate("CUpdateSoftDlg", "正在从第%1个地址下载：\n%2")
                             .arg(index + 1)
                             .arg(address));
        // Each new address starts with an unknown size again, so the bar goes back to busy.
        bar_->setRange(0, 0);
    });
    connect(&job_, &UpdateJob::Progress, this, [this](qint64 received, qint64 total) {
        if (total <= 0)
            return;
        // The bar counts kilobytes so that large files stay within its integer range.
        bar_->setRange(0, static_cast<int>(total / 1024));
        // For example 26,214,400 of 52,428,800 bytes shows as 25,600 of 51,200; a total of 0 or
        // less leaves the bar busy.
        bar_->setValue(static_cast<int>(received / 1024));
    });
    connect(&job_, &UpdateJob::Finished, this, &CUpdateSoftDlg::OnFinished);
}

// QDialog::reject is not called here, so the dialog stays open until the job reports Finished.
void CUpdateSoftDlg::reject() {
    // The window closes once the download thread has stopped.
    cancelling_ = true;
    status_->setText(QCoreApplication::translate("CUpdateSoftDlg", "正在取消…"));
    job_.Cancel();
}

void CUpdateSoftDlg::OnFinished(const QString& savedPath, bool cancelled) {
    saved_ = savedPath;
    const QString title = windowTitle();
    // A saved path means success; with no path, a failure message goes out only when neither the
    // job nor the user cancelled, so a cancel ends silently.
    if (!savedPath.isEmpty())
        notify_(this, title, UpdateSavedText(savedPath));
    else if (!cancelled && !cancelling_)
        notify_(this, title, UpdateFailedText());
    done(savedPath.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}
