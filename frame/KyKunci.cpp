/*
 * Implements TKyKunci, whose locking is done by SQL that KyDB runs on the object's connection. The
 * constructor shortens the name once. Ambil and Lepas keep m_dipegang, so RELEASE_LOCK is sent
 * only after an Ambil that got the lock, and the destructor gives back only such a lock.
 */
#include "KyKunci.h"

#include "KyDBModule.h"
#include "KyFunctions.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace {

/// The server takes lock names of at most 64 characters: a longer one keeps
/// its start and gets a digest of the whole in place of the rest.
QString Pendek(const QString &nama)
{
    if (nama.size() <= 64)
        return nama;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(nama.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // A 100-character name becomes its first 47 characters, '~' and 16 hex characters: exactly 64.
    return nama.left(64 - 17) + QLatin1Char('~') + digest;
}

} // namespace

TKyKunci::TKyKunci(const QString &Nama, DbConnection *Connection) : m_nama(Pendek(Nama)), m_connection(Connection)
{
}

TKyKunci::~TKyKunci()
{
    try {
        Lepas();
    } catch (...) {
        // A connection that is gone has given its locks back with it.
    }
}

QString TKyKunci::NamaDatabase(const QString &Database)
{
    return QStringLiteral("ky.tulis.") + Database.toLower();
}

QString TKyKunci::NamaAlat(const QString &Alamat)
{
    return QStringLiteral("ky.alat.") + Alamat.toLower();
}

bool TKyKunci::Ambil(int DetikTunggu)
{
    if (m_dipegang)
        return true;
    // The server's GET_LOCK gives 1 when the lock is taken, 0 on timeout and NULL on error; both
    // of the last two read as 0 here. A negative wait is raised to 0.
    const QVariant hasil = KyDB->GetData(QStringLiteral("SELECT GET_LOCK(:nama, :tunggu)"),
                                         {{QStringLiteral("nama"), m_nama},
                                          {QStringLiteral("tunggu"), qMax(0, DetikTunggu)}},
                                         ftInteger, m_connection);
    m_dipegang = hasil.toInt() == 1;
    return m_dipegang;
}

void TKyKunci::AmbilAtauGagal(int DetikTunggu, const QString &Pesan)
{
    if (Ambil(DetikTunggu))
        return;
    throw std::runtime_error(Pesan.arg(Pemegang()).toStdString());
}

void TKyKunci::Lepas()
{
    if (!m_dipegang)
        return;
    // The flag is cleared before the query, so even when the release fails the object counts as
    // not holding, and a second call does nothing.
    m_dipegang = false;
    KyDB->GetData(QStringLiteral("SELECT RELEASE_LOCK(:nama)"), {{QStringLiteral("nama"), m_nama}}, ftInteger,
                  m_connection);
}

bool TKyKunci::Terpakai() const
{
    // IS_USED_LOCK gives the holder's connection id, or NULL when free; read as text, NULL is
    // empty and answers false.
    return !KyDB->GetData(QStringLiteral("SELECT IS_USED_LOCK(:nama)"), {{QStringLiteral("nama"), m_nama}},
                          ftString, m_connection)
                .toString()
                .isEmpty();
}

QString TKyKunci::Pemegang() const
{
    const QString id = KyDB->GetData(QStringLiteral("SELECT IS_USED_LOCK(:nama)"),
                                     {{QStringLiteral("nama"), m_nama}}, ftString, m_connection)
                           .toString();
    if (id.isEmpty())
        return QStringLiteral("komputer lain");
    // HOST is "name:port" for a TCP client; the port says nothing to a user.
    const QString host = KyDB->GetData(QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = :id"),
                                       {{QStringLiteral("id"), id.toLongLong()}}, ftString, m_connection)
                             .toString();
    if (host.isEmpty())
        return QStringLiteral("komputer lain");
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // "name:port" becomes "name". The last ':' is taken, and a host with no colon, or only a
    // leading one, stays whole.
    return colon > 0 ? host.left(colon) : host;
}
