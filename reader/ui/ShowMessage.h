#pragma once

#include <QString>

#include <functional>

class QWidget;

// Message kinds and results, as the message box uses them.
enum MessageKind {
    MessageNotice = 0,
    MessageOkCancel = 1,
    MessageQuestion = 4,
    MessageInfo = 1128
};
enum MessageResult { ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

// How a part of the reader shows a notice or asks a question; parts that take it as an
// argument are given `ShowMessage` by the program.
using MessageFunction =
    std::function<int(int kind, QWidget* parent, const QString& text, const QString& caption)>;

// The reader's one way to show a notice (kind 0) or ask a question (kind 4): the skinned
// message box, modal over `parent`. An empty caption becomes "消息".
int ShowMessage(int kind, QWidget* parent, const QString& text, const QString& caption = {});

// Test seam: while set, every message goes to `seam` instead of a dialog, with the caption
// after the empty-caption rule; an empty function restores the dialog. Returns the previous
// seam. Set and used on the user-interface thread only.
MessageFunction SetMessageSeam(MessageFunction seam);
