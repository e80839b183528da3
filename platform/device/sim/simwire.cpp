/*
 * Packs and unpacks the simulator's side of the terminal protocol: little-endian words, the ones'
 * complement checksum, payload headers, the TCP stream header, time stamps and the user,
 * attendance and template record layouts. A received TCP stream passes through Unwrapper::Take
 * into whole payloads, then through Read into a Request whose SumOk the caller checks. Replies are
 * built with Payload and, for TCP, with Wrap. List data is packed entry by entry with PackLog,
 * PackUser or PackTemplate, and List puts its byte count in front.
 */
#include "simwire.h"

namespace SimWire {

namespace {
constexpr quint8 kMark[4] = {0x50, 0x50, 0x82, 0x7D};
constexpr int kMaxPayload = 16 * 1024 * 1024;

/// A text in a fixed field: zero-padded, never longer than the field.
QByteArray field(const QByteArray &text, int width)
{
    // A text of width bytes or more keeps no terminating zero: field("12345678", 8) is the eight
    // characters alone, while field("1", 7) is '1' and six zeros.
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

/// The text of a field up to its first zero.
QByteArray fieldText(const char *p, int width)
{
    const QByteArray raw(p, width);
    const int end = raw.indexOf('\0');
    // A field with no zero in it is returned whole, all width bytes.
    return end < 0 ? raw : raw.left(end);
}

quint16 at16(const char *p)
{
    // Little-endian: bytes 34 12 give 0x1234.
    return quint16(quint8(p[0])) | quint16(quint16(quint8(p[1])) << 8);
}

quint32 at32(const char *p)
{
    return quint32(at16(p)) | (quint32(at16(p + 2)) << 16);
}

// The level patterns of the permission byte's bits 1 to 3.
constexpr quint8 kLevel[4] = {0x0, 0x1, 0x3, 0x7};
} // namespace

void PutU16(QByteArray &out, quint16 v)
{
    out += char(quint8(v));
    out += char(quint8(v >> 8));
}

void PutU32(QByteArray &out, quint32 v)
{
    PutU16(out, quint16(v));
    PutU16(out, quint16(v >> 16));
}

quint16 U16(const QByteArray &b, int at)
{
    return at16(b.constData() + at);
}

quint32 U32(const QByteArray &b, int at)
{
    return at32(b.constData() + at);
}

quint16 Sum(const QByteArray &payload)
{
    quint32 acc = 0;
    for (qsizetype i = 0; i < payload.size(); i += 2) {
        // Bytes 2 and 3 hold the checksum itself, so the sum is the same whether they are still
        // zero or already filled in.
        if (i == 2)
            continue;
        quint32 word = quint8(payload.at(i));
        if (i + 1 < payload.size())
            word += quint32(quint8(payload.at(i + 1))) * 256;
        acc += word;
        // acc is at most 0xFFFF before each addition, so one subtraction is enough: 0xFFFE +
        // 0x0003 = 0x10001 becomes 0x0002.
        if (acc > 0xFFFF)
            acc -= 0xFFFF; // the end-around carry
    }
    // 0xFFFF - acc is the ones' complement of the 16-bit sum.
    return quint16(0xFFFF - acc);
}

QByteArray Payload(quint16 command, quint16 session, quint16 reply, const QByteArray &data)
{
    QByteArray p;
    PutU16(p, command);
    // This is a placeholder for the checksum, overwritten once the rest of the payload is in
    // place.
    PutU16(p, 0);
    PutU16(p, session);
    PutU16(p, reply);
    p += data;
    const quint16 s = Sum(p);
    p[2] = char(quint8(s));
    p[3] = char(quint8(s >> 8));
    return p;
}

std::optional<Request> Read(const QByteArray &payload)
{
    if (payload.size() < 8)
        return std::nullopt;
    Request r;
    r.Command = U16(payload, 0);
    r.Session = U16(payload, 4);
    r.Reply = U16(payload, 6);
    r.Data = payload.sliced(8);
    // A wrong checksum still yields a Request; only SumOk records the mismatch.
    r.SumOk = U16(payload, 2) == Sum(payload);
    return r;
}

QByteArray Wrap(const QByteArray &payload)
{
    QByteArray f(reinterpret_cast<const char *>(kMark), 4);
    PutU32(f, quint32(payload.size()));
    return f + payload;
}

std::optional<QByteArray> Unwrapper::Take(bool &Bad)
{
    Bad = false;
    if (m_pending.size() < 8)
        return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (quint8(m_pending.at(i)) != kMark[i])
            Bad = true;
    const quint32 length = U32(m_pending, 4);
    // A wrong start mark or a length over 16 MiB discards everything buffered, including any later
    // payloads already fed.
    if (Bad || length > quint32(kMaxPayload)) {
        Bad = true;
        m_pending.clear();
        return std::nullopt;
    }
    // Too few bytes so far: the pending bytes wait for the next Feed, so callers loop on Take
    // until it returns nullopt.
    if (m_pending.size() - 8 < qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_pending.mid(8, length);
    m_pending.remove(0, 8 + length);
    return payload;
}

quint32 Stamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // 2024-03-15 10:20:30 steps through 24, 290, 9004, 216106 and 12966380 to reach 777982830.
    quint32 v = quint32(d.year() - 2000);
    v = v * 12 + quint32(d.month() - 1);
    v = v * 31 + quint32(d.day() - 1);
    v = v * 24 + quint32(t.hour());
    v = v * 60 + quint32(t.minute());
    return v * 60 + quint32(t.second());
}

QDateTime FromStamp(quint32 stamp)
{
    const int second = int(stamp % 60);
    const int minute = int(stamp / 60 % 60);
    const int hour = int(stamp / 3600 % 24);
    // The divisors mirror Stamp's radices: 86400 seconds a day, 31 days a month, 12 months a year.
    const int day = int(stamp / 86400 % 31) + 1;
    const int month = int(stamp / (86400u * 31) % 12) + 1;
    const int year = int(stamp / (86400u * 31 * 12)) + 2000;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QByteArray PackLog(const Log &r, int size)
{
    QByteArray e;
    // Each case emits exactly its size: 2+1+4+1 = 8 and 4+4+1+1+2+4 = 16. Any other size falls to
    // the 40-byte layout, 2+24+1+4+1+8.
    switch (size) {
    case 8:
        PutU16(e, r.Sn);
        e += char(r.Verify);
        PutU32(e, r.Time);
        e += char(r.State);
        break;
    case 16:
        // toUInt gives 0 for an id that is not a plain number.
        PutU32(e, r.Id.toUInt());
        PutU32(e, r.Time);
        e += char(r.Verify);
        e += char(r.State);
        e += QByteArray(2, '\0');
        PutU32(e, r.WorkCode);
        break;
    default:
        PutU16(e, r.Sn);
        e += field(r.Id, 24);
        e += char(r.Verify);
        PutU32(e, r.Time);
        e += char(r.State);
        e += QByteArray(8, '\0');
        break;
    }
    return e;
}

Log UnpackLog40(const char *p)
{
    Log r;
    r.Sn = at16(p);
    r.Id = fieldText(p + 2, 24);
    r.Verify = quint8(p[26]);
    r.Time = at32(p + 27);
    r.State = quint8(p[31]);
    return r;
}

quint8 PermissionOf(int level, bool enabled)
{
    // Level 2 when enabled gives pattern 3, shifted to 0x06; disabled it gives 0x07. A level
    // outside 0 to 3 gives pattern 0.
    const quint8 bits = level >= 0 && level < 4 ? kLevel[level] : 0;
    return quint8((bits << 1) | (enabled ? 0 : 1));
}

int LevelOf(quint8 permission)
{
    const quint8 bits = (permission >> 1) & 0x7;
    for (int level = 0; level < 4; ++level)
        if (kLevel[level] == bits)
            return level;
    // A pattern not found in kLevel reads as level 0.
    return 0;
}

QByteArray PackUser(const User &u, int size)
{
    QByteArray e;
    PutU16(e, u.Sn);
    e += char(u.Permission);
    // The short layout adds up to 28 bytes as 2+1+5+8+4+1+1+2+4. The branch below adds up to 72 as
    // 2+1+8+24+4+1+7+1+24.
    if (size == 28) {
        e += field(u.Password, 5);
        e += field(u.Name, 8);
        PutU32(e, u.Card);
        e += '\0';
        e += '\1'; // group
        PutU16(e, 0); // time zone
        PutU32(e, u.Id.toUInt());
        return e;
    }
    e += field(u.Password, 8);
    e += field(u.Name, 24);
    PutU32(e, u.Card);
    e += '\0';
    e += field("1", 7); // group
    e += '\0';
    e += field(u.Id, 24);
    return e;
}

User UnpackUser(const QByteArray &raw)
{
    User u;
    const char *p = raw.constData();
    u.Sn = at16(p);
    u.Permission = quint8(p[2]);
    // Only a raw of exactly 28 bytes takes the short layout. Any other size is read at the 72-byte
    // offsets, where the id text starts at byte 48. Group and time zone are not read back.
    if (raw.size() == 28) {
        u.Password = fieldText(p + 3, 5);
        u.Name = fieldText(p + 8, 8);
        u.Card = at32(p + 16);
        u.Id = QByteArray::number(at32(p + 24));
        return u;
    }
    u.Password = fieldText(p + 3, 8);
    u.Name = fieldText(p + 11, 24);
    u.Card = at32(p + 35);
    u.Id = fieldText(p + 48, 24);
    return u;
}

QByteArray PackTemplate(quint16 sn, int finger, int flag, const QByteArray &tmpl)
{
    QByteArray e;
    // The entry size counts its own 6-byte header: a 512-byte template gives 518.
    PutU16(e, quint16(tmpl.size() + 6));
    PutU16(e, sn);
    e += char(finger);
    e += char(flag);
    return e + tmpl;
}

QByteArray List(const QByteArray &entries)
{
    QByteArray d;
    PutU32(d, quint32(entries.size()));
    return d + entries;
}

} // namespace SimWire
