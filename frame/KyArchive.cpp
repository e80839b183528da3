#include "KyArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <zlib.h>

EArchiveError::EArchiveError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

constexpr qint64 kChunk = 64 * 1024;
/// A member name is a file name; anything longer is not one and is not read.
constexpr qint32 kMaxNameLength = 4096;

[[noreturn]] void Fail(const QString &message)
{
    throw EArchiveError(message);
}

/// What a failed write, open or rename of a file says to the user: a full
/// disk and a folder without the right to write are named as such.
QString Cause(int err, const QString &fallback)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disk penuh");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("tidak ada izin menulis di folder itu");
    default:
        return fallback;
    }
}

void WriteAll(QIODevice &out, const char *data, qint64 size, const QString &name)
{
    errno = 0;
    if (out.write(data, size) != size) {
        const int err = errno;
        Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(name, Cause(err, out.errorString())));
    }
}

void WriteInt32(QIODevice &out, qint32 value, const QString &name)
{
    const qint32 le = qToLittleEndian(value);
    WriteAll(out, reinterpret_cast<const char *>(&le), sizeof le, name);
}

void OpenArchive(QSaveFile &archive, const QString &name)
{
    errno = 0;
    // Unbuffered: a write that fails says why at once (errno).
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int err = errno;
        Fail(QStringLiteral("%1 tidak dapat dibuat: %2").arg(name, Cause(err, archive.errorString())));
    }
}

void CommitArchive(QSaveFile &archive, const QString &name)
{
    errno = 0;
    if (!archive.commit()) {
        const int err = errno;
        Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(name, Cause(err, archive.errorString())));
    }
}

qint32 ReadInt32(QIODevice &in, const QString &archive)
{
    qint32 le = 0;
    if (in.read(reinterpret_cast<char *>(&le), sizeof le) != qint64(sizeof le))
        Fail(QStringLiteral("Arsip %1 rusak: berakhir terlalu awal").arg(archive));
    return qFromLittleEndian(le);
}

/// A member name that stays a plain file name inside the target folder.
bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

/// Ends a zlib stream however its use ends.
struct DeflateStream
{
    z_stream z{};
    DeflateStream()
    {
        if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
            Fail(QStringLiteral("Kompresi tidak dapat dimulai: %1").arg(QString::fromLatin1(z.msg ? z.msg : "")));
    }
    ~DeflateStream() { deflateEnd(&z); }
};

struct InflateStream
{
    z_stream z{};
    InflateStream()
    {
        if (inflateInit(&z) != Z_OK)
            Fail(QStringLiteral("Dekompresi tidak dapat dimulai: %1").arg(QString::fromLatin1(z.msg ? z.msg : "")));
    }
    ~InflateStream() { inflateEnd(&z); }
};

/// Compresses everything Read gives (up to Max bytes a call, 0 at the end)
/// into one zlib stream appended to `out`; returns the number of bytes read.
qint64 DeflateFrom(const std::function<qint64(char *, qint64)> &Read, QIODevice &out, const QString &source,
                   const QString &archive)
{
    DeflateStream d;
    QByteArray input(kChunk, Qt::Uninitialized);
    QByteArray output(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = Read(input.data(), kChunk);
        total += got;
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        d.z.next_in = reinterpret_cast<Bytef *>(input.data());
        d.z.avail_in = uInt(got);
        do {
            d.z.next_out = reinterpret_cast<Bytef *>(output.data());
            d.z.avail_out = uInt(kChunk);
            if (deflate(&d.z, flush) == Z_STREAM_ERROR)
                Fail(QStringLiteral("%1 tidak dapat dikompresi").arg(source));
            WriteAll(out, output.constData(), kChunk - d.z.avail_out, archive);
        } while (d.z.avail_out == 0);
    } while (flush != Z_FINISH);
    return total;
}

/// Inflates one zlib stream from `in` into `out`, which must receive exactly
/// `size` bytes. Input read past the stream's end belongs to the next member
/// and is given back to `in`.
void InflateMember(QFile &in, QIODevice &out, qint64 size, const QString &member, const QString &archive)
{
    InflateStream d;
    QByteArray input(kChunk, Qt::Uninitialized);
    QByteArray output(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (d.z.avail_in == 0) {
            const qint64 got = in.read(input.data(), kChunk);
            if (got < 0)
                Fail(QStringLiteral("%1 tidak dapat dibaca: %2").arg(archive, in.errorString()));
            if (got == 0)
                Fail(QStringLiteral("Arsip %1 rusak: isi %2 berakhir terlalu awal").arg(archive, member));
            d.z.next_in = reinterpret_cast<Bytef *>(input.data());
            d.z.avail_in = uInt(got);
        }
        d.z.next_out = reinterpret_cast<Bytef *>(output.data());
        d.z.avail_out = uInt(kChunk);
        rc = inflate(&d.z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            Fail(QStringLiteral("Arsip %1 rusak: isi %2 tidak dapat didekompresi (%3)")
                     .arg(archive, member, QString::fromLatin1(d.z.msg ? d.z.msg : zError(rc))));
        const qint64 produced = kChunk - d.z.avail_out;
        if (written + produced > size)
            Fail(QStringLiteral("Arsip %1 rusak: isi %2 melebihi ukurannya").arg(archive, member));
        WriteAll(out, output.constData(), produced, member);
        written += produced;
    }
    if (written != size)
        Fail(QStringLiteral("Arsip %1 rusak: isi %2 lebih pendek dari ukurannya").arg(archive, member));
    if (d.z.avail_in > 0 && !in.seek(in.pos() - d.z.avail_in))
        Fail(QStringLiteral("%1 tidak dapat dibaca: %2").arg(archive, in.errorString()));
}

} // namespace

void PackBackupFiles(const QStringList &Files, const QString &ArchiveName)
{
    if (Files.isEmpty())
        return;
    if (Files.size() > std::numeric_limits<qint32>::max())
        Fail(QStringLiteral("Terlalu banyak file untuk satu arsip"));

    QSaveFile archive(ArchiveName);
    OpenArchive(archive, ArchiveName);
    WriteInt32(archive, qint32(Files.size()), ArchiveName);

    for (const QString &path : Files) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("%1 tidak dapat dibuka: %2").arg(path, in.errorString()));
        const QString name = QFileInfo(path).fileName();
        if (!IsPlainFileName(name))
            Fail(QStringLiteral("%1 tidak dapat diarsipkan: namanya bukan nama file biasa").arg(path));
        const qint64 size = in.size();
        if (size > std::numeric_limits<qint32>::max())
            Fail(QStringLiteral("%1 tidak dapat diarsipkan: ukuran file harus di bawah 2 GiB").arg(path));
        const QByteArray encoded = QFile::encodeName(name);
        WriteInt32(archive, qint32(encoded.size()), ArchiveName);
        WriteAll(archive, encoded.constData(), encoded.size(), ArchiveName);
        WriteInt32(archive, qint32(size), ArchiveName);
        const auto read = [&](char *data, qint64 max) {
            const qint64 got = in.read(data, max);
            if (got < 0)
                Fail(QStringLiteral("%1 tidak dapat dibaca: %2").arg(path, in.errorString()));
            return got;
        };
        if (DeflateFrom(read, archive, path, ArchiveName) != size)
            Fail(QStringLiteral("%1 tidak dapat diarsipkan: file berubah saat dibaca").arg(path));
    }
    CommitArchive(archive, ArchiveName);
}

void PackBackupStream(const QString &ArchiveName, const QString &MemberName,
                      const std::function<qint64(char *, qint64)> &Read)
{
    if (!IsPlainFileName(MemberName))
        Fail(QStringLiteral("%1 tidak dapat diarsipkan: namanya bukan nama file biasa").arg(MemberName));
    QSaveFile archive(ArchiveName);
    OpenArchive(archive, ArchiveName);
    WriteInt32(archive, 1, ArchiveName);
    const QByteArray encoded = QFile::encodeName(MemberName);
    WriteInt32(archive, qint32(encoded.size()), ArchiveName);
    WriteAll(archive, encoded.constData(), encoded.size(), ArchiveName);
    // The size is known at the end: it is written over this place then.
    const qint64 sizeAt = archive.pos();
    WriteInt32(archive, 0, ArchiveName);

    qint64 total = 0;
    const auto read = [&](char *data, qint64 max) {
        const qint64 got = Read(data, max);
        total += got;
        if (total > std::numeric_limits<qint32>::max())
            Fail(QStringLiteral("%1 tidak dapat diarsipkan: ukuran file harus di bawah 2 GiB").arg(MemberName));
        return got;
    };
    DeflateFrom(read, archive, MemberName, ArchiveName);
    const qint64 end = archive.pos();
    if (!archive.seek(sizeAt))
        Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(ArchiveName, archive.errorString()));
    WriteInt32(archive, qint32(total), ArchiveName);
    if (!archive.seek(end))
        Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(ArchiveName, archive.errorString()));
    CommitArchive(archive, ArchiveName);
}

namespace {

/// Refuses a member size that is negative or beyond what the archive's
/// size can sanely hold.
void CheckMemberSize(qint64 size, qint64 archiveSize, const QString &name, const QString &archive)
{
    if (size < 0)
        Fail(QStringLiteral("Arsip %1 rusak: ukuran %2 tercatat %3").arg(archive, name).arg(size));
    if (size > std::max(kMaxBackupRatio * archiveSize, kAlwaysAllowedMember))
        Fail(QStringLiteral("Arsip %1 ditolak: isi %2 tercatat %3 byte, lebih dari %4 kali ukuran arsipnya")
                 .arg(archive, name)
                 .arg(size)
                 .arg(kMaxBackupRatio));
}

/// A sink that takes a member's bytes and keeps none: members that are not
/// extracted are still decompressed, both to find the next member and to
/// find damage before anything is written.
class NullDevice : public QIODevice
{
public:
    NullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len; }
};

/// Walks the members of an open archive in order. At each member's stream,
/// Visit(name, size, stop) gives the device its bytes go to, or null to check
/// and skip them; setting stop ends the walk there, before the stream.
void WalkArchive(QFile &archive, const QString &ArchiveName,
                 const std::function<QIODevice *(const QString &, qint32, bool &)> &Visit)
{
    const qint32 count = ReadInt32(archive, ArchiveName);
    if (count < 0)
        Fail(QStringLiteral("Arsip %1 rusak: jumlah isinya %2").arg(ArchiveName).arg(count));
    for (qint32 i = 0; i < count; ++i) {
        const qint32 length = ReadInt32(archive, ArchiveName);
        if (length <= 0 || length > kMaxNameLength)
            Fail(QStringLiteral("Arsip %1 rusak: panjang nama isinya %2 byte").arg(ArchiveName).arg(length));
        const QByteArray encoded = archive.read(length);
        if (encoded.size() != length)
            Fail(QStringLiteral("Arsip %1 rusak: berakhir terlalu awal").arg(ArchiveName));
        const QString name = QFile::decodeName(encoded);
        if (!IsPlainFileName(name))
            Fail(QStringLiteral("Arsip %1 berisi \"%2\", yang bukan nama file biasa").arg(ArchiveName, name));
        const qint32 size = ReadInt32(archive, ArchiveName);
        CheckMemberSize(size, archive.size(), name, ArchiveName);
        bool stop = false;
        QIODevice *out = Visit(name, size, stop);
        if (stop)
            return;
        NullDevice skip;
        InflateMember(archive, out ? *out : skip, size, name, ArchiveName);
    }
}

void OpenForReading(QFile &archive, const QString &ArchiveName)
{
    if (!archive.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Arsip %1 tidak dapat dibuka: %2").arg(ArchiveName, archive.errorString()));
}

/// Reads every member of an archive in order. For each member, Sink(name)
/// gives the device its bytes go to, or null to check and skip them.
void ReadArchive(const QString &ArchiveName, const std::function<QIODevice *(const QString &)> &Sink)
{
    QFile archive(ArchiveName);
    OpenForReading(archive, ArchiveName);
    WalkArchive(archive, ArchiveName, [&](const QString &name, qint32, bool &) { return Sink(name); });
}

} // namespace

void UnpackBackupFiles(const QString &ArchiveName, const QString &Folder)
{
    // The whole archive is checked first: a refused name or a damaged member
    // leaves nothing behind.
    ReadArchive(ArchiveName, [](const QString &) { return nullptr; });

    const QDir folder(Folder);
    std::vector<std::unique_ptr<QSaveFile>> files;
    ReadArchive(ArchiveName, [&](const QString &name) -> QIODevice * {
        const QString target = folder.filePath(name);
        auto out = std::make_unique<QSaveFile>(target);
        if (!out->open(QIODevice::WriteOnly))
            Fail(QStringLiteral("%1 tidak dapat dibuat: %2").arg(target, out->errorString()));
        files.push_back(std::move(out));
        return files.back().get();
    });
    // A save file replaces its target by renaming: a symlink of that name is
    // replaced, never followed.
    for (auto &f : files)
        if (!f->commit())
            Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(f->fileName(), f->errorString()));
}

bool ExtractBackupMember(const QString &ArchiveName, const QString &MemberName, const QString &TargetFile)
{
    QFile out(TargetFile);
    bool created = false;
    try {
        ReadArchive(ArchiveName, [&](const QString &name) -> QIODevice * {
            if (created || name != MemberName)
                return nullptr;
            // NewOnly creates the file exclusively: an existing file or a
            // symlink of that name is refused, never replaced or followed.
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                Fail(QStringLiteral("%1 tidak dapat dibuat: %2").arg(TargetFile, out.errorString()));
            created = true;
            out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return &out;
        });
        if (created && !out.flush())
            Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(TargetFile, out.errorString()));
    } catch (...) {
        if (created) {
            out.close();
            out.remove();
        }
        throw;
    }
    return created;
}

struct BackupMemberReader::Inflater
{
    InflateStream d;
    QByteArray input = QByteArray(kChunk, Qt::Uninitialized);
    bool ended = false;
};

BackupMemberReader::BackupMemberReader(const QString &ArchiveName, const QString &MemberName)
    : m_file(ArchiveName), m_archive(ArchiveName), m_member(MemberName)
{
    OpenForReading(m_file, ArchiveName);
    WalkArchive(m_file, ArchiveName, [&](const QString &name, qint32 size, bool &stop) -> QIODevice * {
        if (name == MemberName) {
            m_found = stop = true;
            m_size = size;
            m_inflater = std::make_unique<Inflater>();
        }
        return nullptr;
    });
}

BackupMemberReader::~BackupMemberReader() = default;

qint64 BackupMemberReader::Read(char *Data, qint64 Max)
{
    if (!m_inflater || Max <= 0)
        return 0;
    Inflater &f = *m_inflater;
    z_stream &z = f.d.z;
    const qint64 want = std::min<qint64>(Max, kChunk);
    while (!f.ended) {
        if (z.avail_in == 0) {
            const qint64 got = m_file.read(f.input.data(), kChunk);
            if (got < 0)
                Fail(QStringLiteral("%1 tidak dapat dibaca: %2").arg(m_archive, m_file.errorString()));
            if (got == 0)
                Fail(QStringLiteral("Arsip %1 rusak: isi %2 berakhir terlalu awal").arg(m_archive, m_member));
            z.next_in = reinterpret_cast<Bytef *>(f.input.data());
            z.avail_in = uInt(got);
        }
        z.next_out = reinterpret_cast<Bytef *>(Data);
        z.avail_out = uInt(want);
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            Fail(QStringLiteral("Arsip %1 rusak: isi %2 tidak dapat didekompresi (%3)")
                     .arg(m_archive, m_member, QString::fromLatin1(z.msg ? z.msg : zError(rc))));
        const qint64 produced = want - z.avail_out;
        if (m_done + produced > m_size)
            Fail(QStringLiteral("Arsip %1 rusak: isi %2 melebihi ukurannya").arg(m_archive, m_member));
        m_done += produced;
        f.ended = rc == Z_STREAM_END;
        if (f.ended && m_done != m_size)
            Fail(QStringLiteral("Arsip %1 rusak: isi %2 lebih pendek dari ukurannya").arg(m_archive, m_member));
        if (produced > 0)
            return produced;
    }
    return 0;
}
