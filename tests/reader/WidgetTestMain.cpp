// Widget tests need a full application; they run offscreen.
#include "skin/SkinSettings.h"
#include "tests/support/TestRun.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The tests compare the source (Chinese) texts; the programs they start inherit the choice.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_LANGUAGE"))
        qputenv("QUILLMERE_LANGUAGE", "zh");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InitSkin(QString());
    ::testing::InitGoogleTest(&argc, argv);
    return RunTests();
}
