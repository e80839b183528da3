/*
 * Implements the client's side of the terminal protocol: payload building and checksum, TCP
 * framing and stream splitting, time stamp fields, text fields, and the attendance, user and
 * template record layouts. Incoming TCP bytes are appended to a StreamReader, Next takes whole
 * payloads from it and ParsePayload splits them. Outgoing payloads come from BuildPayload and, for
 * TCP, from Frame. For a list read, ListSize gives the byte count, PickRecordSize chooses the
 * layout, and DecodeAttendance or DecodeUser reads each entry. DecodeTemplates walks entries sized
 * by their own headers.
 */
#include "terminalcodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace TerminalCodec {

namespace {
QByteArray readRequest(char table, char kind)
{
    QByteArray d(11, '\0');
    // The three read requests share this 11-byte shape and differ only in bytes 1 and 3; every
    // other byte stays zero.
    d[0] = 1;
    d[1] = table;
    d[3] = kind;
    return d;
}
} // namespace

QByteArray ReadRequestAttendance()
{
    return readRequest(0x0d, 0);
}
QByteArray ReadRequestUsers()
{
    return readRequest(0x09, 0x05);
}
QByteArray ReadRequestTemplates()
{
    return readRequest(0x07, 0x02);
}

quint16 Get16(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 Get32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void Put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void Put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

quint16 Checksum(const QByteArray &payload)
{
    quint32 sum = 0;
    const qsizetype n = payload.size();
    for (qsizetype i = 0; i < n; i += 2) {
        if (i == 2)
            continue; // the checksum word itself
        const quint32 lo = uchar(payload[i]);
        const quint32 hi = i + 1 < n ? uchar(payload[i + 1]) : 0;
        sum += lo | (hi << 8);
    }
    // The loop folds until no carry remains: 0x2FFFD becomes 0xFFFD + 2 = 0xFFFF. A fold can carry
    // again, which is why this is a loop.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum & 0xffff);
}

QByteArray BuildPayload(quint16 command, quint16 session, quint16 reply, const QByteArray &data)
{
    QByteArray p;
    p.reserve(PayloadHeaderSize + data.size());
    Put16(p, command);
    // Zero placeholder: Checksum skips bytes 2 and 3, so filling them in afterwards does not
    // change the sum.
    Put16(p, 0);
    Put16(p, session);
    Put16(p, reply);
    p.append(data);
    const quint16 sum = Checksum(p);
    p[2] = char(sum & 0xff);
    p[3] = char(sum >> 8);
    return p;
}

QByteArray Frame(const QByteArray &payload)
{
    QByteArray f;
    f.reserve(StreamHeaderSize + payload.size());
    Put32(f, StartMark);
    Put32(f, quint32(payload.size()));
    f.append(payload);
    return f;
}

std::optional<Packet> ParsePayload(const QByteArray &payload, bool *ChecksumOk)
{
    if (payload.size() < PayloadHeaderSize)
        return std::nullopt;
    Packet p;
    const char *d = payload.constData();
    p.Command = Get16(d);
    p.Checksum = Get16(d + 2);
    p.Session = Get16(d + 4);
    p.Reply = Get16(d + 6);
    p.Data = payload.mid(PayloadHeaderSize);
    if (ChecksumOk)
        *ChecksumOk = Checksum(payload) == p.Checksum;
    return p;
}

std::optional<QByteArray> StreamReader::Next()
{
    if (m_buffer.size() < StreamHeaderSize)
        return std::nullopt;
    if (Get32(m_buffer.constData()) != StartMark)
        throw std::runtime_error("no packet start mark in the stream");
    const quint32 length = Get32(m_buffer.constData() + 4);
    // The length is checked before waiting for the body, so an oversized claim fails at once
    // instead of being buffered.
    if (length > quint32(MaxPayload))
        throw std::runtime_error("packet longer than allowed");
    if (m_buffer.size() < StreamHeaderSize + qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(StreamHeaderSize, length);
    // Only the consumed payload is removed and bytes of the next one stay, so callers loop on Next
    // until it returns nullopt.
    m_buffer.remove(0, StreamHeaderSize + length);
    return payload;
}

TimeFields DecodeTime(quint32 stamp)
{
    TimeFields f;
    f.Second = int(stamp % 60);
    stamp /= 60;
    f.Minute = int(stamp % 60);
    stamp /= 60;
    f.Hour = int(stamp % 24);
    stamp /= 24;
    // Day and month are stored zero-based, hence the +1: 777982830 decodes to 2024-03-15 10:20:30.
    f.Day = int(stamp % 31) + 1;
    stamp /= 31;
    f.Month = int(stamp % 12) + 1;
    stamp /= 12;
    f.Year = int(stamp) + 2000;
    return f;
}

QByteArray FixedText(const QString &text, int width)
{
    QByteArray bytes = text.toUtf8();
    // width - 1 keeps room for at least one zero: width 24 allows 23 text bytes.
    if (bytes.size() > width - 1) {
        qsizetype cut = width - 1;
        // Do not split a UTF-8 sequence: step back over continuation bytes.
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        // Cutting at a continuation byte would leave half a character. With width 9 and "ABCDEFGé"
        // (9 bytes), cut moves from 8 to 7 and the é is dropped whole.
        bytes.truncate(cut);
    }
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

QString FieldText(const char *p, int width)
{
    int n = 0;
    // The field ends at its first zero or, when it is full, after width bytes.
    while (n < width && p[n] != '\0')
        ++n;
    QByteArray raw(p, n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    // A field the terminal filled to the brim may end in the middle of a
    // character: its whole characters are kept, the cut one dropped.
    qsizetype lead = raw.size() - 1;
    // The scan looks back at most three bytes for the lead byte of the last character, since a
    // UTF-8 character has at most four.
    while (lead > 0 && lead > raw.size() - 4 && (uchar(raw[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar first = uchar(raw.isEmpty() ? 0 : raw[lead]);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // Only a lead byte whose character needs more bytes than remain counts as cut. Raw ending in
    // E4 B8 needs 3 bytes but has 2, so the text before the E4 is decoded.
    if (length > 1 && raw.size() - lead < length) {
        QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = whole.decode(QByteArrayView(raw).first(lead));
        if (!whole.hasError())
            return text;
    }
    // Any other invalid UTF-8, or a cut text whose earlier part is invalid too, is read as Latin-1
    // so that no byte is lost.
    return QString::fromLatin1(raw);
}

bool IsAttendanceRecordSize(int size)
{
    return size == AttendanceRecordSize || size == AttendanceRecordSizeExtended || size == AttendanceRecordSizeShort;
}

bool IsUserRecordSize(int size)
{
    return size == UserRecordSize || size == UserRecordSizeShort;
}

int PickRecordSize(quint32 Bytes, std::optional<quint32> Count, std::initializer_list<int> Sizes)
{
    // Bytes 400 with Count 10 gives 40 directly, and Count 25 gives 16. A count of 0, or one that
    // does not divide Bytes, falls through.
    if (Count && *Count > 0 && Bytes % *Count == 0) {
        const quint32 each = Bytes / *Count;
        for (int size : Sizes)
            if (quint32(size) == each)
                return size;
    }
    int best = 0;
    // Without a usable count the largest dividing size wins: 48 bytes among 40, 16 and 8 gives 16,
    // and 0 bytes gives the largest size, since every size divides 0.
    for (int size : Sizes)
        if (Bytes % quint32(size) == 0)
            best = std::max(best, size);
    return best;
}

AttendanceRecord DecodeAttendance(const char *entry, int Size)
{
    AttendanceRecord r;
    // Any Size other than the 8- and 16-byte ones is read as the 40-byte layout.
    if (Size == AttendanceRecordSizeShort) {
        r.UserSn = Get16(entry);
        r.VerifyType = uchar(entry[2]);
        r.Time = Get32(entry + 3);
        r.VerifyState = uchar(entry[7]);
        return r;
    }
    if (Size == AttendanceRecordSizeExtended) {
        r.UserId = QString::number(Get32(entry));
        r.Time = Get32(entry + 4);
        r.VerifyType = uchar(entry[8]);
        r.VerifyState = uchar(entry[9]);
        // Bytes 10 and 11 are the reserved pair and are skipped.
        r.WorkCode = Get32(entry + 12);
        return r;
    }
    r.UserSn = Get16(entry);
    r.UserId = FieldText(entry + 2, UserIdWidth);
    r.VerifyType = uchar(entry[26]);
    r.Time = Get32(entry + 27);
    r.VerifyState = uchar(entry[31]);
    return r;
}

namespace {
// The permission byte: bit 0 set = disabled, bits 1-3 the level as
// 000 user, 001 enroller, 011 administrator, 111 super administrator.
constexpr int kLevelBits[4] = {0, 1, 3, 7};

int levelOf(int bits)
{
    for (int i = 0; i < 4; ++i)
        if (kLevelBits[i] == bits)
            return i;
    return bits; // an unknown pattern travels as it is
}

int bitsOf(int level)
{
    // A level outside 0 to 3 keeps its low three bits: 5 writes pattern 5.
    return level >= 0 && level < 4 ? kLevelBits[level] : (level & 7);
}
} // namespace

bool UserIdFits(const QString &Id, int Size)
{
    if (Id.isEmpty())
        return false;
    if (Size == UserRecordSizeShort) {
        bool ok = false;
        const quint32 n = Id.toUInt(&ok);
        // The id must round-trip exactly: "007" reads as 7 but prints as "7", and "4294967296"
        // overflows, so both are refused.
        return ok && QString::number(n) == Id;
    }
    // The limit counts UTF-8 bytes, not characters.
    return Id.toUtf8().size() <= UserIdWidth;
}

QByteArray EncodeUser(const UserRecord &u, int Size)
{
    if (!UserIdFits(u.UserId, Size))
        throw std::invalid_argument("user id does not fit the user record");
    const bool isShort = Size == UserRecordSizeShort;
    const int pwdWidth = isShort ? 5 : 8;
    QByteArray e;
    e.reserve(Size);
    Put16(e, u.Sn);
    e.append(char((bitsOf(u.Privilege) << 1) | (u.Enabled ? 0 : 1)));
    // The password is cut in bytes; one of exactly pwdWidth bytes gets no terminating zero.
    QByteArray pwd = u.Password.left(pwdWidth);
    pwd.append(QByteArray(pwdWidth - pwd.size(), '\0'));
    e.append(pwd);
    if (isShort) {
        // The name fills its eight bytes; a zero ends a shorter one.
        e.append(FixedText(u.Name, 9).left(8));
        Put32(e, u.Card);
        e.append('\0');
        e.append('\1'); // group
        Put16(e, 0);     // time zones
        Put32(e, u.UserId.toUInt());
        return e;
    }
    e.append(FixedText(u.Name, 24));
    Put32(e, u.Card);
    // These nine fixed bytes sit between the card and the id, so the total is 2+1+8+24+4+9+24 =
    // 72.
    e.append(QByteArray::fromHex("010000000000000000"));
    QByteArray id = u.UserId.toUtf8();
    // UserIdFits above guarantees at most 24 bytes, so the padding count is never negative.
    id.append(QByteArray(UserIdWidth - id.size(), '\0'));
    e.append(id);
    return e;
}

UserRecord DecodeUser(const char *entry, int Size)
{
    const bool isShort = Size == UserRecordSizeShort;
    const int pwdWidth = isShort ? 5 : 8;
    UserRecord u;
    u.Sn = Get16(entry);
    const int token = uchar(entry[2]);
    // Bit 0 set means disabled; bits 1 to 3 carry the level pattern.
    u.Enabled = (token & 1) == 0;
    u.Privilege = levelOf((token >> 1) & 7);
    int n = 0;
    while (n < pwdWidth && entry[3 + n] != '\0')
        ++n;
    // The password is kept as raw bytes, not decoded as text.
    u.Password = QByteArray(entry + 3, n);
    if (isShort) {
        u.Name = FieldText(entry + 8, 8);
        u.Card = Get32(entry + 16);
        u.UserId = QString::number(Get32(entry + 24));
        return u;
    }
    u.Name = FieldText(entry + 11, 24);
    u.Card = Get32(entry + 35);
    u.UserId = FieldText(entry + 48, UserIdWidth);
    return u;
}

bool DecodeTemplates(const QByteArray &data, QList<TemplateRecord> &out)
{
    const quint32 size = ListSize(data);
    // The declared size must fit in the bytes after the size word.
    if (data.size() < 4 || qsizetype(size) > data.size() - 4)
        return false;
    const char *p = data.constData() + 4;
    qsizetype pos = 0;
    while (pos < qsizetype(size)) {
        if (pos + 6 > qsizetype(size))
            return false;
        const quint16 entry = Get16(p + pos);
        // An entry under 6 bytes cannot hold its own header and would leave pos stuck, and one
        // running past size cannot be read, so either ends decoding. Entries decoded before such a
        // failure stay appended to out.
        if (entry < 6 || pos + entry > qsizetype(size))
            return false;
        TemplateRecord t;
        t.UserSn = Get16(p + pos + 2);
        t.Finger = uchar(p[pos + 4]);
        t.Flag = uchar(p[pos + 5]);
        t.Template = QByteArray(p + pos + 6, entry - 6);
        out.append(t);
        // A list of size 518 holding one 512-byte template ends after one entry, with pos at 518.
        pos += entry;
    }
    return true;
}

// Fewer than four bytes read as an empty list.
quint32 ListSize(const QByteArray &data)
{
    // The first word is the size; the word after it reads zero for a small
    // list and holds the upper half of a list of 64 KiB or more.
    return data.size() >= 4 ? Get32(data.constData()) : 0;
}

QHostAddress ParseAddress(const QString &text)
{
    const QString t = text.trimmed();
    const QStringList groups = t.split(QLatin1Char('.'));
    if (groups.size() == 4) {
        quint32 ip = 0;
        for (const QString &g : groups) {
            const QString s = g.trimmed();
            bool ok = false;
            const int v = s.toInt(&ok, 10);
            // Each group must be 1 to 3 decimal digits without a sign, so "001" is 1, while
            // "1..2.3", "+1" or "256" makes the whole address null.
            if (s.isEmpty() || s.size() > 3 || !ok || v < 0 || v > 255 || s.startsWith(QLatin1Char('+'))
                || s.startsWith(QLatin1Char('-')))
                return QHostAddress();
            ip = (ip << 8) | quint32(v);
        }
        return QHostAddress(ip);
    }
    QHostAddress other;
    // Text without four groups is accepted only when it contains a colon and parses, so a host
    // name or "10.1.1" gives a null address.
    if (t.contains(QLatin1Char(':')) && other.setAddress(t))
        return other;
    return QHostAddress();
}

} // namespace TerminalCodec
