/*
 * Simulates a fingerprint terminal that speaks the line protocol over TCP on its own thread. Start
 * creates the thread and a context object living there, then builds the server on that thread with
 * a blocking call, so the port or error is known on return. Sockets are children of the context,
 * and Stop deletes them on that thread before ending it. Each whole request line goes through
 * handle to answer, which replies from the stored users, logs and templates. One mutex guards all
 * that state, so a test can seed data, read it back and arm faults while clients are served.
 */
#include "fingerdevicesimulator.h"

#include "fingerprotocol.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <stdexcept>

using namespace FingerProtocol;

FingerDeviceSimulator::FingerDeviceSimulator() = default;

FingerDeviceSimulator::~FingerDeviceSimulator()
{
    Stop();
}

quint16 FingerDeviceSimulator::Start(quint16 Port, const QHostAddress &Address)
{
    // Calling Start twice replaces the old server and thread instead of leaving them running.
    Stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FingerDeviceSimulator"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    QString error;
    // The blocking call waits for the lambda, so its by-reference captures stay valid and m_server
    // and m_port are set before the check below; Start must not run on m_thread itself.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_server = new QTcpServer(m_context);
            // Port 0 lets the system choose; m_port records the port actually bound, which Start
            // returns.
            if (!m_server->listen(Address, Port)) {
                error = m_server->errorString();
                delete m_server;
                m_server = nullptr;
                return;
            }
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] { onNewConnection(); });
        },
        Qt::BlockingQueuedConnection);
    if (!m_server) {
        Stop();
        throw std::runtime_error(QStringLiteral("fingerprint simulator cannot listen on port %1: %2")
                                     .arg(Port)
                                     .arg(error)
                                     .toStdString());
    }
    return m_port;
}

void FingerDeviceSimulator::Stop()
{
    if (!m_thread)
        return;
    // The server and its links belong to the serving thread: they go there.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Iterates a copy, since each deleted child leaves m_context's child list.
            const QList<QObject *> children = m_context->children();
            qDeleteAll(children);
            m_server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // The event loop must have ended before the context and thread are deleted here on the calling
    // thread.
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
    m_context = nullptr;
    m_thread = nullptr;
    m_port = 0;
}

void FingerDeviceSimulator::onNewConnection()
{
    // One newConnection signal can cover several links, so all pending ones are taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Links are parented to the context, so Stop() also ends them.
        socket->setParent(m_context);
        bool silent = false;
        {
            QMutexLocker lock(&m_mutex);
            // Logged even in silent mode, so a test can see that a client arrived.
            m_requests.append(QStringLiteral("CONNECT"));
            silent = m_silent;
        }
        // A terminal frees its keypad again when the link ends, however it ends.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            {
                QMutexLocker lock(&m_mutex);
                m_enabled = true;
            }
            // deleteLater, because the socket is still emitting the signal being handled.
            socket->deleteLater();
        });
        // A silent link is accepted but gets no greeting and has no reader, so the client times
        // out.
        if (silent)
            continue;
        socket->write(JoinLine({Greeting}));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Only whole lines are answered; a partial line waits for more data unless it exceeds
            // MaxLineLength.
            while (socket->canReadLine())
                handle(socket, socket->readLine());
            if (socket->bytesAvailable() > MaxLineLength)
                socket->abort();
        });
    }
}

void FingerDeviceSimulator::handle(QTcpSocket *socket, const QByteArray &line)
{
    // After BYE the link is closing, so later lines from the same batch get no answer.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    bool close = false;
    const QByteArray reply = answer(SplitLine(line), close);
    if (!reply.isEmpty())
        socket->write(reply);
    if (close) {
        // Outside the lock: the link's end reports back into the simulator.
        socket->flush();
        socket->disconnectFromHost();
    }
}

QByteArray FingerDeviceSimulator::answer(const QList<QByteArray> &request, bool &close)
{
    QMutexLocker lock(&m_mutex);
    const QString cmd = QString::fromLatin1(request.value(0));
    // Logged before the stall and fail checks, so Requests shows what was asked even when nothing
    // answered.
    m_requests.append(QString::fromLatin1(request.join(' ')));
    // Once the stall command arrives, every later request on any link goes unanswered until
    // SetStallOn clears m_stalled.
    if (m_stalled || (!m_stallOn.isEmpty() && cmd == m_stallOn)) {
        m_stalled = true;
        return {};
    }
    if (!m_failOn.isEmpty() && cmd == m_failOn)
        return JoinLine({"ERR", EncodeText(m_failText)});

    const QByteArray ok = JoinLine({"OK"});
    const QByteArray no = JoinLine({"NO"});
    auto intAt = [&](int i, int &v) { return ParseInt(request.value(i), v); };
    int a = 0, b = 0;

    if (cmd == QLatin1String("EVENTS") || cmd == QLatin1String("REFRESH") || cmd == QLatin1String("TEMPLATES"))
        return ok;
    // A malformed request, such as ENABLE with a non-number, falls through to the ERR at the end.
    if (cmd == QLatin1String("ENABLE") && intAt(1, a)) {
        m_enabled = a != 0;
        return ok;
    }
    if (cmd == QLatin1String("LOGS")) {
        // The count is always the full one: with 5 logs and a drop after 2, the client gets "OK
        // 5", two LOG lines, no END, and the link closes.
        QByteArray out = JoinLine({"OK", QByteArray::number(m_logs.size())});
        const int drop = m_dropAfterLogs;
        for (qsizetype i = 0; i < m_logs.size(); ++i) {
            if (drop >= 0 && i >= drop)
                break;
            const LogRecord &r = m_logs.at(i);
            out += JoinLine({"LOG", EncodeText(r.EnrollNumber), QByteArray::number(r.VerifyMode),
                             QByteArray::number(r.InOutMode), r.When.date().toString(Qt::ISODate).toLatin1(),
                             r.When.time().toString(QStringLiteral("HH:mm:ss")).toLatin1(),
                             QByteArray::number(r.WorkCode)});
        }
        if (drop >= 0) {
            // The drop fires once; the next LOGS is answered whole.
            m_dropAfterLogs = -1;
            close = true;
            return out;
        }
        return out + JoinLine({"END"});
    }
    if (cmd == QLatin1String("CLEARLOGS")) {
        m_logs.clear();
        return ok;
    }
    if (cmd == QLatin1String("USERS")) {
        QByteArray out = JoinLine({"OK", QByteArray::number(m_users.size())});
        for (const User &u : std::as_const(m_users))
            out += JoinLine({"USER", EncodeText(u.EnrollNumber), EncodeText(u.Name), QByteArray::number(u.Privilege),
                             u.Enabled ? "1" : "0"});
        return out + JoinLine({"END"});
    }
    if (cmd == QLatin1String("TEMPLATE") && request.size() == 3 && intAt(2, a)) {
        const auto it = m_templates.constFind({DecodeText(request.at(1)), a});
        if (it == m_templates.cend())
            return no;
        // The length sent is the decoded text's character count.
        return JoinLine({"OK", QByteArray::number(it->Flag), QByteArray::number(it->Text.size()),
                         EncodeText(it->Text)});
    }
    if (cmd == QLatin1String("CLEAR") && intAt(1, a)) {
        if (a == 1)
            m_logs.clear();
        else if (a == 2)
            m_templates.clear();
        else if (a == 5) {
            m_users.clear();
            m_templates.clear();
        } else
            return no;
        return ok;
    }
    if (cmd == QLatin1String("SETUSER") && request.size() == 5 && intAt(3, a) && intAt(4, b)) {
        User u{DecodeText(request.at(1)), DecodeText(request.at(2)), a, b != 0};
        // An empty enroll number is refused; an existing one is replaced in place and keeps its
        // position in USERS.
        if (u.EnrollNumber.isEmpty())
            return no;
        for (User &existing : m_users)
            if (existing.EnrollNumber == u.EnrollNumber) {
                existing = u;
                return ok;
            }
        m_users.append(u);
        return ok;
    }
    if (cmd == QLatin1String("SETTEMPLATE") && request.size() == 5 && intAt(2, a) && intAt(3, b)) {
        const QString enroll = DecodeText(request.at(1));
        const bool known = std::any_of(m_users.cbegin(), m_users.cend(),
                                       [&](const User &u) { return u.EnrollNumber == enroll; });
        // Only fingers 0 to 9 of a known user are accepted here; SetTemplate on the test side
        // skips these checks.
        if (!known || a < 0 || a > 9)
            return no;
        m_templates.insert({enroll, a}, Template{b, DecodeText(request.at(4))});
        return ok;
    }
    // OK is written, flushed and only then is the link closed by handle.
    if (cmd == QLatin1String("BYE")) {
        close = true;
        return ok;
    }
    return JoinLine({"ERR", EncodeText(QStringLiteral("unknown request"))});
}

void FingerDeviceSimulator::AddUser(const User &user)
{
    QMutexLocker lock(&m_mutex);
    // Appends without looking for the enroll number, unlike SETUSER.
    m_users.append(user);
}

void FingerDeviceSimulator::AddLog(const LogRecord &record)
{
    QMutexLocker lock(&m_mutex);
    m_logs.append(record);
}

void FingerDeviceSimulator::SetTemplate(const QString &EnrollNumber, int FingerIndex, const Template &tmpl)
{
    QMutexLocker lock(&m_mutex);
    m_templates.insert({EnrollNumber, FingerIndex}, tmpl);
}

QList<FingerDeviceSimulator::User> FingerDeviceSimulator::Users() const
{
    QMutexLocker lock(&m_mutex);
    return m_users;
}

QList<FingerDeviceSimulator::LogRecord> FingerDeviceSimulator::Logs() const
{
    QMutexLocker lock(&m_mutex);
    return m_logs;
}

QMap<QPair<QString, int>, FingerDeviceSimulator::Template> FingerDeviceSimulator::Templates() const
{
    QMutexLocker lock(&m_mutex);
    return m_templates;
}

bool FingerDeviceSimulator::Enabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

QStringList FingerDeviceSimulator::Requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FingerDeviceSimulator::ClearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void FingerDeviceSimulator::SetSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void FingerDeviceSimulator::SetStallOn(const QString &command)
{
    QMutexLocker lock(&m_mutex);
    m_stallOn = command;
    // Also clears an active stall, so SetStallOn(QString()) makes the simulator answer again.
    m_stalled = false;
}

void FingerDeviceSimulator::SetFailOn(const QString &command, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_failOn = command;
    m_failText = text;
}

void FingerDeviceSimulator::SetDropAfterLogs(int count)
{
    QMutexLocker lock(&m_mutex);
    // A negative count disarms the drop; 0 sends only the OK line and closes.
    m_dropAfterLogs = count;
}
