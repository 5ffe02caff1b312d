#pragma once

#include "reader/ui/ShowMessage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// The notices and questions shown while it lives, kept instead of message boxes; questions
// are answered from `answers` (yes once they run out).
class MessageRecorder {
public:
    struct Shown {
        int kind = 0;
        QString text;
        QString caption;
        QPointer<QWidget> parent;
    };

    MessageRecorder() {
        previous_ = SetMessageSeam(
            [this](int kind, QWidget* parent, const QString& text, const QString& caption) {
                shown.append({kind, text, caption, parent});
                if (kind != MessageQuestion)
                    return static_cast<int>(ResultOk);
                return answers.isEmpty() ? static_cast<int>(ResultYes) : answers.takeFirst();
            });
    }
    ~MessageRecorder() { SetMessageSeam(std::move(previous_)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList Texts() const {
        QStringList texts;
        for (const Shown& s : shown)
            texts.append(s.text);
        return texts;
    }
    // The texts of the notices shown over `parent`.
    QStringList NoticesOver(const QWidget* parent) const {
        QStringList texts;
        for (const Shown& s : shown)
            if (s.kind == MessageNotice && s.parent == parent)
                texts.append(s.text);
        return texts;
    }

    QList<Shown> shown;
    QList<int> answers;

private:
    MessageFunction previous_;
};
