#pragma once

#include <QString>

// Text from a thread made harmless for a terminal: a title, post or path could otherwise carry
// escape sequences that move the cursor, rewrite earlier lines or change the window's title.
// Control characters (C0 with NUL and ESC, DEL, C1) and the marks that reorder text (bidi
// overrides, embeddings and isolates) are shown as "\xHH" or "\uHHHH"; everything else is kept.

// One field of a line (a title, an author, a path): tabs and line feeds are escaped too, so a
// field never breaks its row.
QString TerminalField(const QString& text);

// A block of text (a post): line feeds and tabs are kept, everything else as for a field.
QString TerminalBlock(const QString& text);
