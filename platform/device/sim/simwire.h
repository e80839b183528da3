#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

/// The terminal simulator's own reading and writing of the terminals'
/// binary protocol, written from the public description of the packets and
/// records: it shares only the command numbers and record sizes with the
/// program's client, never the code that packs and unpacks, so a fault in
/// either shows up as a disagreement between the two.
namespace SimWire {

/// Ones' complement checksum of a payload (its checksum word, bytes 2 and 3,
/// left out): 16-bit little-endian words, an odd last byte as the low byte of
/// a word, every carry added back at once.
quint16 Sum(const QByteArray &payload);

/// A payload: command, checksum, session, reply number, data.
QByteArray Payload(quint16 command, quint16 session, quint16 reply, const QByteArray &data = {});

struct Request
{
    quint16 Command = 0;
    quint16 Session = 0;
    quint16 Reply = 0;
    QByteArray Data;
    bool SumOk = false;
};
/// Nullopt when the payload is shorter than its 8-byte header.
std::optional<Request> Read(const QByteArray &payload);

/// TCP: a payload behind the stream header (50 50 82 7D, 32-bit length).
QByteArray Wrap(const QByteArray &payload);

/// Cuts a TCP byte stream into payloads.
class Unwrapper
{
public:
    void Feed(const QByteArray &bytes) { m_pending += bytes; }
    /// The next whole payload; nullopt while incomplete. Bad is set (and
    /// nothing more is handed out) when the stream is not the protocol.
    std::optional<QByteArray> Take(bool &Bad);

private:
    QByteArray m_pending;
};

/// Time stamps: ((((year-2000)*12 + month-1)*31 + day-1)*24 + hour)*60 ... seconds.
quint32 Stamp(const QDateTime &when);
QDateTime FromStamp(quint32 stamp);

/// One attendance record as the simulator keeps it.
struct Log
{
    quint16 Sn = 0;
    QByteArray Id; // the user id text as the terminal stores it
    quint8 Verify = 1;
    quint32 Time = 0;
    quint8 State = 0;
    quint32 WorkCode = 0;
};
/// Packs a record in one of the public layouts:
///   40 bytes "<H24sB4sB8s": sn, id text, verify type, time, state, reserved
///   16 bytes "<I4sBB2sI":   id number, time, verify type, state, reserved, work code
///    8 bytes "<HB4sB":      sn, verify type, time, state
QByteArray PackLog(const Log &r, int size);
/// The 40-byte layout back (the simulator's own store).
Log UnpackLog40(const char *p);

/// One user as the simulator keeps it.
struct User
{
    quint16 Sn = 0;
    quint8 Permission = 0; // bit 0 disabled, bits 1-3 the level pattern
    QByteArray Password;
    QByteArray Name;
    quint32 Card = 0;
    QByteArray Id;
};
/// Level 0 user, 1 enroller, 2 administrator, 3 super administrator.
quint8 PermissionOf(int level, bool enabled);
int LevelOf(quint8 permission);
/// 72 bytes "<HB8s24sIx7sx24s": sn, permission, password, name, card, pad,
/// group (7), pad, id text. 28 bytes "<HB5s8sIxBhI": sn, permission,
/// password, name, card, pad, group, time zone, id number.
QByteArray PackUser(const User &u, int size);
User UnpackUser(const QByteArray &raw);

/// A template list entry: entry size, user sn, finger, flag, template.
QByteArray PackTemplate(quint16 sn, int finger, int flag, const QByteArray &tmpl);

/// A list's data: 32-bit byte count, then the entries.
QByteArray List(const QByteArray &entries);

void PutU16(QByteArray &out, quint16 v);
void PutU32(QByteArray &out, quint32 v);
quint16 U16(const QByteArray &b, int at);
quint32 U32(const QByteArray &b, int at);

} // namespace SimWire
