#include "KyTransaction.h"
#include "KyDBModule.h"

TKyTransaction::TKyTransaction(DbConnection *Connection, Mode Cara) : m_connection(Connection)
{
    if (Cara == Mode::Gabung
        && KyDB->GetData(QStringLiteral("SELECT @@in_transaction"), ftInteger, m_connection).toInt() != 0) {
        m_outermost = false;
        m_active = true;
        return;
    }
    KyDB->ExecSQL(QStringLiteral("START TRANSACTION"), m_connection);
    m_active = true;
}

TKyTransaction::~TKyTransaction()
{
    // Without the data module (the program ending) there is nothing to undo
    // on: the server rolls back a connection that closes in a transaction.
    if (!m_active || !KyDB || !m_outermost)
        return;
    try {
        Rollback();
    } catch (const std::exception &e) {
        if (OnRollbackError) {
            try {
                OnRollbackError(e);
            } catch (...) {
                // A handler that raises has nowhere to raise to.
            }
        }
    }
}

void TKyTransaction::Commit()
{
    // A joined transaction is the caller's to commit.
    if (m_outermost)
        KyDB->ExecSQL(QStringLiteral("COMMIT"), m_connection);
    m_active = false;
}

void TKyTransaction::Rollback()
{
    // A joined transaction is the caller's to undo: the failure that makes
    // this one roll back reaches the caller as well.
    m_active = false;
    if (m_outermost)
        KyDB->ExecSQL(QStringLiteral("ROLLBACK"), m_connection);
}
