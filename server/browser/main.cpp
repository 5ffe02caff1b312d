// QuillmereBrowser: the fetch server's web engine, in a process of its own so the server maps
// no browser until a login, a reply or a chosen page needs one. It talks to the server over
// its standard input and output (server/browser/BrowserMessage.h) and ends with its input.
#include "server/browser/BrowserPage.h"
#include "server/browser/BrowserService.h"

#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes the pipe's ends off the standard descriptors: the engine and its child processes may
// print, and nothing but frames may reach the server. Standard output then goes where
// standard error goes, and standard input reads nothing.
bool TakePipe(int* input, int* output) {
    *input = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    *output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (*input < 0 || *output < 0)
        return false;
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 ||
        ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return false;
    ::close(nothing);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QString profile;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--profile") == 0)
            profile = QString::fromLocal8Bit(argv[i + 1]);
    if (profile.isEmpty()) {
        std::fprintf(stderr, "usage: QuillmereBrowser --profile DIR\n");
        return 2;
    }
    int input = -1;
    int output = -1;
    if (!TakePipe(&input, &output))
        return 1;
    // A server that went away shows as a failed write, not as a signal that ends the helper
    // before its profile is written.
    std::signal(SIGPIPE, SIG_IGN);

    // No window is ever shown, and the desktop's display may go away under the server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    int code = 0;
    {
        BrowserPage page(profile);
        BrowserService service(input, output, page);
        code = app.exec();
    }
    // The page went before its profile; let the profile finish writing its cookies.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(output);
    ::close(input);
    return code;
}
