/*
 * Builds the database exceptions: EDatabaseError from a code, text and statement, and ETextNotHeld
 * with a message naming the field. ThrowSqlError() turns a QSqlError into an EDatabaseError.
 */
#include "dberror.h"

#include <QSqlError>

EDatabaseError::EDatabaseError(int errorCode, const QString &message, const QString &statement)
    : std::runtime_error(message.toStdString()), m_code(errorCode), m_message(message), m_statement(statement)
{
}

bool EDatabaseError::IsConnectionLost(int errorCode)
{
    switch (errorCode) {
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection at a system call
    case 1927: // connection killed
    case 4031: // disconnected for inactivity
        return true;
    default:
        return false;
    }
}

void ThrowSqlError(const QSqlError &error, const QString &statement)
{
    bool ok = false;
    // An empty or non-numeric native code becomes 0.
    int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = 0;
    // The server's text is preferred, then the driver's, then the combined text, so the message is
    // empty only when all three are.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (text.isEmpty())
        text = error.text();
    throw EDatabaseError(code, text, statement);
}

ETextNotHeld::ETextNotHeld(Reason reason, const QString &fieldName, const QString &label, int maxLength,
                           const QString &serverMessage)
    : std::runtime_error(QStringLiteral("%1: the column cannot hold the text (%2)")
                             .arg(fieldName, serverMessage)
                             .toStdString())
    , m_reason(reason)
    , m_field(fieldName)
    , m_label(label)
    , m_max(maxLength)
    , m_server(serverMessage)
{
}
