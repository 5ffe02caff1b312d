/*
 * Holds one verification picture behind a mutex for readers on other threads. Render clears the
 * picture, asks the live page for the element's size and pixels, copies them into the fixed buffer
 * and publishes a length only when the leading bytes are not all blank. Get returns a copy taken
 * under the lock.
 */
#include "server/fetch/forms/VerificationPictureStore.h"

#include <algorithm>

namespace {

// Blank bytes at the start of the bitmap mean the picture has not loaded yet.
constexpr int kLoadedProbeBytes = 4000;

} // namespace

VerificationPictureStore::VerificationPictureStore()
    : picture_{0, 0, 0, QByteArray(kVerificationPictureBufferSize, '\0')} {}

VerificationPicture VerificationPictureStore::Get() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

void VerificationPictureStore::Clear() {
    std::lock_guard lock(mutex_);
    picture_.length = 0;
    picture_.bits.fill('\0');
}

bool VerificationPictureStore::Render(LivePage& page, const QString& selector) {
    Clear();
    int width = 0;
    int height = 0;
    if (!page.ElementSize(selector, &width, &height) || width <= 0 || height <= 0)
        return false;
    // For example, 100×100×4 = 40000 bytes fits, while 120×120×4 = 57600 is rejected. The qint64
    // keeps the product from overflowing.
    if (qint64(width) * height * 4 > kVerificationPictureBufferSize)
        return false;
    QByteArray bits;
    if (!page.RenderElement(selector, width, height, &bits))
        return false;
    const int copied = std::min<int>(int(bits.size()), kVerificationPictureBufferSize);
    std::lock_guard lock(mutex_);
    picture_.bits.fill('\0');
    std::copy_n(bits.constData(), copied, picture_.bits.data());
    picture_.width = width;
    picture_.height = height;
    const char* probe = picture_.bits.constData();
    // The probe covers 4000 bytes, including the zero fill, so a picture smaller than that must
    // show non-zero bytes within its own data. For example, a 20×20 picture is only 1600 bytes.
    if (std::all_of(probe, probe + kLoadedProbeBytes, [](char c) { return c == 0; })) {
        // Width and height stay set, but a length of 0 marks the picture as absent.
        picture_.length = 0;
        return false;
    }
    picture_.length = copied;
    return true;
}
