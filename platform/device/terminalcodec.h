#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

/// The packets of the terminals' binary protocol (TCP and UDP, port 4370 by
/// default), shared by the network client and the terminal simulator.
///
/// A packet's payload is: command or reply code, checksum, session id and
/// reply number (four little-endian 16-bit words), then the command's data.
/// Over TCP each payload travels behind an 8-byte stream header (start mark
/// 50 50 82 7D, the payload's length as a little-endian 32-bit word) that
/// marks where it begins and ends in the stream; a UDP datagram carries the
/// payload alone.
namespace TerminalCodec {

// Commands.
inline constexpr quint16 CmdConnect = 1000;
inline constexpr quint16 CmdExit = 1001;
inline constexpr quint16 CmdEnableDevice = 1002;
inline constexpr quint16 CmdDisableDevice = 1003;
inline constexpr quint16 CmdRefreshData = 1013;
inline constexpr quint16 CmdAuth = 1102;
inline constexpr quint16 CmdPrepareData = 1500;
inline constexpr quint16 CmdData = 1501;
inline constexpr quint16 CmdFreeData = 1502;
inline constexpr quint16 CmdDataWrrq = 1503;
inline constexpr quint16 CmdDataRdy = 1504;
inline constexpr quint16 CmdUserWrq = 8;
inline constexpr quint16 CmdUserTempRrq = 9;
inline constexpr quint16 CmdOptionsWrq = 12;
inline constexpr quint16 CmdAttLogRrq = 13;
inline constexpr quint16 CmdGetTime = 201;
inline constexpr quint16 CmdClearData = 14;
inline constexpr quint16 CmdClearAttLog = 15;
inline constexpr quint16 CmdTmpWrite = 87;
inline constexpr quint16 CmdChecksumBuffer = 119;
inline constexpr quint16 CmdGetFreeSizes = 50;
inline constexpr quint16 CmdRegEvent = 500;
// Replies.
inline constexpr quint16 AckOk = 2000;
inline constexpr quint16 AckError = 2001;
inline constexpr quint16 AckData = 2002;
inline constexpr quint16 AckUnauth = 2005;
inline constexpr quint16 AckUnknown = 65535;

/// The stream header's start mark.
inline constexpr quint32 StartMark = 0x7D825050;
inline constexpr int StreamHeaderSize = 8;
inline constexpr int PayloadHeaderSize = 8;

/// The data of a large-data read (CMD_DATA_WRRQ) naming what is read.
QByteArray ReadRequestAttendance();
QByteArray ReadRequestUsers();
QByteArray ReadRequestTemplates();

/// Sizes of the records inside a large-data read. Firmware keeps its
/// attendance log in one of three layouts and its users in one of two; the
/// largest of each is the current one.
inline constexpr int AttendanceRecordSize = 40;
inline constexpr int AttendanceRecordSizeExtended = 16;
inline constexpr int AttendanceRecordSizeShort = 8;
inline constexpr int UserRecordSize = 72;
inline constexpr int UserRecordSizeShort = 28;
bool IsAttendanceRecordSize(int size);
bool IsUserRecordSize(int size);

/// The reply to CMD_GET_FREE_SIZES: little-endian 32-bit counters, the
/// number of users at byte 16 and of attendance records at byte 32.
inline constexpr int FreeSizesUsersAt = 16;
inline constexpr int FreeSizesLogsAt = 32;
inline constexpr int FreeSizesSize = 92;

/// The record size of a list of Bytes bytes: Bytes / Count when the terminal
/// told its record count and that is one of Sizes; otherwise the largest of
/// Sizes that divides Bytes. 0 when no size fits.
int PickRecordSize(quint32 Bytes, std::optional<quint32> Count, std::initializer_list<int> Sizes);

struct Packet
{
    quint16 Command = 0;
    quint16 Checksum = 0;
    quint16 Session = 0;
    quint16 Reply = 0;
    QByteArray Data;
};

/// The checksum of a payload whose checksum word is ignored: the sum of its
/// little-endian 16-bit words (an odd last byte padded with zero), the carries
/// added back into the low word until the sum fits 16 bits (a sum may carry
/// again after the first fold), and the ones' complement of that.
quint16 Checksum(const QByteArray &payload);

/// A payload with its checksum filled in.
QByteArray BuildPayload(quint16 command, quint16 session, quint16 reply, const QByteArray &data = {});
/// A payload behind its TCP stream header.
QByteArray Frame(const QByteArray &payload);
/// Splits a payload into its fields; nullopt when it is shorter than its
/// header. ChecksumOk tells whether the checksum word matches the rest.
std::optional<Packet> ParsePayload(const QByteArray &payload, bool *ChecksumOk = nullptr);

/// Collects a TCP byte stream and hands out whole payloads.
class StreamReader
{
public:
    void Append(const QByteArray &bytes) { m_buffer.append(bytes); }
    /// The next whole payload, or nullopt while it has not fully arrived.
    /// Raises std::runtime_error when the stream is not the protocol (no
    /// start mark, or a length beyond MaxPayload).
    std::optional<QByteArray> Next();
    void Clear() { m_buffer.clear(); }

    static constexpr int MaxPayload = 16 * 1024 * 1024;

private:
    QByteArray m_buffer;
};

/// The terminals' time stamp: seconds counted in months of 31 days and years
/// of 12 such months since the start of 2000.
/// The fields of a time stamp (the date may be impossible, 31 February).
struct TimeFields
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TimeFields DecodeTime(quint32 stamp);

/// The width of the user id text of the 40-byte attendance and 72-byte user
/// layouts: an id of up to this many bytes, zero-padded.
inline constexpr int UserIdWidth = 24;

/// One attendance record. The 40-byte layout: user sn, user id (24 bytes of
/// text), verify type, time, verify state, 8 reserved bytes. The 16-byte
/// layout: user id as a 32-bit number, time, verify type, verify state, 2
/// reserved bytes, work code. The 8-byte layout: user sn, verify type, time,
/// verify state; it carries no user id (UserId empty), that is found through
/// the user with that sn.
struct AttendanceRecord
{
    quint16 UserSn = 0;
    QString UserId;
    int VerifyType = 0;
    quint32 Time = 0;
    int VerifyState = 0;
    quint32 WorkCode = 0;
};
/// Size is one of the attendance record sizes.
AttendanceRecord DecodeAttendance(const char *entry, int Size = AttendanceRecordSize);

/// One user. Privilege is the level: 0 user, 1 enroller, 2 administrator,
/// 3 super administrator. The 72-byte layout: sn, permission byte, password
/// (8), name (24), card, 9 fixed bytes, user id (9 bytes of text), 15 zero
/// bytes. The 28-byte layout: sn, permission byte, password (5), name (8),
/// card, a zero byte, group, time zones (16 bits), user id as a 32-bit
/// number.
struct UserRecord
{
    quint16 Sn = 0;
    QString UserId;
    QString Name;
    QByteArray Password;
    int Privilege = 0;
    bool Enabled = true;
    quint32 Card = 0;
};
/// True when Id can be written into the user layout of Size bytes as it is:
/// at most UserIdWidth bytes of text in the 72-byte layout, a number of 32
/// bits written without leading zeros in the 28-byte one. An id that does
/// not fit is never cut (a cut id is another employee's).
bool UserIdFits(const QString &Id, int Size);
/// Raises std::invalid_argument when the user's id does not fit.
QByteArray EncodeUser(const UserRecord &u, int Size = UserRecordSize);
UserRecord DecodeUser(const char *entry, int Size = UserRecordSize);

/// One template of the template list: user, finger, flag and the template.
struct TemplateRecord
{
    quint16 UserSn = 0;
    int Finger = 0;
    int Flag = 1;
    QByteArray Template;
};
/// The templates of a template list's data; false when an entry runs past
/// the end.
bool DecodeTemplates(const QByteArray &data, QList<TemplateRecord> &out);

/// The size word at the start of a list's data (its first four bytes): the
/// number of bytes of entries that follow.
quint32 ListSize(const QByteArray &data);

// Little-endian helpers.
quint16 Get16(const char *p);
quint32 Get32(const char *p);
void Put16(QByteArray &out, quint16 v);
void Put32(QByteArray &out, quint32 v);

/// A fixed-width, zero-padded text field; a text that is too long is cut at
/// a character boundary so that at least one terminating zero remains.
QByteArray FixedText(const QString &text, int width);
/// The text of a zero-terminated field (UTF-8, or Latin-1 when it is not);
/// a UTF-8 character cut off at the field's end is dropped, the characters
/// before it kept.
QString FieldText(const char *p, int width);

/// A dotted IPv4 address whose groups may be written with leading zeros
/// ("192.168.001.020" is 192.168.1.20, never octal), or any other address
/// the resolver takes. Null address when the text is no valid IPv4 address
/// and not an IPv6 address either.
QHostAddress ParseAddress(const QString &text);

} // namespace TerminalCodec
