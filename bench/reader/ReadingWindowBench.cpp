// Times reading on a 200,000-post thread. A click on "下一页" is timed to the window's
// ScreenRendered and to the first frame that shows the next screen of 30 posts with their
// pictures (the reading model's operation included); in the same process and turn by turn,
// the floor: a bare web view over the same document that sets the same posts and pictures with
// one script, timed to its first frame. Then new posts appended to an open screen, and the
// memory of this process and its web engine helpers with 1 and with 10 reading windows open
// (with `--hold SECONDS` after the runs, the ten stay open that long to be measured from
// outside: bench/reading-window-memory.sh).
// Every wait sleeps in an event loop until a signal or its time limit.
#include "common/ProcessTree.h"
#include "common/ProgramDirectory.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/reading/PostHtml.h"
#include "reader/view/CShowContent.h"
#include "reader/view/CShowCtl.h"
#include "reader/view/ModelReadingWindowLink.h"
#include "reader/view/NullReadingWindowLink.h"
#include "reader/view/WebEngineStartup.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 2000;
constexpr int kPostsPerPage = 100; // 200,000 posts
constexpr int kFirstScreenPage = 1000;

ThreadPost PostAt(int page, int n) {
    return {page, QStringLiteral("网友%1").arg(n % 37),
            QStringLiteral("2015-06-01 %1:%2:%3")
                .arg(page % 24, 2, 10, QChar(u'0'))
                .arg(n / 60, 2, 10, QChar(u'0'))
                .arg(n % 60, 2, 10, QChar(u'0')),
            QString(40 + n % 200, QChar(u'文')) + QStringLiteral("\n第二段。")};
}

QByteArray Png(int seed) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

constexpr int kWaitMs = 30000;

// Sleeps in an event loop until `done` holds, looked at on each of `sender`'s `signal`, or
// until `timeoutMs` passed.
template <typename Sender, typename Signal>
bool WaitFor(const Sender* sender, Signal signal, const std::function<bool()>& done,
             int timeoutMs = kWaitMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

// Tells when the first frame after a change of the document's body is on the screen. An
// observer in the scripts' own world counts the changes and names the count in the document's
// title from the next animation frame, the one that paints the change (the page reports the
// title); the frame counts as shown when the view's scene has been rendered after that report.
// The observer is put into every document the page loads.
const char* const kFrameProbe = R"((function () {
  if (window.quillmereProbe || !document.body) return 1;
  // Each document counts afresh, so its reports carry a name of their own.
  var probe = window.quillmereProbe = {count: 0, name: String(Math.random()).slice(2)};
  new MutationObserver(function () {
    var id = ++probe.count;
    requestAnimationFrame(function () { document.title = 'frame ' + probe.name + ' ' + id; });
  }).observe(document.body, {childList: true});
  return 1;
})())";

class FrameProbe : public QObject {
public:
    explicit FrameProbe(QWebEngineView* view) : view_(view) {
        QWebEnginePage* page = view->page();
        QWebEngineScript script;
        script.setName(QStringLiteral("BenchFrameProbe"));
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setSourceCode(QString::fromLatin1(kFrameProbe));
        page->scripts().insert(script);
        page->runJavaScript(QString::fromLatin1(kFrameProbe), QWebEngineScript::ApplicationWorld);
        connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
            const QStringList parts = title.split(QLatin1Char(' '));
            if (parts.size() == 3 && parts[0] == QLatin1String("frame"))
                reports_.push_back({parts[1], parts[2].toInt(), Now()});
        });
        clock_.start();
        WatchScene();
    }

    // Waits for the frame after the last change made by the scripts issued since `start`; when
    // it was shown, in ms of the probe's clock, or -1.
    double WaitForFrame(double start) {
        WatchScene();
        // The count is read after every script issued before; its answer, the report and the
        // rendering arrive in their own order, and each wakes the wait.
        auto changes = std::make_shared<std::pair<QString, int>>(QString(), -1);
        QEventLoop loop;
        QPointer<QEventLoop> waiting(&loop);
        // The report and the scene's rendering come from different threads of the engine: a
        // rendering may overtake the report. Without one after it, the last since `start` is
        // the frame, once a short grace has passed (it does not count in the time).
        QTimer grace;
        grace.setSingleShot(true);
        QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
        QPointer<QTimer> graceTimer(&grace);
        auto check = [this, changes, waiting, graceTimer] {
            const double reported = ReportedAt(*changes);
            if (!waiting || reported < 0)
                return;
            if (RenderedAfter(reported) >= 0)
                waiting->quit();
            else if (graceTimer && !graceTimer->isActive())
                graceTimer->start(200);
        };
        view_->page()->runJavaScript(
            QStringLiteral("window.quillmereProbe ? [window.quillmereProbe.name, "
                           "window.quillmereProbe.count] : []"),
            QWebEngineScript::ApplicationWorld, [changes, check](const QVariant& v) {
                const QVariantList answer = v.toList();
                if (answer.size() == 2)
                    *changes = {answer[0].toString(), answer[1].toInt()};
                check();
            });
        QObject::connect(view_->page(), &QWebEnginePage::titleChanged, &loop, check);
        wake_ = check;
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        wake_ = {};
        const double reported = ReportedAt(*changes);
        if (reported < 0)
            return -1;
        const double after = RenderedAfter(reported);
        if (after >= 0)
            return after;
        double before = -1;
        for (double rendered : renders_)
            if (rendered >= start && rendered < reported)
                before = rendered;
        return before;
    }

    double Now() const { return clock_.nsecsElapsed() / 1e6; }

private:
    // The engine draws into a Qt Quick scene of its own; each rendering of it is noted.
    void WatchScene() {
        auto* scene = qobject_cast<QQuickWidget*>(view_->focusProxy());
        if (!scene || scene->quickWindow() == watched_)
            return;
        watched_ = scene->quickWindow();
        connect(watched_, &QQuickWindow::afterRendering, this, [this] {
            renders_.push_back(Now());
            if (wake_)
                wake_();
        });
    }

    // When the first report of the document's change `change.second` or a later one came; -1
    // not yet.
    double ReportedAt(const std::pair<QString, int>& change) const {
        if (change.second < 0)
            return -1;
        for (const Report& report : reports_)
            if (report.document == change.first && report.change >= change.second)
                return report.at;
        return -1;
    }

    // The first rendering of the scene at or after `time`; -1 none yet.
    double RenderedAfter(double time) const {
        for (double rendered : renders_)
            if (rendered >= time)
                return rendered;
        return -1;
    }

    QWebEngineView* view_;
    QPointer<QQuickWindow> watched_;
    std::function<void()> wake_;
    QElapsedTimer clock_;
    struct Report {
        QString document;
        int change;
        double at;
    };
    std::vector<Report> reports_;
    std::vector<double> renders_;
};

class BenchLink : public NullReadingWindowLink {
public:
    int RequestReadOperation(ReadingObserver*, int, int) override { return 1; }
    bool GetScreen(ShownScreen& out) override {
        out = screen;
        return true;
    }
    bool GetPageState(QList<int>& stored, int& start, int& end) override {
        stored = storedPages;
        start = screen.startPage;
        end = screen.endPage;
        return true;
    }
    int ModelViewMode() override { return 1; }

    ShownScreen screen;
    QList<int> storedPages;
};

// Screen i: posts 30i .. 30i + 29 counted from the first post of kFirstScreenPage.
ShownScreen ScreenNumber(int i, int extra = 0) {
    ShownScreen screen;
    for (int k = 0; k < 30 + extra; ++k) {
        const int index = 30 * i + k;
        const int page = kFirstScreenPage + index / kPostsPerPage;
        screen.posts.append(
            ShownPostOf(PostAt(page, index % kPostsPerPage),
                        k % 3 ? QStringLiteral("#808080") : QStringLiteral("#FF0000")));
    }
    screen.previousPage = kFirstScreenPage - 1;
    screen.nextPage = 0; // the newest screen: new posts may follow
    screen.startPage = screen.posts.first().pageNo;
    screen.endPage = screen.posts.last().pageNo;
    return screen;
}

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %7.1f ms   p90 %7.1f ms   min %7.1f ms   (n=%zu)\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front(), ms.size());
}

void PrintMemory(const char* what) {
    const qint64 self = QCoreApplication::applicationPid();
    const long own = ProcessPssKb(self);
    long helpers = 0;
    const QList<qint64> children = DescendantProcesses(self);
    for (qint64 child : children)
        helpers += ProcessPssKb(child);
    std::printf(
        "%-22s reader %6.1f MB   web engine helpers (%lld) %6.1f MB   total %6.1f MB (PSS)\n", what,
        own / 1024.0, static_cast<long long>(children.size()), helpers / 1024.0,
        (own + helpers) / 1024.0);
}

// The floor's one script: the screen as one piece of markup, put in at once, then the top. Its
// pictures are files of their own, so that the engine decodes them afresh as it does for the
// window (both views may share a renderer and its caches).
QString FloorScript(const QString& db, const ShownPosts& posts) {
    int low = posts.first().pageNo, high = posts.last().pageNo;
    QList<ThreadPicture> stored;
    ListPageImages(db, low, high, stored);
    QString html = PrevLinkHtml().prepend(QStringLiteral("<href>")) +
                   QStringLiteral("</href><div id=\"top\"></div>");
    for (const ShownPost& post : posts) {
        html += QStringLiteral("<href>") + BuildPostHeader(post);
        for (const ThreadPicture& picture : stored)
            if (picture.pageNo == post.pageNo && picture.author == post.author &&
                picture.time == post.time)
                html += QStringLiteral("<href>") +
                        BuildPictureHtml(ExtractImage(
                            db, picture.imgUrl, ProgramDirectory() + QStringLiteral("FloorImg"))) +
                        QStringLiteral("</href>");
        html += QStringLiteral("</href><href>") +
                post.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                QStringLiteral("</href>");
    }
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function (h) { document.body.innerHTML = h[0]; window.scrollTo(0, 0); "
                          "return 1; })(%1)")
        .arg(json);
}

// Where the benchmark stopped, for its reader.
int Fail(int step) {
    std::fprintf(stderr, "benchmark stopped at step %d\n", step);
    return 1;
}

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("QUILLMERE_HOME", QFile::encodeName(home.path()));
    SetProgramDirectory(home.path());
    // The web engine starts as the reader starts it.
    WebEngineStartup engine(argc, argv);
    QApplication app(engine.Argc(), engine.Argv());
    const bool software = engine.ChooseSceneBackend();
    std::printf("Qt Quick draws %s\n", software ? "in software" : "with OpenGL");
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 30;

    QString db;
    if (!CreateThreadDatabase(db))
        return Fail(1);
    QElapsedTimer fill;
    fill.start();
    BenchLink link;
    {
        DbRowList pageRows, postRows;
        for (int page = 1; page <= kPages; ++page) {
            pageRows.append(
                DbRow{QString::number(page), QStringLiteral("http://bbs.test/%1").arg(page)});
            for (int n = 0; n < kPostsPerPage; ++n) {
                const ThreadPost post = PostAt(page, n);
                postRows.append(DbRow{QString::number(page), post.time, post.author, post.content});
            }
            link.storedPages.append(page);
        }
        DbError error;
        if (!InsertRows(pageRows, db, QStringLiteral("PageInfo"), false, 2, 60, error) ||
            !InsertRows(postRows, db, QStringLiteral("TieInfo"), false, 4, 60, error))
            return Fail(2);
    } // the rows are freed before memory is measured
    malloc_trim(0);
    // A picture in every third post of the screens that are timed.
    for (int i = 0; i < (runs + 2) * 30; i += 3) {
        const int page = kFirstScreenPage + i / kPostsPerPage;
        const ThreadPost post = PostAt(page, i % kPostsPerPage);
        const QString address = QStringLiteral("http://img.test/%1.png").arg(i);
        const ThreadPicture picture{page, post.author, post.time, 0, address};
        SaveImageInfo(db, {picture});
        SaveImageData(db, {picture});
        WriteImageData(db, address, Png(i));
    }
    std::printf("thread of %d posts on %d pages written in %.1f s\n", kPages * kPostsPerPage,
                kPages, fill.elapsed() / 1000.0);

    // The reading model: a followed thread whose saved position is page 1000 in the mode that
    // shows every post (30 to a screen).
    const QString address = QStringLiteral("http://bbs.test/thread.shtml");
    if (!EnsureCatalogueFile() ||
        !AddFollowedThread(address, QStringLiteral("基准"), QStringLiteral("网友0"), db, kPages))
        return Fail(3);
    const int followNo = FindFollowNumber(address);
    const ThreadPost start = PostAt(kFirstScreenPage, 0);
    SaveViewPosition(db, start.author, start.time, 1, kFirstScreenPage);
    ReadingModelRegistry models;
    if (!models.OpenReadingModel(followNo))
        return Fail(4);
    {
        ModelReadingWindowLink modelLink(models, followNo);
        CShowContent reading(
            {followNo, QStringLiteral("基准"), db, QStringLiteral("网友0"), kPages, true, true},
            &modelLink);
        models.AddModelObserver(followNo, &reading);
        int screensShown = 0;
        QObject::connect(&reading, &CShowContent::ScreenRendered, [&] { ++screensShown; });
        reading.show();
        reading.Open();
        if (!WaitFor(&reading, &CShowContent::ScreenRendered, [&] { return screensShown == 1; }))
            return Fail(5);
        FrameProbe probe(reading.PostView());

        // The floor: a bare view of the same size over the same document.
        QWebEngineView floor;
        floor.resize(reading.PostView()->size());
        floor.show();
        bool floorLoaded = false;
        QObject::connect(&floor, &QWebEngineView::loadFinished, [&] { floorLoaded = true; });
        floor.load(QUrl::fromLocalFile(ProgramDirectory() + kShowFileName));
        if (!WaitFor(&floor, &QWebEngineView::loadFinished, [&] { return floorLoaded; }))
            return Fail(6);
        FrameProbe floorProbe(&floor);

        std::vector<double> rendered, framed, floors;
        for (int i = 0; i < runs; ++i) {
            const int before = screensShown;
            const double start = probe.Now();
            reading.Button(4)->click(); // "下一页"
            if (!WaitFor(&reading, &CShowContent::ScreenRendered,
                         [&] { return screensShown > before; }))
                return Fail(7);
            rendered.push_back(probe.Now() - start);
            const double frame = probe.WaitForFrame(start);
            if (frame < 0)
                return Fail(8);
            framed.push_back(frame - start);

            // The floor shows the same posts and pictures, its script built beforehand.
            const QString script = FloorScript(db, reading.ShownPostList());
            const double floorStart = floorProbe.Now();
            floor.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
            const double floorFrame = floorProbe.WaitForFrame(floorStart);
            if (floorFrame < 0)
                return Fail(9);
            floors.push_back(floorFrame - floorStart);
        }
        // The part of a screen's time that is the script's building on this thread.
        std::vector<double> building;
        const ScreenDocument shown{reading.ShownPostList(), -1, {}, true, false};
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QString script = CShowCtl::ScreenScript(shown);
            building.push_back(script.isEmpty() ? 0 : timer.nsecsElapsed() / 1e6);
        }
        Print("click on 下一页 -> ScreenRendered (30 posts, 10 pictures)", rendered);
        Print("click on 下一页 -> first frame of the next screen", framed);
        Print("floor: bare view, one script -> first frame", floors);
        std::printf("%-58s %.2fx\n", "click to frame / floor (medians)",
                    Median(framed) / Median(floors));
        Print("building the script of a 30-post screen", building);
        models.RemoveModelObserver(followNo, &reading);
    }
    models.CloseAllReadingModels();

    ReadingWindowSetup setup{1,   QStringLiteral("基准"), db, QStringLiteral("网友0"), kPages, true,
                             true};
    auto window = std::make_unique<CShowContent>(setup, &link);
    link.screen = ScreenNumber(0);
    window->show();
    bool rendered = false;
    QObject::connect(window.get(), &CShowContent::ScreenRendered, [&] { rendered = true; });
    window->OnOperationDone(3, 1); // the first load of the document is not timed
    if (!WaitFor(window.get(), &CShowContent::ScreenRendered, [&] { return rendered; }))
        return Fail(10);
    FrameProbe probe(window->PostView());

    std::vector<double> screens, screenFrames;
    for (int i = 1; i <= runs; ++i) {
        link.screen = ScreenNumber(i);
        rendered = false;
        const double start = probe.Now();
        window->OnOperationDone(4, 1);
        if (!WaitFor(window.get(), &CShowContent::ScreenRendered, [&] { return rendered; }))
            return Fail(11);
        screens.push_back(probe.Now() - start);
        const double frame = probe.WaitForFrame(start);
        if (frame < 0)
            return Fail(12);
        screenFrames.push_back(frame - start);
    }
    Print("operation done -> ScreenRendered (window only)", screens);
    Print("operation done -> first frame (window only)", screenFrames);

    std::vector<double> appends, appendFrames;
    int appended = 0;
    QObject::connect(window.get(), &CShowContent::PostsAppended, [&](int n) { appended = n; });
    for (int i = 0; i < runs; ++i) {
        link.screen = ScreenNumber(runs, 5 * (i + 1)); // the screen shown last, grown
        appended = 0;
        const double start = probe.Now();
        window->OnNewPages(1, link.screen.endPage);
        if (!WaitFor(window.get(), &CShowContent::PostsAppended, [&] { return appended != 0; }))
            return Fail(13);
        appends.push_back(probe.Now() - start);
        const double frame = probe.WaitForFrame(start);
        if (frame < 0)
            return Fail(14);
        appendFrames.push_back(frame - start);
    }
    Print("new pages -> 5 posts appended (PostsAppended)", appends);
    Print("new pages -> first frame with the 5 posts", appendFrames);

    PrintMemory("1 reading window:");
    std::vector<std::unique_ptr<CShowContent>> more;
    for (int i = 0; i < 9; ++i) {
        auto other = std::make_unique<CShowContent>(setup, &link);
        link.screen = ScreenNumber(i);
        other->show();
        bool done = false;
        QObject::connect(other.get(), &CShowContent::ScreenRendered, [&] { done = true; });
        other->OnOperationDone(3, 1);
        WaitFor(other.get(), &CShowContent::ScreenRendered, [&] { return done; });
        more.push_back(std::move(other));
    }
    // Let the helpers settle.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    PrintMemory("10 reading windows:");
    // Kept open for a measure from outside (bench/reading-window-memory.sh).
    const QStringList arguments = app.arguments();
    const int hold = arguments.indexOf(QStringLiteral("--hold"));
    if (hold > 0 && hold + 1 < arguments.size()) {
        std::printf("holding 10 reading windows, pid %lld\n",
                    static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
        QEventLoop held;
        QTimer::singleShot(arguments[hold + 1].toInt() * 1000, &held, &QEventLoop::quit);
        held.exec();
    }
    return 0;
}
