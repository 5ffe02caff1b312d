/*
 * Builds zip archives with minizip, routing all of its I/O through callbacks into the QFile behind
 * a ReplacingFile. The calls go Open, then optionally SetEntryTime, then Add as often as needed,
 * then Commit. The destructor discards an archive that was never committed. `failed_` latches the
 * first failed Add, so every later Add refuses and Commit cancels instead of replacing the target.
 * Entry times default to a fixed value, so unchanged input yields identical archives.
 */
#include "reader/export/ZipWriter.h"

#include "common/Log.h"

#include <zip.h>

namespace {

// minizip writes through these into the writer's temporary file, so the archive appears only whole.
voidpf OpenStream(voidpf opaque, const void*, int) {
    // The name and mode are ignored: `opaque` is the already opened device, so the empty file name
    // given to zipOpen2_64 is never used.
    return opaque;
}
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    const qint64 n =
        static_cast<QFile*>(stream)->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    // A read error is reported to minizip as 0 bytes read.
    return n < 0 ? 0 : static_cast<uLong>(n);
}
uLong WriteStream(voidpf, voidpf stream, const void* buffer, uLong size) {
    const qint64 n = static_cast<QFile*>(stream)->write(static_cast<const char*>(buffer),
                                                        static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}
ZPOS64_T TellStream(voidpf, voidpf stream) {
    return static_cast<ZPOS64_T>(static_cast<QFile*>(stream)->pos());
}
long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<QFile*>(stream);
    qint64 target = static_cast<qint64>(offset);
    // SEEK_SET uses the offset as is; SEEK_END with offset 0 lands on the file's size.
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target += file->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target += file->size();
    return file->seek(target) ? 0 : -1;
}
int CloseStream(voidpf, voidpf) {
    return 0; // the file is committed or cancelled by its owner
}
int StreamError(voidpf, voidpf stream) {
    return static_cast<QFile*>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

// Without zip64 records an archive must stay below 4 GB; the margin leaves room for the
// headers and the central directory.
constexpr qint64 kMaxArchiveBytes = 0xFFFFFFFFLL - 64LL * 1024 * 1024;

// Packs the DOS date and time: year minus 1980 from bit 25, month from bit 21, day from bit 16,
// hour from bit 11, minute from bit 5, then seconds halved. A time of 10:20:31 gives
// (10<<11)|(20<<5)|15, so odd seconds round down. The year must fit in 7 bits, which limits it to
// 1980..2107.
unsigned long DosTime(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        return (1u << 21) | (1u << 16); // 1980-01-01 00:00
    return static_cast<unsigned long>(((d.year() - 1980) << 25) | (d.month() << 21) |
                                      (d.day() << 16) | (t.hour() << 11) | (t.minute() << 5) |
                                      (t.second() / 2));
}

} // namespace

// A default QDateTime is invalid, so entries get the fallback time until SetEntryTime is called.
ZipWriter::ZipWriter(const QString& path) : file_(path), dosTime_(DosTime({})) {}

ZipWriter::~ZipWriter() {
    // An archive that was never committed is still closed so minizip releases its state. Its bytes
    // are then discarded with the temporary file.
    if (zip_)
        zipClose(static_cast<zipFile>(zip_), nullptr);
    file_.Cancel();
}

bool ZipWriter::Open() {
    if (!file_.Open()) {
        Log(QStringLiteral("zip file not created: ") + file_.ErrorString(), LogError);
        return false;
    }
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenStream;
    io.zread_file = ReadStream;
    io.zwrite_file = WriteStream;
    io.ztell64_file = TellStream;
    io.zseek64_file = SeekStream;
    io.zclose_file = CloseStream;
    io.zerror_file = StreamError;
    io.opaque = &file_.Device();
    // Creates a new archive on the device; the device pointer comes back to each callback as
    // `stream`.
    zip_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip_) {
        // Cancelling keeps a half-created archive from ever replacing the target.
        file_.Cancel();
        return false;
    }
    return true;
}

void ZipWriter::SetEntryTime(const QDateTime& time) {
    dosTime_ = DosTime(time);
}

bool ZipWriter::Add(const QString& name, const QByteArray& data, bool store) {
    if (!zip_ || failed_)
        return false;
    // The entry's uncompressed size is counted before writing. Once the limit trips, `failed_`
    // makes every later Add, and Commit, fail.
    if (file_.Device().pos() + data.size() > kMaxArchiveBytes) {
        failed_ = true;
        Log(QStringLiteral("zip file too large: ") + file_.FileName(), LogError);
        return false;
    }
    zip_fileinfo info{};
    info.dosDate = dosTime_;
    const QByteArray entryName = name.toUtf8();
    auto* zip = static_cast<zipFile>(zip_);
    // Entries are far below 4 GB, so no zip64 extra field (a stored "mimetype" must have none).
    int rc =
        zipOpenNewFileInZip64(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0);
    // Empty data writes nothing, but the entry is still opened and closed, so it appears in the
    // archive with no content.
    if (rc == ZIP_OK && !data.isEmpty())
        rc = zipWriteInFileInZip(zip, data.constData(), static_cast<unsigned>(data.size()));
    // The entry is closed whatever `rc` holds, and a failure of either step marks the whole
    // archive failed.
    const int closed = zipCloseFileInZip(zip);
    if (rc != ZIP_OK || closed != ZIP_OK) {
        failed_ = true;
        Log(QStringLiteral("zip entry not written: ") + name + QStringLiteral(" in ") +
                file_.FileName(),
            LogError);
        return false;
    }
    return true;
}

bool ZipWriter::Commit() {
    if (!zip_)
        return false;
    const int rc = zipClose(static_cast<zipFile>(zip_), nullptr);
    // Cleared so the destructor does not close the archive a second time.
    zip_ = nullptr;
    // A failed earlier Add keeps the archive out of place even when closing and committing
    // succeed.
    if (failed_ || rc != ZIP_OK || !file_.Commit()) {
        file_.Cancel();
        Log(QStringLiteral("zip file not written: ") +
                (file_.ErrorString().isEmpty() ? file_.FileName() : file_.ErrorString()),
            LogError);
        return false;
    }
    return true;
}
