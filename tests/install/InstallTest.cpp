// An install into a temporary prefix, then the installed reader with a new home: it must start
// the installed server and fill the home from the installed delivered files.
#include "common/CommandChannel.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened. A missing installed file then shows up as
// a failed comparison or prefix check, not as an error of its own.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end; a failure says what it printed.
::testing::AssertionResult RunToEnd(const QString& program, const QStringList& arguments,
                                    int timeoutMs, const QString& workingDirectory = {}) {
    QProcess process;
    // Merging the two channels lets the failure message below carry everything the program
    // printed, in the order it printed it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // On timeout the process is killed and given five more seconds to be reaped, so no child
    // outlives the test. That failure says only that the program did not end, because its output
    // is never read on this path.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return ::testing::AssertionFailure() << program.toStdString() << " did not end";
    }
    const QByteArray output = process.readAll();
    // A crash counts as a failure even when the exit code is zero, and a nonzero code counts as a
    // failure even after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure()
               << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
               << " failed (" << process.exitCode() << "):\n"
               << output.toStdString();
    return ::testing::AssertionSuccess();
}

// Searches PATH. An empty result means the tool is absent, and the tests turn that into a failed
// assertion naming what to add.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromUtf8(name));
}

// How the programs are put in place: `cmake --install` into a prefix, or the Debian package
// that `cpack -G DEB` makes, unpacked into a scratch root.
enum class Installer { CMakeInstall, DebianPackage };

// Gives each parameterised test a readable suffix instead of a numeric index.
std::string InstallerName(const ::testing::TestParamInfo<Installer>& info) {
    return info.param == Installer::CMakeInstall ? "CMakeInstall" : "DebianPackage";
}

// dir owns the scratch directory, so destroying the Installation removes the prefix, the unpacked
// root and the package together. failure holds the message of the step that failed.
struct Installation {
    QTemporaryDir dir;
    QString prefix;  // where bin/, libexec/ and share/ are
    QString package; // the .deb, when one was made
    std::string failure;
};

// The build directory and the cmake and cpack programs come from environment variables. For
// CMakeInstall the scratch directory itself is the prefix. For the package, cpack runs in the
// build directory with its output in out/, exactly one .deb must appear, and dpkg-deb -x unpacks
// it into root/. The prefix then becomes root/usr, the layout the package would have under /.
std::unique_ptr<Installation> Install(Installer installer) {
    auto made = std::make_unique<Installation>();
    const QString cmake = qEnvironmentVariable("QUILLMERE_CMAKE");
    const QString build = qEnvironmentVariable("QUILLMERE_BUILD_DIR");
    if (installer == Installer::CMakeInstall) {
        made->prefix = made->dir.path();
        const auto done = RunToEnd(
            cmake, {QStringLiteral("--install"), build, QStringLiteral("--prefix"), made->prefix},
            120000);
        // The prefix is set even when the install fails; the failure check in SetUp stops the
        // tests before they use it.
        if (!done)
            made->failure = done.message();
        return made;
    }
    const QString out = made->dir.filePath(QStringLiteral("out"));
    auto done = RunToEnd(qEnvironmentVariable("QUILLMERE_CPACK"),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out},
                         600000, build);
    if (!done) {
        made->failure = done.message();
        return made;
    }
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Zero packages and several packages are both failures, since with more than one there is no
    // telling which to unpack.
    if (debs.size() != 1) {
        made->failure = "cpack made " + std::to_string(debs.size()) + " packages";
        return made;
    }
    made->package = QDir(out).filePath(debs.first());
    const QString root = made->dir.filePath(QStringLiteral("root"));
    done = RunToEnd(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), made->package, root}, 60000);
    if (!done)
        made->failure = done.message();
    // Set even if unpacking failed; failure is what guards its use.
    made->prefix = root + QStringLiteral("/usr");
    return made;
}

// Each way is taken once for the whole program, when a test first needs it: making the package
// takes a while.
std::unique_ptr<Installation> installations[2];

// Slot 0 holds the cmake install and slot 1 the package. A failed installation is cached like a
// good one, so each later test of that kind fails on the same message without running cpack again.
const Installation& InstallationBy(Installer installer) {
    std::unique_ptr<Installation>& made =
        installations[installer == Installer::CMakeInstall ? 0 : 1];
    if (!made)
        made = Install(installer);
    return *made;
}

class InstallTest : public ::testing::TestWithParam<Installer> {
protected:
    // An assertion in SetUp keeps the test body from running against a broken installation.
    void SetUp() override {
        const Installation& installation = InstallationBy(GetParam());
        ASSERT_EQ(installation.failure, "");
        prefix_ = installation.prefix;
    }
    // Kills any installed reader or server still running for this test's home. A failed test
    // therefore leaves no processes that would upset the next test's count of server processes.
    void TearDown() override { KillProgramProcesses({Reader(), Server()}, HomePath()); }
    QString Installed(const QString& relative) const {
        return prefix_ + QLatin1Char('/') + relative;
    }
    QString Reader() const { return Installed(QStringLiteral("bin/Quillmere")); }
    QString Server() const {
        return Installed(QStringLiteral("libexec/quillmere/QuillmereServer"));
    }
    // Where the desktop entry says the reader is: the package's is the one it installs.
    QString ReaderOfDesktopEntry() const {
        return GetParam() == Installer::CMakeInstall ? Reader()
                                                     : QStringLiteral("/usr/bin/Quillmere");
    }
    // Drops the last character of TempHome's path, so that --home receives the same form that
    // process lookups later match against.
    QString HomePath() const {
        QString path = home_.Path();
        path.chop(1);
        return path;
    }

    QString prefix_;
    TempHome home_;
};

// Every TEST_P runs once per installer and is named by InstallerName, e.g.
// Installs/InstallTest.EveryFileLandsInItsUsualPlace/DebianPackage.
INSTANTIATE_TEST_SUITE_P(Installs, InstallTest,
                         ::testing::Values(Installer::CMakeInstall, Installer::DebianPackage),
                         InstallerName);

} // namespace

TEST_P(InstallTest, EveryFileLandsInItsUsualPlace) {
    for (const char* program :
         {"bin/Quillmere", "bin/quillmere-cli", "libexec/quillmere/QuillmereServer",
          "libexec/quillmere/QuillmereBrowser", "libexec/quillmere/QuillmereCrashNotice",
          "libexec/quillmere/UpdateSoft"})
        EXPECT_TRUE(QFileInfo(Installed(QString::fromUtf8(program))).isExecutable()) << program;

    // Show.html and UpdateSoft.ini must be byte-identical to their sources, while ForumData.db is
    // checked only for the SQLite header and is compared to no source.
    const QString source = qEnvironmentVariable("QUILLMERE_SOURCE_DIR");
    EXPECT_EQ(ReadAll(Installed(QStringLiteral("share/quillmere/Show.html"))),
              ReadAll(source + QStringLiteral("/common/files/Show.html")));
    EXPECT_EQ(ReadAll(Installed(QStringLiteral("share/quillmere/UpdateSoft.ini"))),
              ReadAll(source + QStringLiteral("/tools/updater/UpdateSoft.ini")));
    EXPECT_TRUE(ReadAll(Installed(QStringLiteral("share/quillmere/ForumData.db")))
                    .startsWith("SQLite format 3"));
    // A compiled catalogue begins with Qt's magic number.
    EXPECT_TRUE(ReadAll(Installed(QStringLiteral("share/quillmere/translations/quillmere_en.qm")))
                    .startsWith(QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd")));

    // QImageReader::size reads only the image header. A missing file gives an invalid size, which
    // fails the comparison the same way a wrong size does.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImageReader icon(
            Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/quillmere.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    const QString entry = Installed(QStringLiteral("share/applications/quillmere.desktop"));
    const QString text = QString::fromUtf8(ReadAll(entry));
    // The newlines on both sides make the match a whole Exec line whose value is exactly the
    // quoted reader path, not a fragment of a longer line.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"%1\"\n").arg(ReaderOfDesktopEntry())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=quillmere\n")));
    const QString validate = Tool("desktop-file-validate");
    // A missing validator fails and ends the test instead of letting the check pass unnoticed.
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate (desktop-file-utils) is missing";
    EXPECT_TRUE(RunToEnd(validate, {entry}, 30000));

    const QString metainfo =
        Installed(QStringLiteral("share/metainfo/io.github.quillmere.Quillmere.metainfo.xml"));
    const QString metainfoText = QString::fromUtf8(ReadAll(metainfo));
    EXPECT_TRUE(metainfoText.contains(QStringLiteral("<launchable type=\"desktop-id\">"
                                                     "quillmere.desktop</launchable>")));
    const QString appstream = Tool("appstreamcli");
    ASSERT_FALSE(appstream.isEmpty()) << "appstreamcli (appstream) is missing";
    // --no-net keeps validation from fetching anything over the network; the loop below checks the
    // screenshot images locally instead.
    EXPECT_TRUE(RunToEnd(
        appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, 60000));
    // Every screenshot the metainfo names is in the repository at the place its address names.
    const QRegularExpression image(QStringLiteral("/main/([^<]+\\.png)</image>"));
    int screenshots = 0;
    // The counter rises once per match in the loop's increment, so the check after the loop fails
    // when the metainfo names no screenshot at all.
    for (auto it = image.globalMatch(metainfoText); it.hasNext(); ++screenshots) {
        const QString shot = source + QLatin1Char('/') + it.next().captured(1);
        EXPECT_TRUE(QImageReader(shot).canRead()) << shot.toStdString();
    }
    EXPECT_GT(screenshots, 0);

    for (const char* page : {"Quillmere.1.gz", "quillmere-cli.1.gz"}) {
        const QString path = Installed(QStringLiteral("share/man/man1/") + QString::fromUtf8(page));
        // Both pages must begin with the gzip magic bytes.
        EXPECT_TRUE(ReadAll(path).startsWith("\x1f\x8b")) << page << " is not a gzip file";
    }
    EXPECT_TRUE(ReadAll(Installed(QStringLiteral("share/doc/quillmere/copyright")))
                    .startsWith("Format: https://www.debian.org/doc/packaging-manuals/"));
}

// The package itself: dependencies computed from the binaries, and no error from lintian.
TEST(DebianPackage, DependsOnWhatItsBinariesUseAndLintianFindsNoError) {
    // Uses the same cached package as the parameterised tests, so cpack runs at most once,
    // whichever test needs it first.
    const Installation& installation = InstallationBy(Installer::DebianPackage);
    ASSERT_EQ(installation.failure, "");
    const QString package = installation.package;
    EXPECT_TRUE(QFileInfo(package).fileName().startsWith(QStringLiteral("quillmere_")));
    // The _amd64 suffix is required only on x86_64 hosts; on any other host the second operand
    // makes the check pass.
    EXPECT_TRUE(package.endsWith(QStringLiteral("_amd64.deb")) ||
                !QSysInfo::currentCpuArchitecture().contains(QStringLiteral("x86_64")))
        << package.toStdString();

    // dpkg-deb -f prints only the Depends field. Each library is matched as a substring, so a
    // versioned entry still counts.
    QProcess field;
    field.start(QStringLiteral("dpkg-deb"),
                {QStringLiteral("-f"), package, QStringLiteral("Depends")});
    ASSERT_TRUE(field.waitForFinished(30000));
    const QString depends = QString::fromUtf8(field.readAllStandardOutput());
    for (const char* library :
         {"libqt6core6", "libqt6webenginecore6", "libsqlite3-0", "libcurl4", "libgumbo1"})
        EXPECT_TRUE(depends.contains(QString::fromUtf8(library)))
            << library << " in " << depends.toStdString();

    const QString lintian = Tool("lintian");
    ASSERT_FALSE(lintian.isEmpty()) << "lintian is missing";
    // --fail-on error makes lintian exit nonzero only for errors, so warnings alone leave the test
    // passing.
    EXPECT_TRUE(
        RunToEnd(lintian, {QStringLiteral("--fail-on"), QStringLiteral("error"), package}, 300000));
}

TEST_P(InstallTest, TheInstalledReaderStartsTheInstalledServerAndUsesTheInstalledFiles) {
    // A mark in the installed page shows that the home's copy came from the install.
    const QString page = Installed(QStringLiteral("share/quillmere/Show.html"));
    // Gives the owner write permission before appending, since the installed page may have been
    // installed read-only.
    QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner);
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("<!-- installed copy -->\n");
    }

    // English as the home's settings ask, so the reader reads its installed catalogue.
    {
        // Appends rather than rewrites, keeping whatever TempHome already put in the settings
        // file.
        QFile settings(home_.File(QStringLiteral("Quillmere.ini")));
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("\n[General]\nLanguage=en\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes these variables from the inherited environment, so nothing set for the test run
    // reaches the installed reader; only --home and the settings file steer it.
    for (const char* name :
         {"QUILLMERE_SERVER", "QUILLMERE_BIN_DIR", "QUILLMERE_HOME", "QUILLMERE_LANGUAGE"})
        environment.remove(QString::fromUtf8(name));
    QProcess reader;
    reader.setProcessEnvironment(environment);
    // A working directory outside the build and install trees, so nothing can be found relative to
    // it.
    reader.setWorkingDirectory(QDir::tempPath());
    reader.start(Reader(), {QStringLiteral("--home"), HomePath()});
    ASSERT_TRUE(reader.waitForStarted(10000));

    // The test starts no server itself, so the one server process found for this home must have
    // been started by the reader from the installed path.
    ASSERT_TRUE(
        WaitUntil([&] { return ProgramProcesses(Server(), HomePath()).size() == 1; }, 20000))
        << "the installed server did not start";
    // Finding a peer on the server's channel shows the server is up and answering, not merely
    // spawned.
    CommandChannel probe;
    probe.StartChannel(QStringLiteral("QuillmereServerMainDlg"));
    EXPECT_TRUE(WaitUntil([&] { return probe.FindPeer() == CommandChannel::PeerFound; }, 20000));

    // The home's page ends with the mark appended above, so it was copied from the installed page
    // and not from any other copy.
    EXPECT_TRUE(
        ReadAll(home_.File(QStringLiteral("Show.html"))).endsWith("<!-- installed copy -->\n"));
    EXPECT_TRUE(ReadAll(home_.File(QStringLiteral("ForumData.db"))).startsWith("SQLite format 3"));
    EXPECT_EQ(ReadAll(home_.File(QStringLiteral("UpdateSoft"))),
              ReadAll(Installed(QStringLiteral("libexec/quillmere/UpdateSoft"))));
    EXPECT_TRUE(QFile::exists(home_.File(QStringLiteral("UpdateSoft.ini"))));
    // The catalogue is mapped from the install, not the copy built into the program.
    EXPECT_TRUE(ReadAll(QStringLiteral("/proc/%1/maps").arg(reader.processId()))
                    .contains(QFile::encodeName(
                        QFileInfo(Installed(QStringLiteral("share/quillmere/translations/"
                                                           "quillmere_en.qm")))
                            .canonicalFilePath())))
        << "the installed reader did not read its installed English catalogue";

    // Closing the reader ends the server too.
    reader.terminate();
    // terminate() sends SIGTERM, letting the reader shut down on its own, which must happen within
    // 15 seconds.
    EXPECT_TRUE(reader.waitForFinished(15000));
    // The server started by the reader must disappear within 20 seconds after the reader has
    // ended.
    EXPECT_TRUE(WaitUntil([&] { return ProgramProcesses(Server(), HomePath()).isEmpty(); }, 20000));
}
