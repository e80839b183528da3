#include "KyTransaction.h"
#include "KyDBModule.h"

TKyTransaction::TKyTransaction(DbConnection *Connection) : m_connection(Connection)
{
    KyDB->ExecSQL(QStringLiteral("START TRANSACTION"), m_connection);
    m_active = true;
}

TKyTransaction::~TKyTransaction()
{
    // Without the data module (the program ending) there is nothing to undo
    // on: the server rolls back a connection that closes in a transaction.
    if (!m_active || !KyDB)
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
    KyDB->ExecSQL(QStringLiteral("COMMIT"), m_connection);
    m_active = false;
}

void TKyTransaction::Rollback()
{
    m_active = false;
    KyDB->ExecSQL(QStringLiteral("ROLLBACK"), m_connection);
}
