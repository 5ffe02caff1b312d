#pragma once

#include "tests/reader/view/MessageRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <ostream>

// Serves events until `condition` holds; false after `limitMs`.
template <typename Condition> bool SpinUntil(Condition condition, int limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
