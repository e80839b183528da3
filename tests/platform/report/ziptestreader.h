/*
 * Finds the zip's end-of-central-directory record by scanning backwards from the last 22 bytes,
 * then walks the central directory entries it points to. For the first entry whose UTF-8 name
 * equals the one asked for, it reads that entry's local header to find where the data starts.
 * Stored data comes back as it is; anything else is inflated into a buffer of the recorded size.
 * An unreadable file, no end record, no matching name or a failed inflate gives an empty array.
 */
#pragma once

// Reads one member of a zip file (xlsx and odt are zip files), so that tests
// can look at what an export wrote without an outside tool.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <zlib.h>

namespace ZipTestReader {

inline QByteArray Member(const QString &zipFile, const QString &name)
{
    QFile f(zipFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    // Both readers return 0 past the end of the data, so a damaged archive ends the walk or yields
    // short slices instead of reading beyond the buffer.
    auto u16 = [&](qsizetype at) { return at + 2 <= zip.size() ? qFromLittleEndian<quint16>(zip.constData() + at) : 0; };
    auto u32 = [&](qsizetype at) { return at + 4 <= zip.size() ? qFromLittleEndian<quint32>(zip.constData() + at) : 0u; };
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50)
        --end;
    if (end < 0)
        return {};
    qsizetype at = u32(end + 16);
    for (int i = 0, n = u16(end + 10); i < n && u32(at) == 0x02014b50; ++i) {
        const int method = u16(at + 10);
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const int nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
        const qsizetype local = u32(at + 42);
        const QByteArray memberName = zip.mid(at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;
        if (QString::fromUtf8(memberName) != name)
            continue;
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0)
            return raw;
        QByteArray out(qsizetype(size), '\0');
        z_stream s{};
        // -MAX_WBITS asks zlib for raw deflate data with no zlib header or checksum, the form zip
        // uses for deflated members.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            return {};
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        s.avail_in = uInt(raw.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = uInt(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        return rc == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}

} // namespace ZipTestReader
