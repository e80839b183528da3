#pragma once

#include <QString>

class DbConnection;

/// A server-side named lock (the server's GET_LOCK), held by one connection
/// for one writing step and given back when the object goes out of scope.
///
/// Work that writes the same data from several computers or windows takes
/// the lock named after what it writes, so that the steps follow one another
/// instead of running into each other:
///  - NamaDatabase(db): every step that writes a database's scans and
///    attendance (terminal download, file import, engine run) and the
///    restore that replaces that database;
///  - NamaAlat(address): one download of one terminal at a time, from the
///    terminal's lock through its clearing and unlocking.
///
/// A connection may take the same lock again (the server counts); each
/// object gives back only what it took. A lost connection loses its locks.
///
///   TKyKunci kunci(TKyKunci::NamaDatabase(db));
///   kunci.AmbilAtauGagal(5, QStringLiteral("Database sedang dipakai oleh %1"));
///   ... write ...
class TKyKunci
{
public:
    explicit TKyKunci(const QString &Nama, DbConnection *Connection = nullptr);
    ~TKyKunci();
    TKyKunci(const TKyKunci &) = delete;
    TKyKunci &operator=(const TKyKunci &) = delete;

    /// The lock of every writer of one database (lower case: the server's
    /// database names do not tell case apart).
    static QString NamaDatabase(const QString &Database);
    /// The lock of one terminal, by its address ("192.168.1.201:4370").
    static QString NamaAlat(const QString &Alamat);

    /// Waits up to DetikTunggu seconds (0: not at all) for the lock; true
    /// when this object holds it.
    bool Ambil(int DetikTunggu);
    /// Ambil, and when the lock is not had, raises a message: Pesan with %1
    /// replaced by the computer that holds it (Pemegang()).
    void AmbilAtauGagal(int DetikTunggu, const QString &Pesan);
    /// Gives the lock back (nothing when not held). Safe to call twice.
    void Lepas();
    bool Dipegang() const { return m_dipegang; }
    QString Nama() const { return m_nama; }

    /// The computer (host name or address, as the server sees it) of the
    /// connection that holds the lock now, for a message to the user that
    /// could not take it: "komputer lain" when the server does not say or
    /// the lock has been given back meanwhile.
    QString Pemegang() const;
    /// Whether anyone holds the lock now (this connection included).
    bool Terpakai() const;

private:
    QString m_nama;
    DbConnection *m_connection;
    bool m_dipegang = false;
};
