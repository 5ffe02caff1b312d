#pragma once

#include "server/fetch/forms/LivePage.h"
#include "server/fetch/forms/VerificationPicture.h"

#include <QString>

#include <mutex>

// The last verification picture the login page showed, kept for the login answer. Drawn on
// the navigating loader's thread, read wherever the answer is built.
class VerificationPictureStore {
public:
    VerificationPictureStore();

    // A copy of the picture.
    VerificationPicture Get() const;
    // No picture.
    void Clear();
    // Draws the picture element of the live page. False (and no picture) when it is larger
    // than the buffer, cannot be drawn, or has not loaded yet.
    bool Render(LivePage& page, const QString& selector);

private:
    mutable std::mutex mutex_;
    VerificationPicture picture_;
};
