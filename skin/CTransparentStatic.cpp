/*
 * A label that paints no background of its own and shows word-wrapped plain text in the skin's
 * list-text colour. The text constructor builds on the parent-only one, so both get the same
 * setup.
 */
#include "skin/CTransparentStatic.h"

#include "skin/SkinSettings.h"

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    // Labels show the forum's titles and names among others: text, never markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    SetTextColour(CurrentSkin().listText);
}

CTransparentStatic::CTransparentStatic(const QString& text, QWidget* parent)
    : CTransparentStatic(parent) {
    setText(text);
}

void CTransparentStatic::SetText(const QString& text) {
    setText(text);
    update();
}

void CTransparentStatic::SetTextColour(const QColor& colour) {
    QPalette p = palette();
    // Both roles are set, so the colour holds whichever of them the style draws label text with,
    // and TextColour reads it back.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

QColor CTransparentStatic::TextColour() const {
    return palette().color(QPalette::WindowText);
}
