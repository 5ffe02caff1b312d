#pragma once

#include <QString>

class QApplication;
class QElapsedTimer;
class ReaderRuntime;

// The reader program: single instance, the previous run's leftovers tidied, the runtime
// (reader/ReaderRuntime.h) and the server started beside it, the main window.
class CQuillmereApp {
public:
    int Run(int argc, char** argv);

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
    // `reportShownSince` it prints the time to the first frame and closes at once.
    static int RunMainWindow(QApplication& app, ReaderRuntime& runtime,
                             const QElapsedTimer* reportShownSince);
};
