#include "server/engine/CQuillmereServerApp.h"

#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "common/Settings.h"
#include "common/SingleInstance.h"
#include "common/TerminationSignals.h"
#include "server/engine/CQuillmereServerDlg.h"
#include "store/CatalogueFile.h"

#include <QApplication>

int CQuillmereServerApp::Run(int argc, char** argv) {
    // A second copy ends here without touching anything.
    SingleInstance instance(QStringLiteral("QuillmereServerExe"));
    if (!instance.IsFirst())
        return 0;

    // No window is ever shown: the offscreen platform keeps the server independent of the
    // desktop's display, which may go away under it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    EnsureDeliveredFiles();
    EnsureCatalogueFile();
    // The runtime locale stays as it is: every text this program writes is UTF-8.

    ServerRuntimeOptions options;
    options.picturesOn =
        ReadSettingInt(QStringLiteral("ModuleValid"), QStringLiteral("GetImg"), 1) != 0;
    // Other engines' sites: the pause between two requests to one host, and the longest wait
    // a busy one may ask for.
    const QString pacing = QStringLiteral("OtherForums");
    options.pacing.pauseMs =
        ReadSettingInt(pacing, QStringLiteral("HostPauseMs"), options.pacing.pauseMs);
    options.pacing.busyWaitCapSeconds = ReadSettingInt(pacing, QStringLiteral("BusyWaitCapSeconds"),
                                                       options.pacing.busyWaitCapSeconds);
    // Tests shorten the guard's five minutes; nothing else reads this.
    const int guardMs = qEnvironmentVariableIntValue("QUILLMERE_GUARD_INTERVAL_MS");
    if (guardMs > 0)
        options.guardIntervalMs = guardMs;
    // Tests shorten the minute after which an unused browser helper ends.
    const int browserIdleMs = qEnvironmentVariableIntValue("QUILLMERE_BROWSER_IDLE_MS");
    if (browserIdleMs > 0)
        options.navigation.browserIdleMs = browserIdleMs;
    runtime_.Start(options);

    CQuillmereServerDlg window(runtime_.Dispatcher(), runtime_.Channel(), runtime_.Reader());
    runtime_.Requests().SetExitAction([&window] {
        QMetaObject::invokeMethod(
            &window, [&window] { window.reject(); }, Qt::QueuedConnection);
    });
    const bool listening = window.Initialise();
    if (listening) {
        QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::Requested, &window,
                         [&window] { window.RequestCloseOnce(); });
        app.exec();
    }

    runtime_.Requests().SetExitAction({});
    // Ends the browser helper too: the navigating loader closes its input and waits for it
    // to write its profile.
    runtime_.Stop(15000);
    return listening ? 0 : 1;
}
