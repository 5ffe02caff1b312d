#include "reader/view/WebEngineStartup.h"

#include "common/Log.h"
#include "common/Settings.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>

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
}

bool WebEngineStartup::IsSoftwareRenderer(const QString& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

bool WebEngineStartup::LacksHardwareOpenGl() {
    // Platforms that never draw on a screen have no card to use.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("vnc"))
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
    const QString setting =
        ReadSettingText(QString::fromLatin1(kSection), QString::fromLatin1(kSoftwareSceneKey))
            .trimmed();
    const bool software = setting == QLatin1String("1")   ? true
                          : setting == QLatin1String("0") ? false
                                                          : LacksHardwareOpenGl();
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
