#pragma once

#include <QString>

class QApplication;
class ReaderRuntime;
class StartupClock;

// The reader program: single instance, the previous run's leftovers tidied, the runtime
// (reader/ReaderRuntime.h) and the server started beside it, the main window.
class CQuillmereApp {
public:
    // `clock` was started as the program began; it times the start-up.
    int Run(int argc, char** argv, const StartupClock& clock);

    // The previous run's leftovers tidied and the delivered files in place.
    static void PrepareHome();
    // Removes the follows marked temporary or deleted, with their thread files.
    static void PurgeTemporaryFollows();
    // Deletes the files (not the folders) left in the picture folder.
    static void ClearPictureDirectory();
    // Starts the server beside the reader, with the reader's home.
    static void StartServer();
    // Why the home cannot take the reader's files (a read-only mount, another user's folder, a
    // full disk), with the folder and the system's reason; empty when it can.
    static QString HomeWriteProblem();
    // Tells the user what is wrong with the home, through ShowMessage; the exit code (1). Needs
    // the application object.
    static int RefuseHome(const QString& problem);

private:
    // Shows the main window and runs the events until it closes; the exit code. With
    // `quitWhenShown` it prints the time from the launch to the window's first frame and
    // closes at once.
    static int RunMainWindow(QApplication& app, ReaderRuntime& runtime, const StartupClock& clock,
                             bool quitWhenShown);
};
