#pragma once

#include <QString>

// Fields 3 to 8 of the version row the server sent with CDTSoftVerUpdate.
struct SoftVersionInfo {
    QString updateKind; // "必须" marks a mandatory update
    QString field4;
    QString message;
    QString url1;
    QString url2;
    QString url3; // also the page opened when the user declines
};
