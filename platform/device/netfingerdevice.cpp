#include "netfingerdevice.h"

#include "fingerprotocol.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTime>

using namespace FingerProtocol;

NetFingerDevice::NetFingerDevice() = default;

NetFingerDevice::~NetFingerDevice()
{
    DeviceDisconnect();
}

bool NetFingerDevice::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void NetFingerDevice::resetReads()
{
    m_logs.clear();
    m_nextLog = 0;
    m_users.clear();
    m_nextUser = 0;
}

void NetFingerDevice::fail(const QString &what)
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    resetReads();
    throw EDeviceError(QStringLiteral("Fingerprint terminal %1: %2").arg(m_peer, what));
}

QByteArray NetFingerDevice::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > MaxLineLength)
            fail(QStringLiteral("answer line too long"));
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(QStringLiteral("the connection was closed by the terminal"));
        if (deadline.hasExpired())
            fail(QStringLiteral("no answer within %1 ms").arg(timeoutMs));
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return m_socket->readLine();
}

QList<QByteArray> NetFingerDevice::request(const QList<QByteArray> &fields, bool &Ok)
{
    m_socket->write(JoinLine(fields));
    if (!m_socket->waitForBytesWritten(m_replyTimeout) && m_socket->bytesToWrite() > 0)
        fail(QStringLiteral("could not send %1: %2")
                 .arg(QString::fromLatin1(fields.value(0)), m_socket->errorString()));
    QList<QByteArray> reply = SplitLine(readLine(m_replyTimeout));
    const QByteArray status = reply.takeFirst();
    if (status == "OK") {
        Ok = true;
        return reply;
    }
    if (status == "NO") {
        Ok = false;
        return reply;
    }
    if (status == "ERR")
        fail(QStringLiteral("%1 refused: %2")
                 .arg(QString::fromLatin1(fields.value(0)), DecodeText(reply.value(0))));
    fail(QStringLiteral("unexpected answer to %1").arg(QString::fromLatin1(fields.value(0))));
}

bool NetFingerDevice::command(const QList<QByteArray> &fields)
{
    if (!IsConnected())
        return false;
    bool ok = false;
    request(fields, ok);
    return ok;
}

QList<QList<QByteArray>> NetFingerDevice::readList(const QList<QByteArray> &okFields, const QByteArray &tag)
{
    int count = 0;
    if (okFields.isEmpty() || !ParseInt(okFields.first(), count) || count < 0)
        fail(QStringLiteral("no record count in the answer"));
    QList<QList<QByteArray>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<QByteArray> row = SplitLine(readLine(m_replyTimeout));
        if (row.value(0) != tag)
            fail(QStringLiteral("record %1 of %2 is not a %3 line").arg(i + 1).arg(count).arg(QString::fromLatin1(tag)));
        row.removeFirst();
        rows.append(row);
    }
    if (SplitLine(readLine(m_replyTimeout)).value(0) != "END")
        fail(QStringLiteral("the list does not end after %1 records").arg(count));
    return rows;
}

bool NetFingerDevice::DeviceConnect(const QString &IPAddress, int Port)
{
    DeviceDisconnect();
    m_peer = IPAddress + QLatin1Char(':') + QString::number(Port);
    m_lastConnectError.clear();
    if (Port < 1 || Port > 65535) {
        m_lastConnectError = QStringLiteral("port out of range");
        return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(IPAddress, quint16(Port));
    if (!m_socket->waitForConnected(m_connectTimeout)) {
        m_lastConnectError = m_socket->errorString();
        m_socket->abort();
        m_socket.reset();
        return false;
    }
    try {
        const QByteArray greeting = readLine(m_connectTimeout).trimmed();
        if (greeting != Greeting) {
            m_lastConnectError = QStringLiteral("not a terminal of this protocol");
            DeviceDisconnect();
            return false;
        }
    } catch (const EDeviceError &e) {
        m_lastConnectError = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

bool NetFingerDevice::DeviceRegisterEvents(int, int EventMask)
{
    return command({"EVENTS", QByteArray::number(EventMask)});
}

bool NetFingerDevice::DeviceEnable(int, bool Enabled)
{
    return command({"ENABLE", Enabled ? "1" : "0"});
}

bool NetFingerDevice::DeviceReadLogs(int)
{
    resetReads();
    if (!IsConnected())
        return false;
    bool ok = false;
    const QList<QByteArray> head = request({"LOGS"}, ok);
    if (!ok)
        return false;
    const QList<QList<QByteArray>> rows = readList(head, "LOG");
    for (const QList<QByteArray> &r : rows) {
        LogRecord rec;
        const QDate d = QDate::fromString(QString::fromLatin1(r.value(3)), QStringLiteral("yyyy-MM-dd"));
        const QTime t = QTime::fromString(QString::fromLatin1(r.value(4)), QStringLiteral("HH:mm:ss"));
        rec.EnrollNumber = DecodeText(r.value(0));
        if (r.size() != 6 || rec.EnrollNumber.isEmpty() || !ParseInt(r.at(1), rec.VerifyMode)
            || !ParseInt(r.at(2), rec.InOutMode) || !d.isValid() || !t.isValid() || !ParseInt(r.at(5), rec.WorkCode))
            fail(QStringLiteral("malformed attendance record \"%1\"").arg(QString::fromLatin1(r.join(' '))));
        rec.Year = d.year();
        rec.Month = d.month();
        rec.Day = d.day();
        rec.Hour = t.hour();
        rec.Minute = t.minute();
        rec.Second = t.second();
        m_logs.append(rec);
    }
    return !m_logs.isEmpty();
}

bool NetFingerDevice::DeviceNextLog(int, QString &EnrollNumber, int &VerifyMode, int &InOutMode, int &Year,
                                    int &Month, int &Day, int &Hour, int &Minute, int &Second, int &WorkCode)
{
    if (m_nextLog >= m_logs.size())
        return false;
    const LogRecord &r = m_logs.at(m_nextLog++);
    EnrollNumber = r.EnrollNumber;
    VerifyMode = r.VerifyMode;
    InOutMode = r.InOutMode;
    Year = r.Year;
    Month = r.Month;
    Day = r.Day;
    Hour = r.Hour;
    Minute = r.Minute;
    Second = r.Second;
    WorkCode = r.WorkCode;
    return true;
}

bool NetFingerDevice::DeviceClearLogs(int)
{
    return command({"CLEARLOGS"});
}

bool NetFingerDevice::DeviceRefresh(int)
{
    return command({"REFRESH"});
}

bool NetFingerDevice::DeviceReadUsers(int)
{
    m_users.clear();
    m_nextUser = 0;
    if (!IsConnected())
        return false;
    bool ok = false;
    const QList<QByteArray> head = request({"USERS"}, ok);
    if (!ok)
        return false;
    for (const QList<QByteArray> &r : readList(head, "USER")) {
        UserRecord u;
        int enabled = 0;
        u.EnrollNumber = DecodeText(r.value(0));
        u.Name = DecodeText(r.value(1));
        if (r.size() != 4 || u.EnrollNumber.isEmpty() || !ParseInt(r.at(2), u.Privilege) || !ParseInt(r.at(3), enabled))
            fail(QStringLiteral("malformed user record"));
        u.Enabled = enabled != 0;
        m_users.append(u);
    }
    return true;
}

bool NetFingerDevice::DeviceNextUser(int, QString &EnrollNumber, QString &Name, QString &Password, int &Privilege,
                                     bool &Enabled)
{
    if (m_nextUser >= m_users.size())
        return false;
    const UserRecord &u = m_users.at(m_nextUser++);
    EnrollNumber = u.EnrollNumber;
    Name = u.Name;
    Password.clear();
    Privilege = u.Privilege;
    Enabled = u.Enabled;
    return true;
}

bool NetFingerDevice::DeviceReadTemplates(int)
{
    return command({"TEMPLATES"});
}

bool NetFingerDevice::DeviceGetTemplate(int, const QString &EnrollNumber, int FingerIndex, int &Flag,
                                        QString &Template, int &Length)
{
    if (!IsConnected())
        return false;
    bool ok = false;
    const QList<QByteArray> r = request({"TEMPLATE", EncodeText(EnrollNumber), QByteArray::number(FingerIndex)}, ok);
    if (!ok)
        return false;
    int flag = 0, length = 0;
    if (r.size() != 3 || !ParseInt(r.at(0), flag) || !ParseInt(r.at(1), length))
        fail(QStringLiteral("malformed template answer"));
    Flag = flag;
    Length = length;
    Template = DecodeText(r.at(2));
    return true;
}

bool NetFingerDevice::DeviceClearData(int, int DataFlag)
{
    return command({"CLEAR", QByteArray::number(DataFlag)});
}

bool NetFingerDevice::DeviceSetUser(int, const QString &EnrollNumber, const QString &Name, const QString &Password,
                                    int Privilege, bool Enabled)
{
    if (!Password.isEmpty())
        throw EDeviceError(QStringLiteral("Fingerprint terminal %1: keypad passwords are not sent to the terminal")
                               .arg(m_peer));
    return command({"SETUSER", EncodeText(EnrollNumber), EncodeText(Name), QByteArray::number(Privilege),
                    Enabled ? "1" : "0"});
}

bool NetFingerDevice::DeviceSetTemplate(int, const QString &EnrollNumber, int FingerIndex, int Flag,
                                        const QString &Template)
{
    return command({"SETTEMPLATE", EncodeText(EnrollNumber), QByteArray::number(FingerIndex),
                    QByteArray::number(Flag), EncodeText(Template)});
}

void NetFingerDevice::DeviceDisconnect()
{
    resetReads();
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // A polite goodbye; the answer is not awaited, so a dead terminal
        // cannot hold the program here.
        m_socket->write(JoinLine({"BYE"}));
        m_socket->waitForBytesWritten(qMin(m_replyTimeout, 1000));
    }
    m_socket->abort();
    m_socket.reset();
}
