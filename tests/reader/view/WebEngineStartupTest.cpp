/*
 * Checks how the startup helper prepares the web engine before the application exists. It covers
 * the --process-per-site switch added to the arguments or to the flags variable, and how software
 * renderers are recognised by name. It also covers how the Qt Quick scene backend is chosen from
 * the setting, the platform and the probe, and how the platform is read from the arguments or the
 * environment. Tests that change the environment save and restore the variables they touch.
 */
#include "reader/view/WebEngineStartup.h"
#include "common/Settings.h"
#include "tests/support/TempHome.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Points a C-style argv at the by-value copies in given, runs the startup over it and collects the
// argument list it hands on. The vector passed in has no terminating null, yet the result must end
// with one.
std::vector<QByteArray> ArgumentsOf(std::vector<QByteArray> given) {
    std::vector<char*> argv;
    for (QByteArray& argument : given)
        argv.push_back(argument.data());
    WebEngineStartup startup(static_cast<int>(argv.size()), argv.data());
    std::vector<QByteArray> out;
    for (int i = 0; i < startup.Argc(); ++i)
        out.emplace_back(startup.Argv()[i]);
    EXPECT_EQ(startup.Argv()[startup.Argc()], nullptr);
    return out;
}

// The switch must appear after the --webEngineArgs marker exactly once; the marker itself is
// appended when absent.
TEST(WebEngineStartupTest, TheEngineGetsOneRendererPerSiteAfterItsMarker) {
    const struct {
        std::vector<QByteArray> given, expected;
    } cases[] = {
        {{"Quillmere"}, {"Quillmere", "--webEngineArgs", "--process-per-site"}},
        {{"Quillmere", "--quit-when-shown"},
         {"Quillmere", "--quit-when-shown", "--webEngineArgs", "--process-per-site"}},
        // The user's own engine arguments stay; ours joins them once.
        {{"Quillmere", "--webEngineArgs", "--disable-gpu"},
         {"Quillmere", "--webEngineArgs", "--disable-gpu", "--process-per-site"}},
        {{"Quillmere", "--webEngineArgs", "--process-per-site"},
         {"Quillmere", "--webEngineArgs", "--process-per-site"}},
        // Before the marker it is the program's, not the engine's.
        {{"Quillmere", "--process-per-site"},
         {"Quillmere", "--process-per-site", "--webEngineArgs", "--process-per-site"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentsOf(c.given), c.expected) << c.given.size();
}

// A non-empty flags variable gains the switch unless it already holds it. An empty one stays
// empty, because the argument list then carries the switch.
TEST(WebEngineStartupTest, FlagsInTheEnvironmentGetOursToo) {
    const QByteArray variable = WebEngineStartup::kFlagsVariable;
    const bool had = qEnvironmentVariableIsSet(variable.constData());
    const QByteArray before = qgetenv(variable.constData());
    const struct {
        QByteArray given, expected;
    } cases[] = {
        {"--lang=en", "--lang=en --process-per-site"},
        {"--process-per-site --lang=en", "--process-per-site --lang=en"},
        {"", ""}, // no flags: the arguments carry ours
    };
    for (const auto& c : cases) {
        qputenv(variable.constData(), c.given);
        // Only the effect on the environment is checked here; the returned arguments are dropped.
        ArgumentsOf({"Quillmere"});
        EXPECT_EQ(qgetenv(variable.constData()), c.expected) << c.given.constData();
    }
    if (had)
        qputenv(variable.constData(), before);
    else
        qunsetenv(variable.constData());
}

// The AMD name contains LLVM yet counts as hardware, so a bare mention of LLVM does not make a
// renderer software.
TEST(WebEngineStartupTest, SoftwareRasterisersAreKnownByName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebEngineStartup::IsSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software)
            << c.renderer;
}

// Cases run in order against one temporary home, and each written setting replaces the last. " 0 "
// counts as 0, and "auto" defers to the probe, which offscreen reports as lacking hardware.
TEST(WebEngineStartupTest, TheSettingsFileOverridesTheProbe) {
    TempHome home;
    const QString section = QString::fromLatin1(WebEngineStartup::kSection);
    const QString key = QString::fromLatin1(WebEngineStartup::kSoftwareSceneKey);
    // These tests run offscreen, where there is no card to draw with.
    ASSERT_TRUE(WebEngineStartup::LacksHardwareOpenGl());
    const struct {
        const char* setting; // null: none written
        bool software;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"auto", true}, {" 0 ", false}};
    for (const auto& c : cases) {
        if (c.setting) {
            ASSERT_TRUE(WriteSettingText(section, key, QString::fromLatin1(c.setting)));
        }
        QByteArray program("Quillmere");
        char* argv[] = {program.data(), nullptr};
        WebEngineStartup startup(1, argv);
        EXPECT_EQ(startup.ChooseSceneBackend(), c.software) << (c.setting ? c.setting : "none");
        // ChooseSceneBackend also sets the global Qt Quick backend, which must agree with what it
        // returned.
        EXPECT_EQ(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), c.software)
            << (c.setting ? c.setting : "none");
    }
}

// A setting of 1 or 0 decides outright. Otherwise no device means software, and so do the
// offscreen, minimal and vnc platforms, even with options after a colon. With a device, xcb,
// wayland or no platform leave the answer to the probe, shown as an empty optional.
TEST(WebEngineStartupTest, SoftwareIsChosenWithoutAProbeWhereNoCardCanDraw) {
    const std::optional<bool> probe; // only the probe can tell
    const struct {
        const char *setting, *platform;
        bool device;
        std::optional<bool> software;
    } cases[] = {
        {"", "", true, probe},        {"", "xcb", true, probe},
        {"", "wayland", true, probe}, {"", "", false, true}, // no card at all
        {"", "xcb", false, true},     {"", "offscreen", true, true},
        {"", "minimal", true, true},  {"", "vnc:size=800x600", true, true},
        {"1", "xcb", true, true}, // the setting has the last word
        {"0", "xcb", false, false},   {"0", "offscreen", true, false},
        {"auto", "xcb", true, probe},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebEngineStartup::SoftwareSceneWithoutProbe(
                      QString::fromLatin1(c.setting), QString::fromLatin1(c.platform), c.device),
                  c.software)
            << c.setting << " " << c.platform << " " << c.device;
}

// A -platform or --platform argument followed by a word overrides QT_QPA_PLATFORM. A trailing one
// without a word falls back to the variable.
TEST(WebEngineStartupTest, ThePlatformIsTheArgumentsBeforeTheEnvironments) {
    const bool had = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const struct {
        std::vector<QByteArray> given;
        const char* platform;
    } cases[] = {
        {{"Quillmere"}, "offscreen"},
        {{"Quillmere", "-platform", "xcb"}, "xcb"},
        {{"Quillmere", "--platform", "wayland"}, "wayland"},
        {{"Quillmere", "-platform"}, "offscreen"}, // no word after it
    };
    // Each case is copied so its byte arrays are non-const, and data() then yields the writable
    // char* that argv needs.
    for (auto c : cases) {
        std::vector<char*> argv;
        for (QByteArray& argument : c.given)
            argv.push_back(argument.data());
        EXPECT_EQ(WebEngineStartup::PlatformOf(static_cast<int>(argv.size()), argv.data()),
                  QString::fromLatin1(c.platform))
            << c.given.size();
    }
    if (had)
        qputenv("QT_QPA_PLATFORM", before);
    else
        qunsetenv("QT_QPA_PLATFORM");
}

} // namespace
