#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// How the reader's web engine starts, decided before its first web view.
//
// Every post view shows the reading document from the home, so they are all one site; the
// engine is told to give one site one renderer process, so ten reading windows cost one
// renderer rather than ten. Where there is no hardware OpenGL, Qt Quick, which composes the
// engine's frames, draws in software: emulated OpenGL costs a large heap per view and shows
// the same pixels. When that is known before the application object (the settings, a platform
// that never draws on a screen, a machine without a graphics device), the program gets no
// OpenGL at all: merely asking the window system about it loads the software rasteriser and
// its compiler (some 40 MB and a good part of the start).
class WebEngineStartup {
public:
    // The settings that override the probe: [Display] SoftwareScene=1 always draws in
    // software, 0 never; anything else leaves it to the probe.
    static constexpr const char* kSection = "Display";
    static constexpr const char* kSoftwareSceneKey = "SoftwareScene";
    // What the engine is given after the program's own arguments, or in its flags variable
    // when the environment has one (the engine then reads no arguments).
    static constexpr const char* kEngineArguments = "--webEngineArgs";
    static constexpr const char* kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
    static constexpr const char* kProcessPerSite = "--process-per-site";
    // The X11 platform's choice of OpenGL integration; "none" gives it none.
    static constexpr const char* kXcbGlVariable = "QT_XCB_GL_INTEGRATION";

    // Before the application object: the program's arguments with the engine's, and what can
    // be decided of the scene's backend without a window system. The arguments are for the
    // application object, which keeps them, so this outlives it.
    WebEngineStartup(int argc, char** argv);
    ~WebEngineStartup();
    WebEngineStartup(const WebEngineStartup&) = delete;
    WebEngineStartup& operator=(const WebEngineStartup&) = delete;

    int& Argc() { return argc_; }
    char** Argv() { return pointers_.data(); }

    // After the application object, before its first window and web view: chooses Qt Quick's
    // backend from what was decided before it, or else from the probe. True when it draws in
    // software.
    bool ChooseSceneBackend();

    // What is known without a window system: the setting's word, else a platform that never
    // draws on a screen, else a machine with no graphics device, means software; a setting of
    // "0" means OpenGL. Empty: only the probe can tell.
    static std::optional<bool>
    SoftwareSceneWithoutProbe(const QString& setting, const QString& platform, bool graphicsDevice);
    // The platform the application object will take: its -platform argument, else the
    // environment's; empty for the default.
    static QString PlatformOf(int argc, char** argv);
    // Whether the machine has a device node a graphics card is driven through.
    static bool HasGraphicsDevice();
    // The probe: whether this platform lacks an OpenGL context that a graphics card renders
    // (none at all, or one that a software rasteriser provides).
    static bool LacksHardwareOpenGl();
    // Whether an OpenGL renderer's name is one of the software rasterisers.
    static bool IsSoftwareRenderer(const QString& renderer);

private:
    static QString SettingWord();

    std::vector<QByteArray> arguments_;
    std::vector<char*> pointers_;
    int argc_ = 0;
    std::optional<bool> decided_;
    // The X11 OpenGL integration variable was set here and is taken back once the application
    // object has read it, so the programs this one starts see the user's environment.
    bool setXcbGl_ = false;
    bool filtering_ = false;
};
