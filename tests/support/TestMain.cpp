// The default main of the test executables: a core application so Qt's event-driven classes
// (processes, sockets, timers) work as they do in the programs.
#include "tests/support/TestRun.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The tests compare the source (Chinese) texts; the programs they start inherit the choice.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_LANGUAGE"))
        qputenv("QUILLMERE_LANGUAGE", "zh");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunTests();
}
