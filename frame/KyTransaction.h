#pragma once

#include <exception>
#include <functional>

class DbConnection;

/// One transaction on the data module's connection (or the one given):
/// started when the object is made, rolled back when it goes out of scope
/// without Commit(), as it does when an exception leaves the scope. A failed
/// COMMIT raises and leaves the transaction to be rolled back as well.
///
///   {
///       TKyTransaction transaksi;
///       KyDB->ExecSQL(...);
///       KyDB->ExecSQL(...);
///       transaksi.Commit();
///   }
class TKyTransaction
{
public:
    explicit TKyTransaction(DbConnection *Connection = nullptr);
    ~TKyTransaction();
    TKyTransaction(const TKyTransaction &) = delete;
    TKyTransaction &operator=(const TKyTransaction &) = delete;

    void Commit();
    /// Rolls back now; a failing ROLLBACK raises here.
    void Rollback();
    bool Active() const { return m_active; }

    /// Receives the error of a ROLLBACK that failed when the scope was left
    /// (where nothing may be raised). Without it the error is dropped: the
    /// failure that left the scope is the one the user must see.
    std::function<void(const std::exception &)> OnRollbackError;

private:
    DbConnection *m_connection;
    bool m_active = false;
};
