#pragma once

#include "reader/session/SoftVersionInfo.h"
#include "reader/ui/ShowMessage.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// How the update talks to the user and the desktop; tests replace each.
struct SoftUpdateSeams {
    QWidget* parent = nullptr;
    MessageFunction showMessage;
    // The system's default handler for an address.
    std::function<void(const QString& address)> openUrl;
    // Starts a program without waiting for it.
    std::function<void(const QString& program, const QStringList& arguments)> startProgram;
};

// The seams of the running reader: the desktop's URL handler and a detached process.
SoftUpdateSeams DesktopSoftUpdateSeams(QWidget* parent, MessageFunction showMessage);

// Offers the update the server announced; `updateAll` from [Base] UpdateAll.
void OnSoftVersion(const SoftVersionInfo& info, int updateAll, const SoftUpdateSeams& seams);

// Copies UpdateSoft.ini and UpdateSoft of the home into Update/ and writes the description;
// the path of the updater copy, or empty on failure.
QString PrepareUpdate(const SoftVersionInfo& info);

// At start: a home that lacks them gets the Update folder, the delivered UpdateSoft.ini and the
// UpdateSoft program built beside the reader. Existing files are kept.
void EnsureUpdaterFiles();
