#include "reader/CQuillmereApp.h"

#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "common/Settings.h"
#include "common/SingleInstance.h"
#include "common/TerminationSignals.h"
#include "common/Utilities.h"
#include "reader/CMainDlg.h"
#include "reader/ReaderRuntime.h"
#include "reader/ServerLauncher.h"
#include "reader/SoftUpdate.h"
#include "reader/StartupClock.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/notices/DesktopNotifier.h"
#include "reader/notices/ReaderTray.h"
#include "reader/notices/UpdateNotices.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "reader/view/WebEngineStartup.h"
#include "skin/SkinSettings.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"

#include "translations/UiTranslator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace {

// Notes the main window's first painted frame; with `quitWhenShown` it prints the time since
// the launch ("shown <ms> ms, <n> follows", which the start-up benchmark reads) and closes the
// window once that frame is done.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(const StartupClock& clock, bool quitWhenShown)
        : clock_(clock), quitWhenShown_(quitWhenShown) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_)
            return false;
        done_ = true;
        const qint64 shownMs = clock_.SinceLaunch();
        clock_.Mark("first-frame");
        if (quitWhenShown_) {
            auto* window = static_cast<CMainDlg*>(watched);
            // After this paint has reached the screen.
            QTimer::singleShot(0, window, [window, shownMs] {
                std::printf("shown %lld ms, %d follows\n", static_cast<long long>(shownMs),
                            window->FollowList() ? window->FollowList()->FollowCount() : 0);
                std::fflush(stdout);
                window->Quit();
            });
        }
        return false;
    }

private:
    const StartupClock& clock_;
    const bool quitWhenShown_;
    bool done_ = false;
};

} // namespace

void CQuillmereApp::PurgeTemporaryFollows() {
    PurgeDeletedFollows();
}

void CQuillmereApp::ClearPictureDirectory() {
    const QDir folder(PictureDirectory());
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(entry.absoluteFilePath());
        if (!entry.isWritable())
            file.setPermissions(file.permissions() | QFile::WriteOwner | QFile::ReadOwner);
        file.remove();
    }
}

void CQuillmereApp::StartServer() {
    ServerLauncher::Start();
}

void CQuillmereApp::PrepareHome() {
    EnsureDeliveredFiles();
    EnsureCatalogueFile();
    EnsureUpdaterFiles();
    PurgeTemporaryFollows();
    ClearPictureDirectory();
}

int CQuillmereApp::RunMainWindow(QApplication& app, ReaderRuntime& runtime,
                                 const StartupClock& clock, bool quitWhenShown) {
    CMainDlg window(&runtime.Link(), &runtime.Follows(), &runtime.Windows(), runtime.State());
    ReaderTray tray(&window, QSystemTrayIcon::isSystemTrayAvailable());
    window.SetTray(&tray);
    clock.Mark("window-built");
    window.Initialise();
    clock.Mark("window-initialised");
    FirstFrameWatch firstFrame(clock, quitWhenShown);
    window.installEventFilter(&firstFrame);
    window.show();
    DesktopNotifier notifier(QDBusConnection::sessionBus());
    UpdateNotices notices(runtime.Link(), runtime.Watch(), notifier, &tray,
                          [&window](int followNo, int page) {
                              window.FollowList()->OpenReadingWindowAtPage(followNo, page);
                          });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Requested, &window, &CMainDlg::Quit);
    return app.exec();
}

QString CQuillmereApp::HomeWriteProblem() {
    for (const QString& folder : {ProgramDirectory(), LockDirectory()}) {
        QTemporaryFile probe(folder + QStringLiteral(".write-check-XXXXXX"));
        if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
            return QCoreApplication::translate("CQuillmereApp", "%1：%2")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), probe.errorString());
    }
    return {};
}

int CQuillmereApp::RefuseHome(const QString& problem) {
    ShowMessage(MessageNotice, nullptr,
                QCoreApplication::translate(
                    "CQuillmereApp",
                    "无法写入数据目录 %1\n\n阅读器在这里保存关注的帖子、设置和锁文件。"
                    "请检查这个目录的权限、它是否只读挂载、磁盘是否已满，然后重新启动。")
                    .arg(problem),
                QCoreApplication::translate("CQuillmereApp", "无法启动"));
    return 1;
}

int CQuillmereApp::Run(int argc, char** argv, const StartupClock& clock) {
    // On a home it cannot write the reader would fail each step after this without a word
    // (even the single-instance lock): the user hears why instead, and the exit says it failed.
    if (const QString problem = HomeWriteProblem(); !problem.isEmpty()) {
        QApplication app(argc, argv);
        const UiTranslator translator(ProgramUiLanguage(SettingsFilePath()));
        InitSkin(QString());
        ReaderLook::Apply(app);
        return RefuseHome(problem);
    }
    SingleInstance instance(QStringLiteral("QuillmereClientExe"));
    if (!instance.IsFirst())
        return 0;
    clock.Mark("single-instance");

    WebEngineStartup engine(argc, argv);
    QApplication app(engine.Argc(), engine.Argv());
    engine.ChooseSceneBackend();
    clock.Mark("application");
    const UiLanguage language = ProgramUiLanguage(SettingsFilePath());
    // The helpers the reader starts (the updater, the crash notice) speak as it does.
    qputenv("QUILLMERE_LANGUAGE", UiLanguageCode(language).toLatin1());
    const UiTranslator translator(language);
    const bool quitWhenShown = app.arguments().contains(QStringLiteral("--quit-when-shown"));
    PrepareHome();
    clock.Mark("home");

    ReaderRuntime runtime;
    // What is stored before the server starts is not news.
    runtime.Watch().SetEnabled(
        ReadSettingInt(QStringLiteral("Base"), QStringLiteral("UpdateNotice"), 1) != 0);
    runtime.Watch().Start();
    // The reader listens before the server starts, so the server's first record finds it.
    runtime.Link().Start(&CQuillmereApp::StartServer);
    clock.Mark("link");
    if (!quitWhenShown)
        StartServer();
    clock.Mark("server-started");
    InitSkin(QString());
    ReaderLook::Apply(app);
    runtime.State().ReadSettings();
    clock.Mark("look-and-settings");

    const int result = RunMainWindow(app, runtime, clock, quitWhenShown);
    runtime.State().helpTips.WriteZeros();
    if (!quitWhenShown) {
        runtime.Link().AppExit();
        // A short wait for the exit record; a server that misses it ends when it misses us.
        runtime.Link().Drain(1000);
    }
    return result;
}
