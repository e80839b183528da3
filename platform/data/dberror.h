#pragma once

#include <QString>
#include <stdexcept>

/// A failure reported by the database server or its client library. Carries the
/// server's error number (0 when the failure has none, such as a statement that
/// could not be prepared for another reason) and the server's own text, so that
/// the caller can translate it for the user.
class EDatabaseError : public std::runtime_error
{
public:
    EDatabaseError(int errorCode, const QString &message, const QString &statement = QString());

    int ErrorCode() const { return m_code; }
    QString Message() const { return m_message; }
    QString Statement() const { return m_statement; }

    /// True for the error numbers with which the client reports a connection that
    /// was lost or cannot be used any more (2006, 2013, 2055, 1927, 4031).
    static bool IsConnectionLost(int errorCode);
    bool IsConnectionLost() const { return IsConnectionLost(m_code); }

    /// A lost link that was re-established after this failure: the failed
    /// statement was not repeated and may have to be run again.
    bool Relinked() const { return m_relinked; }
    void SetRelinked(bool relinked) { m_relinked = relinked; }

private:
    int m_code;
    QString m_message;
    QString m_statement;
    bool m_relinked = false;
};

class QSqlError;
/// Throws the error a Qt SQL call left behind as an EDatabaseError.
[[noreturn]] void ThrowSqlError(const QSqlError &error, const QString &statement = QString());

/// A text that the column it is written to cannot hold: longer than the
/// column, or with characters outside the column's character set (a 4-byte
/// character such as an emoji in a 3-byte UTF-8 column). The server would
/// cut or change it without an error; the write is undone instead and this
/// is raised, naming the field, so that the program can say it in its users'
/// words. Nothing of the write is stored.
class ETextNotHeld : public std::runtime_error
{
public:
    enum Reason { TooLong, CharacterNotHeld };
    ETextNotHeld(Reason reason, const QString &fieldName, const QString &label, int maxLength,
                 const QString &serverMessage);

    Reason TextReason() const { return m_reason; }
    QString FieldName() const { return m_field; }
    /// The field's display label (its name when it has none).
    QString Label() const { return m_label; }
    /// Characters the column holds (0 when not known).
    int MaxLength() const { return m_max; }
    QString ServerMessage() const { return m_server; }

private:
    Reason m_reason;
    QString m_field;
    QString m_label;
    int m_max;
    QString m_server;
};
