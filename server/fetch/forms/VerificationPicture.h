#pragma once

#include <QByteArray>

inline constexpr int kVerificationPictureBufferSize = 50000;

// A verification picture as drawn: 32-bit pixels (blue, green, red, alpha), rows top to
// bottom. A length of 0 means no picture.
struct VerificationPicture {
    int length = 0;
    int width = 0;
    int height = 0;
    QByteArray bits; // always kVerificationPictureBufferSize bytes, zero after `length`
};
