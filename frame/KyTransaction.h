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
///
/// In the mode Gabung a routine that may be called inside a caller's open
/// transaction joins it instead of committing the caller's work: when the
/// connection is in a transaction already, nothing is started, Commit()
/// commits nothing and nothing is rolled back here; the outermost
/// transaction (the caller's) commits or rolls back the whole. When the
/// connection is in none, it behaves as the mode Sendiri.
class TKyTransaction
{
public:
    enum class Mode {
        Sendiri, // a transaction of its own (the connection must be in none)
        Gabung,  // joins the connection's open transaction, if there is one
    };
    explicit TKyTransaction(DbConnection *Connection = nullptr, Mode Cara = Mode::Sendiri);
    ~TKyTransaction();
    TKyTransaction(const TKyTransaction &) = delete;
    TKyTransaction &operator=(const TKyTransaction &) = delete;

    void Commit();
    /// Rolls back now; a failing ROLLBACK raises here.
    void Rollback();
    bool Active() const { return m_active; }
    /// False when this object joined a transaction opened before it.
    bool Outermost() const { return m_outermost; }

    /// Receives the error of a ROLLBACK that failed when the scope was left
    /// (where nothing may be raised). Without it the error is dropped: the
    /// failure that left the scope is the one the user must see.
    std::function<void(const std::exception &)> OnRollbackError;

private:
    DbConnection *m_connection;
    bool m_active = false;
    bool m_outermost = true;
};
