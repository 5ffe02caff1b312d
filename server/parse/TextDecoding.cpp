/*
 * Decodes bytes into QString. GB18030 goes through Qt's decoder when Qt has it, and otherwise
 * through glibc's iconv. Any charset iconv knows goes through a conversion to UTF-16 that marks
 * bad bytes and continues. UTF-8 goes through Qt.
 */
#include "server/parse/TextDecoding.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr close the iconv descriptor on every return path; the descriptor is held as
// void*.
struct IconvCloser {
    void operator()(void* converter) const { iconv_close(iconv_t(converter)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

} // namespace

std::optional<QString> DecodeWithIconv(const QByteArray& bytes, const char* charset) {
    iconv_t opened = iconv_open("UTF-16LE", charset);
    if (opened == iconv_t(-1))
        return std::nullopt;
    IconvHandle converter(opened);
    QString result;
    std::vector<char> buffer(size_t(bytes.size()) * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        // iconv moves in, inLeft and out past what it converted, so the filled part of the buffer
        // is appended even when the call stops early.
        const size_t rc = iconv(iconv_t(converter.get()), &in, &inLeft, &out, &outLeft);
        result += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()),
                                     qsizetype((buffer.size() - outLeft) / 2));
        // E2BIG only means the buffer filled up; the loop then runs again with the buffer emptied.
        if (rc == size_t(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: mark it and go on after one byte.
            result += QChar(0xFFFD);
            ++in;
            --inLeft;
        }
    }
    return result;
}

// Qt knows GB18030 only when it was built with ICU; glibc's iconv always does.
QString DecodeGb18030WithIconv(const QByteArray& bytes) {
    // When iconv cannot open GB18030, each byte becomes one Latin-1 character.
    return DecodeWithIconv(bytes, "GB18030").value_or(QString::fromLatin1(bytes));
}

QString DecodeGb18030(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return DecodeGb18030WithIconv(bytes);
}

QString DecodeUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}
