#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

/// Why a terminal could not be used. The program turns these into its own
/// texts; the device layer knows none.
enum class DeviceFailure {
    None,
    BadAddress, // the address or port is not one
    Refused,    // nothing listens there (TCP and UDP refused)
    NoAnswer,   // no answer in time (switched off, wrong address, blocked)
    CommKey,    // the terminal wants a communication key the program does not have
    Declined,   // the terminal answered the connect with an error
    Broken,     // the link was cut or went silent during the transfer
    Layout,     // the records came whole, but in no layout that can be told for certain
    Damaged,    // a packet came damaged (checksum, length) or made no sense
    SizeRefused, // the terminal refused the size asked for, or announced one beyond reason
    Restarted,  // the terminal no longer knows the session: it restarted meanwhile
    Cancelled,  // the caller stopped the read
    TooLong,    // the read did not end within its overall time
};

/// A failure while talking to a fingerprint terminal: the terminal stopped
/// answering, dropped the connection, answered with an error or with something
/// that is not the protocol. The connection is closed when this is raised.
class EDeviceError : public std::runtime_error
{
public:
    explicit EDeviceError(const QString &message, DeviceFailure kind = DeviceFailure::Broken)
        : std::runtime_error(message.toStdString()), m_kind(kind)
    {
    }
    DeviceFailure Kind() const { return m_kind; }

private:
    DeviceFailure m_kind;
};

/// The operations the program asks of a fingerprint terminal: attendance
/// records, users and their finger templates. Every call names the machine
/// (always 1 in this program); the enrolment number is the employee id as text.
///
/// Results follow one rule: true or false is the terminal's answer (connected,
/// records present, a template on that finger, ...). An operation on a terminal
/// that is not connected answers false. A failure of a live connection (no
/// answer in time, dropped link, a reply that makes no sense) raises
/// EDeviceError, so a caller never mistakes a broken transfer for an empty one:
/// DeviceReadLogs answers false only when the terminal holds no records, and
/// DeviceNextLog answers false only after the last record.
class IFingerDevice
{
public:
    virtual ~IFingerDevice() = default;

    /// Opens the link to the terminal at IPAddress:Port; false when nothing
    /// answers there as a terminal (LastConnectFailure says why).
    virtual bool DeviceConnect(const QString &IPAddress, int Port) = 0;
    /// Why the last DeviceConnect answered false.
    virtual DeviceFailure LastConnectFailure() const { return DeviceFailure::None; }
    virtual bool DeviceRegisterEvents(int MachineNumber, int EventMask) = 0;
    /// Locks (false) or frees (true) the terminal's keypad and scanner.
    virtual bool DeviceEnable(int MachineNumber, bool Enabled) = 0;

    /// Fetches the terminal's attendance records; false when it holds none.
    virtual bool DeviceReadLogs(int MachineNumber) = 0;
    /// The next record fetched by DeviceReadLogs; false after the last one.
    virtual bool DeviceNextLog(int MachineNumber, QString &EnrollNumber, int &VerifyMode, int &InOutMode, int &Year,
                               int &Month, int &Day, int &Hour, int &Minute, int &Second, int &WorkCode) = 0;
    /// The terminal's own clock; nullopt when it does not tell.
    virtual std::optional<QDateTime> DeviceGetTime(int MachineNumber)
    {
        Q_UNUSED(MachineNumber);
        return std::nullopt;
    }
    /// The latest date-time a record may carry to be taken as read right;
    /// where the terminal leaves its record layout open, the layout whose
    /// records all are plausible by it is the one read.
    virtual void DeviceSetLatestTime(const QDateTime &Latest) { Q_UNUSED(Latest); }
    /// The number of attendance records the terminal holds now: as it says,
    /// or, where it does not tell (older firmware), from the size of its list
    /// in the layout of the last DeviceReadLogs; nullopt when neither can be
    /// known or it is not connected.
    virtual std::optional<int> DeviceGetLogCount(int MachineNumber)
    {
        Q_UNUSED(MachineNumber);
        return std::nullopt;
    }
    /// Told, while DeviceReadLogs reads, how many records of how many have
    /// come (from the terminal's record count, or estimated from the list's
    /// size where the count is not told); answering false stops the read,
    /// which then raises EDeviceError with DeviceFailure::Cancelled.
    virtual void DeviceSetProgress(std::function<bool(qint64 Done, qint64 Total)> Progress)
    {
        Q_UNUSED(Progress);
    }
    /// Erases the terminal's attendance records.
    virtual bool DeviceClearLogs(int MachineNumber) = 0;
    /// Makes the terminal reload its own tables after a change.
    virtual bool DeviceRefresh(int MachineNumber) = 0;

    /// Fetches the terminal's users; the next DeviceNextUser starts at the first.
    virtual bool DeviceReadUsers(int MachineNumber) = 0;
    virtual bool DeviceNextUser(int MachineNumber, QString &EnrollNumber, QString &Name, QString &Password,
                                int &Privilege, bool &Enabled) = 0;
    virtual bool DeviceReadTemplates(int MachineNumber) = 0;
    /// The template of one finger (0 to 9) of a user; false when that finger
    /// has none.
    virtual bool DeviceGetTemplate(int MachineNumber, const QString &EnrollNumber, int FingerIndex, int &Flag,
                                   QString &Template, int &Length) = 0;

    /// Erases a kind of data: 1 attendance records, 2 templates, 5 users with
    /// their templates. Other kinds answer false.
    virtual bool DeviceClearData(int MachineNumber, int DataFlag) = 0;
    /// Adds or replaces a user; true when the terminal took it.
    virtual bool DeviceSetUser(int MachineNumber, const QString &EnrollNumber, const QString &Name,
                               const QString &Password, int Privilege, bool Enabled) = 0;
    /// Stores a finger template of a user the terminal knows.
    virtual bool DeviceSetTemplate(int MachineNumber, const QString &EnrollNumber, int FingerIndex, int Flag,
                                   const QString &Template) = 0;

    /// Ends the link; harmless when there is none. Never raises.
    virtual void DeviceDisconnect() = 0;
};
