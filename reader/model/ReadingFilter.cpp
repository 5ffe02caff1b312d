/*
 * Decides whether a post is shown under a reading mode, and in which colour. It also tells which
 * of the thread file's name or word lists a mode reads.
 */
#include "reader/model/ReadingFilter.h"

#include "reader/model/ReadingTypes.h"

#include <algorithm>

// Modes 2 and 3 share list 2; blocking reads list 4 and the words mode list 5. The starter modes
// and any unknown mode need no list.
int ReadingFilter::ListOf(int mode) {
    switch (mode) {
    case OnlyChosen:
    case HighlightChosen:
        return 2;
    case BlockChosen:
        return 4;
    case OnlyWords:
        return 5;
    default:
        return 0;
    }
}

bool ReadingFilter::Passes(const QString& author, const QString& content, QString& colour) const {
    colour.clear();
    switch (mode) {
    case OnlyStarter:
        return author == starter;
    case HighlightStarter:
        // Highlighting modes show every post and only pick a colour, starter's posts in the
        // highlight colour.
        colour = author == starter ? HighlightColour : PlainColour;
        return true;
    case OnlyChosen:
        return chosenPeople.contains(author);
    case HighlightChosen:
        colour = chosenPeople.contains(author) ? HighlightColour : PlainColour;
        return true;
    case BlockChosen:
        return !blockedPeople.contains(author);
    case OnlyWords:
        // Passes when the content contains any chosen word; with no chosen words nothing passes.
        return std::any_of(chosenWords.begin(), chosenWords.end(),
                           [&content](const QString& word) { return content.contains(word); });
    // An unknown mode shows nothing.
    default:
        return false;
    }
}
