// Starts as the reader does up to the check of its home, with every notice answered here and
// printed on standard output: what a user would be told on a home that cannot be written.
#include "common/ProgramStart.h"
#include "reader/CQuillmereApp.h"
#include "reader/ui/ShowMessage.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (!BeginProgram(argc, argv))
        return 90;
    QApplication app(argc, argv);
    SetMessageSeam([](int kind, QWidget*, const QString& text, const QString& caption) {
        std::printf("%d\t%s\t%s\n", kind, caption.toUtf8().constData(), text.toUtf8().constData());
        return int(ResultOk);
    });
    const QString problem = CQuillmereApp::HomeWriteProblem();
    return problem.isEmpty() ? 0 : CQuillmereApp::RefuseHome(problem);
}
