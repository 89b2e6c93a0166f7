#include "reports/files/MemoryZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// One in-memory file for minizip's I/O callbacks: a growing buffer when writing, a view
// when reading.
struct MemoryFile
{
    QByteArray *output = nullptr;
    QByteArrayView input;
    qint64 position = 0;
    bool failed = false;

    qint64 size() const { return output ? output->size() : input.size(); }
};

voidpf ZCALLBACK openFile(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *file = static_cast<MemoryFile *>(stream);
    const qint64 available = std::max<qint64>(0, file->size() - file->position);
    const qint64 count = std::min<qint64>(available, qint64(size));
    const char *data = file->output ? file->output->constData() : file->input.data();
    if (count > 0)
        std::memcpy(buffer, data + file->position, size_t(count));
    file->position += count;
    return uLong(count);
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void *buffer, uLong size)
{
    auto *file = static_cast<MemoryFile *>(stream);
    if (!file->output) {
        file->failed = true;
        return 0;
    }
    const qint64 end = file->position + qint64(size);
    if (end > std::numeric_limits<qsizetype>::max() / 2) {
        file->failed = true;
        return 0;
    }
    if (end > file->output->size())
        file->output->resize(end);
    std::memcpy(file->output->data() + file->position, buffer, size);
    file->position = end;
    return size;
}

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryFile *>(stream)->position);
}

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<MemoryFile *>(stream);
    if (offset > ZPOS64_T(std::numeric_limits<qint64>::max() / 2))
        return -1;
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = file->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = file->size();
        break;
    default:
        return -1;
    }
    const qint64 target = base + qint64(offset);
    if (target > file->size())
        return -1;
    file->position = target;
    return 0;
}

int ZCALLBACK closeFile(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK fileError(voidpf, voidpf stream)
{
    return static_cast<MemoryFile *>(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def callbacksFor(MemoryFile *file)
{
    zlib_filefunc64_def callbacks{};
    callbacks.zopen64_file = openFile;
    callbacks.zread_file = readFile;
    callbacks.zwrite_file = writeFile;
    callbacks.ztell64_file = tellFile;
    callbacks.zseek64_file = seekFile;
    callbacks.zclose_file = closeFile;
    callbacks.zerror_file = fileError;
    callbacks.opaque = file;
    return callbacks;
}

template <class T>
std::optional<T> fail(MemoryZip::Failure *failure, MemoryZip::Failure why)
{
    if (failure)
        *failure = why;
    return std::nullopt;
}

zip_fileinfo memberInfo(const QDateTime &modified)
{
    zip_fileinfo info{};
    const QDateTime local = modified.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    info.tmz_date.tm_year = uInt(std::clamp(date.year(), 1980, 2107));
    info.tmz_date.tm_mon = uInt(date.month() - 1);
    info.tmz_date.tm_mday = uInt(date.day());
    info.tmz_date.tm_hour = uInt(time.hour());
    info.tmz_date.tm_min = uInt(time.minute());
    info.tmz_date.tm_sec = uInt(time.second());
    return info;
}

// Closes the archive when the reading ends, however it ends.
struct OpenArchive
{
    unzFile handle = nullptr;
    bool memberOpen = false;
    ~OpenArchive()
    {
        if (memberOpen)
            unzCloseCurrentFile(handle);
        if (handle)
            unzClose(handle);
    }
};

// Whether the archive ends with its whole end-of-central-directory record (22 bytes and
// its comment). minizip's byte reader answers UNZ_EOF at the end of the data, which has the
// value of UNZ_OK, and reads the missing byte as 0: a record cut short by a few bytes opens
// as if whole, since the bytes it misses (the comment length, the high bytes of the
// directory offset) are zeros in most archives. Such a payload was cut off by its length
// field.
bool endRecordIsWhole(QByteArrayView archive)
{
    constexpr qsizetype kRecord = 22;
    constexpr qsizetype kMaxComment = 0xFFFF;
    const qsizetype earliest = std::max<qsizetype>(0, archive.size() - kRecord - kMaxComment);
    const auto *bytes = reinterpret_cast<const uchar *>(archive.data());
    for (qsizetype at = archive.size() - 4; at >= earliest; --at) {
        if (bytes[at] != 0x50 || bytes[at + 1] != 0x4B || bytes[at + 2] != 0x05 || bytes[at + 3] != 0x06)
            continue;
        if (at + kRecord > archive.size())
            return false;
        const qsizetype comment = bytes[at + 20] | (bytes[at + 21] << 8);
        return at + kRecord + comment <= archive.size();
    }
    return false;
}

} // namespace

namespace MemoryZip {

std::optional<QByteArray> zipOne(const QByteArray &memberName, QByteArrayView content, const QDateTime &modified,
                                 Failure *failure)
{
    QByteArray archive;
    MemoryFile file;
    file.output = &archive;
    zlib_filefunc64_def callbacks = callbacksFor(&file);
    zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &callbacks);
    if (!zip)
        return fail<QByteArray>(failure, Failure::Compress);

    const zip_fileinfo info = memberInfo(modified);
    const int zip64 = content.size() >= 0xFFFFFFFFLL ? 1 : 0;
    bool ok = zipOpenNewFileInZip64(zip, memberName.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, zip64)
              == ZIP_OK;
    // zipWriteInFileInZip takes an unsigned count: hand the content over in slices.
    constexpr qsizetype slice = 1 << 30;
    for (qsizetype at = 0; ok && at < content.size(); at += slice) {
        const auto length = unsigned(std::min(slice, content.size() - at));
        ok = zipWriteInFileInZip(zip, content.data() + at, length) == ZIP_OK;
    }
    if (ok)
        ok = zipCloseFileInZip(zip) == ZIP_OK;
    // The central directory is written on close; an archive without it is no archive.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    if (!ok || !closed || file.failed)
        return fail<QByteArray>(failure, Failure::Compress);
    if (failure)
        *failure = Failure::None;
    return archive;
}

std::optional<QByteArray> readDocument(QByteArrayView archive, const QByteArray &memberName, qint64 maxBytes,
                                       Failure *failure, const Inspector &inspect)
{
    if (!endRecordIsWhole(archive))
        return fail<QByteArray>(failure, Failure::NotAnArchive);
    MemoryFile file;
    file.input = archive;
    zlib_filefunc64_def callbacks = callbacksFor(&file);
    OpenArchive zip;
    zip.handle = unzOpen2_64("memory", &callbacks);
    if (!zip.handle)
        return fail<QByteArray>(failure, Failure::NotAnArchive);

    // Pick the member by its name only; a name is never turned into a path.
    std::optional<unz64_file_pos> named;
    std::optional<unz64_file_pos> onlyFile;
    int files = 0;
    for (int status = unzGoToFirstFile(zip.handle); status == UNZ_OK; status = unzGoToNextFile(zip.handle)) {
        unz_file_info64 info{};
        char name[512];
        if (unzGetCurrentFileInfo64(zip.handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail<QByteArray>(failure, Failure::NotAnArchive);
        const QByteArrayView entryName(name, qsizetype(std::min<uLong>(info.size_filename, sizeof name - 1)));
        unz64_file_pos position{};
        unzGetFilePos64(zip.handle, &position);
        if (!named && info.size_filename < sizeof name && entryName == memberName)
            named = position;
        if (!entryName.endsWith('/')) {
            ++files;
            onlyFile = position;
        }
    }
    if (!named && files != 1)
        return fail<QByteArray>(failure, Failure::NoDocument);
    unz64_file_pos chosen = named ? *named : *onlyFile;
    if (unzGoToFilePos64(zip.handle, &chosen) != UNZ_OK)
        return fail<QByteArray>(failure, Failure::NotAnArchive);

    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail<QByteArray>(failure, Failure::NotAnArchive);
    if (info.uncompressed_size > ZPOS64_T(maxBytes))
        return fail<QByteArray>(failure, Failure::TooLarge);
    const bool encrypted = (info.flag & 1) != 0;
    if (encrypted || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
        return fail<QByteArray>(failure, Failure::Damaged);
    if (unzOpenCurrentFile(zip.handle) != UNZ_OK)
        return fail<QByteArray>(failure, Failure::Damaged);
    zip.memberOpen = true;

    // The declared size only sizes the buffer, and no further than deflate can expand what
    // is there (about 1032 to 1); the limit holds for what actually inflates.
    constexpr qint64 deflateMaxRatio = 1032;
    const qint64 expected = std::min<qint64>(qint64(info.uncompressed_size), qint64(archive.size()) * deflateMaxRatio);
    // Inflated straight into a buffer of the expected size: an honest member fills it exactly
    // and is never copied again. Growing it by slices would move the whole document once it
    // outgrew the reserve, which cost more than the inflating itself.
    QByteArray content(qsizetype(expected), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // The reader takes an unsigned count; an inspector sees small pieces, so that it can
        // stop the reading early.
        const qsizetype slice = inspect ? qsizetype(1) << 20 : qsizetype(1) << 30;
        char probe[4096];
        const bool full = filled == content.size();
        // A full buffer is only outgrown by a member that inflates beyond what its header
        // declares: a small read tells, without growing the buffer for the honest one.
        char *into = full ? probe : content.data() + filled;
        const auto room = unsigned(full ? qsizetype(sizeof probe) : std::min(slice, content.size() - filled));
        const int read = unzReadCurrentFile(zip.handle, into, room);
        if (read < 0)
            return fail<QByteArray>(failure, Failure::Damaged);
        if (read == 0)
            break;
        if (filled + read > maxBytes)
            return fail<QByteArray>(failure, Failure::TooLarge);
        if (full) {
            content.resize(std::min<qsizetype>(qsizetype(maxBytes), std::max<qsizetype>(filled * 2, filled + read)));
            std::memcpy(content.data() + filled, probe, size_t(read));
        }
        if (inspect && !inspect(QByteArrayView(content.constData() + filled, read), expected))
            return fail<QByteArray>(failure, Failure::Refused);
        filled += read;
    }
    // minizip checks the CRC only when the declared size was reached: a member that ends
    // short of it would be taken unchecked.
    if (quint64(filled) != info.uncompressed_size)
        return fail<QByteArray>(failure, Failure::Damaged);
    content.truncate(filled);
    zip.memberOpen = false;
    // Reports a CRC that does not match what was inflated.
    if (unzCloseCurrentFile(zip.handle) != UNZ_OK)
        return fail<QByteArray>(failure, Failure::Damaged);
    if (failure)
        *failure = Failure::None;
    return content;
}

} // namespace MemoryZip
