#include "reader/view/WebEngineStartup.h"

#include "common/Log.h"
#include "common/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <atomic>

namespace {

// What the X11 platform says when it is asked for OpenGL it was told not to have: the engine
// asks once as the application object starts, and the answer is the one wanted.
constexpr char kNoOpenGlWarning[] = "QXcbIntegration: Cannot create platform OpenGL context";

std::atomic<QtMessageHandler> passOn{nullptr};

void DropNoOpenGlWarning(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String(kNoOpenGlWarning)))
        return;
    if (const QtMessageHandler next = passOn.load())
        next(type, context, message);
}

} // namespace

WebEngineStartup::WebEngineStartup(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        arguments_.emplace_back(argv[i]);
    // The engine takes the arguments after its marker as its own.
    const auto marker =
        std::find(arguments_.begin(), arguments_.end(), QByteArray(kEngineArguments));
    const bool given =
        marker != arguments_.end() &&
        std::find(marker, arguments_.end(), QByteArray(kProcessPerSite)) != arguments_.end();
    if (marker == arguments_.end())
        arguments_.emplace_back(kEngineArguments);
    if (!given)
        arguments_.emplace_back(kProcessPerSite);
    // Flags in the environment replace the arguments in the engine's eyes; ours joins them.
    const QByteArray flags = qgetenv(kFlagsVariable);
    if (!flags.isEmpty() && !flags.split(' ').contains(QByteArray(kProcessPerSite)))
        qputenv(kFlagsVariable, flags + ' ' + kProcessPerSite);
    for (QByteArray& argument : arguments_)
        pointers_.push_back(argument.data());
    argc_ = static_cast<int>(arguments_.size());
    pointers_.push_back(nullptr); // argv ends with a null pointer

    decided_ =
        SoftwareSceneWithoutProbe(SettingWord(), PlatformOf(argc, argv), HasGraphicsDevice());
    if (QCoreApplication::instance())
        return; // too late to choose what the application object gets
    const bool software = decided_.value_or(false);
    // The engine shares its OpenGL contexts with Qt's; in software there are none to share.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, !software);
    if (!software)
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet(kXcbGlVariable)) {
        qputenv(kXcbGlVariable, "none");
        setXcbGl_ = true;
    }
    passOn.store(qInstallMessageHandler(DropNoOpenGlWarning));
    filtering_ = true;
}

WebEngineStartup::~WebEngineStartup() {
    if (setXcbGl_)
        qunsetenv(kXcbGlVariable);
    if (filtering_)
        qInstallMessageHandler(passOn.load());
}

QString WebEngineStartup::SettingWord() {
    return ReadSettingText(QString::fromLatin1(kSection), QString::fromLatin1(kSoftwareSceneKey))
        .trimmed();
}

std::optional<bool> WebEngineStartup::SoftwareSceneWithoutProbe(const QString& setting,
                                                                const QString& platform,
                                                                bool graphicsDevice) {
    if (setting == QLatin1String("1"))
        return true;
    if (setting == QLatin1String("0"))
        return false;
    // Platforms that never draw on a screen have no card to use.
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal") ||
        name == QLatin1String("vnc"))
        return true;
    if (!graphicsDevice)
        return true;
    return std::nullopt;
}

QString WebEngineStartup::PlatformOf(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool WebEngineStartup::HasGraphicsDevice() {
    // Mesa's drivers reach a card through the direct rendering nodes, the vendor driver
    // without them through its control node.
    return !QDir(QStringLiteral("/dev/dri")).isEmpty(QDir::System | QDir::NoDotAndDotDot) ||
           QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

bool WebEngineStartup::IsSoftwareRenderer(const QString& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

bool WebEngineStartup::LacksHardwareOpenGl() {
    if (SoftwareSceneWithoutProbe(QString(), QGuiApplication::platformName(), true))
        return true;
    QOpenGLContext context;
    if (!context.create())
        return true;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return true;
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    const QString renderer =
        name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer.isEmpty() || IsSoftwareRenderer(renderer);
}

bool WebEngineStartup::ChooseSceneBackend() {
    const bool software = decided_ ? *decided_ : LacksHardwareOpenGl();
    // The platform has read its OpenGL choice; what this program starts gets the user's.
    if (setXcbGl_) {
        qunsetenv(kXcbGlVariable);
        setXcbGl_ = false;
    }
    // Set either way, so the answer given is the one in force.
    if (software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        QQuickWindow::setSceneGraphBackend(QStringLiteral("rhi"));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    Log(software ? QStringLiteral("web views composed in software")
                 : QStringLiteral("web views composed with OpenGL"),
        LogNormal);
    return software;
}
