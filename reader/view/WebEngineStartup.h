#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// How the reader's web engine starts, decided before its first web view.
//
// Every post view shows the reading document from the home, so they are all one site; the
// engine is told to give one site one renderer process, so ten reading windows cost one
// renderer rather than ten. Where there is no hardware OpenGL, Qt Quick, which composes the
// engine's frames, draws in software: emulated OpenGL costs a large heap per view and shows
// the same pixels.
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

    // The program's arguments with the engine's; for the application object, which keeps
    // them, so this outlives it.
    WebEngineStartup(int argc, char** argv);
    WebEngineStartup(const WebEngineStartup&) = delete;
    WebEngineStartup& operator=(const WebEngineStartup&) = delete;

    int& Argc() { return argc_; }
    char** Argv() { return pointers_.data(); }

    // After the application object, before its first window and web view: chooses Qt Quick's
    // backend from the settings or the probe. True when it draws in software.
    static bool ChooseSceneBackend();
    // The probe: whether this platform lacks an OpenGL context that a graphics card renders
    // (none at all, or one that a software rasteriser provides).
    static bool LacksHardwareOpenGl();
    // Whether an OpenGL renderer's name is one of the software rasterisers.
    static bool IsSoftwareRenderer(const QString& renderer);

private:
    std::vector<QByteArray> arguments_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};
