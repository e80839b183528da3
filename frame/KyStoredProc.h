#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class DbConnection;

/// A stored-procedure call with named IN parameters, in the order they are
/// added. It is sent as the text "CALL name(literal, ...)" with each literal
/// formatted by the database driver: a prepared CALL would leave the client
/// out of step with the server.
class TKyStoredProc
{
public:
    explicit TKyStoredProc(DbConnection *connection = nullptr) : m_connection(connection) {}

    DbConnection *Connection() const { return m_connection; }
    void SetConnection(DbConnection *connection) { m_connection = connection; }

    /// Sets the procedure and forgets the parameters of the one before.
    void SetStoredProcName(const QString &name);

    /// Sets a parameter (by name, without regard to case); a new name is added
    /// at the end.
    void SetParam(const QString &name, const QVariant &value);
    QVariant Param(const QString &name) const;

    /// The statement that ExecProc sends.
    QString CallText() const;
    /// Runs the procedure; throws EDatabaseError.
    void ExecProc();

private:
    DbConnection *m_connection;
    QString m_name;
    QList<QPair<QString, QVariant>> m_params;
};
