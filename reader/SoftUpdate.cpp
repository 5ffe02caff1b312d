/*
 * Offers the software update the server announces and prepares the files the updater reads.
 * OnSoftVersion decides from `updateAll`, the message and the addresses whether to ask the user,
 * prepare and start the updater, or only open url3. Every effect on the user or desktop goes
 * through SoftUpdateSeams, which DesktopSoftUpdateSeams fills with the real handlers.
 * PrepareUpdate copies the ini and the updater program from the program directory into Update/ and
 * writes the description into that copy. EnsureUpdaterFiles, run at start, puts those home copies
 * and the Update folder in place so that PrepareUpdate has something to copy.
 */
#include "reader/SoftUpdate.h"

#include "common/IniFile.h"
#include "common/Log.h"
#include "common/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

const QString kIniName = QStringLiteral("UpdateSoft.ini");
const QString kUpdaterName = QStringLiteral("UpdateSoft");
const QString kUpdateFolder = QStringLiteral("Update/");

// Replaces `target` by a copy of `source`; false when the source is missing or the copy fails.
bool CopyReplacing(const QString& source, const QString& target) {
    // The existing target is removed first because QFile::copy refuses to overwrite a file. If the
    // removal fails, the old target stays and the result is false.
    if (!QFile::exists(source))
        return false;
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

SoftUpdateSeams DesktopSoftUpdateSeams(QWidget* parent, MessageFunction showMessage) {
    SoftUpdateSeams seams;
    seams.parent = parent;
    seams.showMessage = std::move(showMessage);
    seams.openUrl = [](const QString& address) {
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
    };
    seams.startProgram = [](const QString& program, const QStringList& arguments) {
        // A failed start is only logged, so the caller and the user are not told the updater did
        // not run.
        if (!QProcess::startDetached(program, arguments))
            Log(QStringLiteral("updater not started: ") + program, LogError);
    };
    return seams;
}

void OnSoftVersion(const SoftVersionInfo& info, int updateAll, const SoftUpdateSeams& seams) {
    // With `updateAll` 0, only announcements whose kind equals this one string go on; any nonzero
    // `updateAll` lets every kind through.
    if (updateAll == 0 && info.updateKind != QStringLiteral("必须"))
        return;
    // Without a message nothing is shown or opened, even when addresses are present.
    if (info.message.isEmpty())
        return;
    // With url1 set the user is asked. Yes prepares and starts the updater; any other answer only
    // opens url3, and only when url3 is set.
    if (!info.url1.isEmpty()) {
        const int answer = seams.showMessage(
            MessageQuestion, seams.parent,
            info.message + QCoreApplication::translate("SoftUpdate", "是否立即升级？"), {});
        if (answer == ResultYes) {
            const QString updater = PrepareUpdate(info);
            // An empty path means either the Update folder is missing or one of the two copies
            // failed.
            if (updater.isEmpty()) {
                seams.showMessage(MessageNotice, seams.parent,
                                  QCoreApplication::translate("SoftUpdate", "准备升级文件失败！"),
                                  {});
                return;
            }
            seams.startProgram(updater, {QStringLiteral("/auto")});
        } else if (!info.url3.isEmpty()) {
            seams.openUrl(info.url3);
        }
        return;
    }
    // Without url1 the message is a notice followed by url3. Without url3 the user sees nothing at
    // all.
    if (!info.url3.isEmpty()) {
        seams.showMessage(MessageNotice, seams.parent, info.message, {});
        seams.openUrl(info.url3);
    }
}

QString PrepareUpdate(const SoftVersionInfo& info) {
    const QString home = ProgramDirectory();
    const QString folder = home + kUpdateFolder;
    const QString ini = folder + kIniName;
    // The Update folder is not created here; EnsureUpdaterFiles makes it at start. The ini is
    // copied fresh each time, so the keys are written over the home template rather than over an
    // earlier run's values.
    if (!QFileInfo(folder).isDir() || !CopyReplacing(home + kIniName, ini))
        return {};
    // Failed writes are not noticed: the updater then reads what the copy holds.
    const IniFile description(ini);
    const QString base = QStringLiteral("Base");
    QString savePath = folder + QStringLiteral("Quillmere");
    // Spaces in the save path become '*': "/a b/Update/x" is written as "/a*b/Update/x".
    savePath.replace(QLatin1Char(' '), QLatin1Char('*'));
    description.WriteText(base, QStringLiteral("UpdateSoftName"), QStringLiteral("Quillmere"));
    description.WriteText(base, QStringLiteral("CloseWnd1"), QStringLiteral("Quillmere"));
    description.WriteText(base, QStringLiteral("CloseWnd2"),
                          QStringLiteral("QuillmereServerMainDlg"));
    description.WriteText(base, QStringLiteral("SoftUrl1"), info.url1);
    description.WriteText(base, QStringLiteral("SoftUrl2"), info.url2);
    description.WriteText(base, QStringLiteral("SoftUrl3"), info.url3);
    description.WriteText(base, QStringLiteral("SavePath"), savePath);
    description.WriteText(base, QStringLiteral("FileName"), QStringLiteral("Quillmere"));
    const QString updater = folder + kUpdaterName;
    // The updater program is copied last. If this copy fails, the written ini stays in Update/ but
    // the result is still empty.
    if (!CopyReplacing(home + kUpdaterName, updater))
        return {};
    return updater;
}

void EnsureUpdaterFiles() {
    // Registers the embedded resources so that the ":/" path below can be read.
    Q_INIT_RESOURCE(reader_files);
    const QString home = ProgramDirectory();
    // The result is ignored. mkpath also succeeds when the folder already exists.
    QDir().mkpath(home + kUpdateFolder);
    const QString ini = home + kIniName;
    // The ini is only copied when missing. The permissions then make the copy writable by its
    // owner, even when its source was a read-only resource.
    if (!QFile::exists(ini) &&
        QFile::copy(
            DeliveredFilePath(kIniName, QStringLiteral(":/quillmere/reader/UpdateSoft.ini")), ini))
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
    const QString updater = home + kUpdaterName;
    const QString built = HelperProgramPath(kUpdaterName);
    // A missing built program is passed over without a log entry; only a failed copy is warned
    // about.
    if (!QFile::exists(updater) && QFile::exists(built) && !QFile::copy(built, updater))
        Log(QStringLiteral("UpdateSoft not copied into the home"), LogWarn);
}
