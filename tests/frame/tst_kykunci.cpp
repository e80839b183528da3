#include "KyDBModule.h"
#include "KyKunci.h"
#include "dbconnection.h"
#include "testdb.h"
#include "testkydb.h"

#include <QtTest>
#include <stdexcept>

// The named server lock that writers of one database or one terminal take:
// a second connection (another computer) does not get it while it is held,
// is told who holds it, and gets it once it is given back.
class tst_KyKunci : public QObject
{
    Q_OBJECT
private:
    const QString m_dbName = QStringLiteral("tst_kykunci");
    DbConnection m_lain; // another computer's connection

private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(m_dbName);
        TestDb::Configure(m_lain, m_dbName);
        m_lain.Connect();
    }
    void cleanupTestCase()
    {
        m_lain.Disconnect();
        TestDb::CloseKyDB(m_dbName);
    }

    void secondComputerWaitsAndIsToldWho()
    {
        const QString nama = TKyKunci::NamaDatabase(QStringLiteral("Presensi"));
        QCOMPARE(nama, TKyKunci::NamaDatabase(QStringLiteral("presensi")));
        {
            TKyKunci kami(nama);
            QVERIFY(kami.Ambil(0));
            QVERIFY(kami.Ambil(0)); // taking again while held changes nothing

            TKyKunci mereka(nama, &m_lain);
            QVERIFY(!mereka.Ambil(1));
            QVERIFY(mereka.Terpakai());
            QVERIFY(!mereka.Pemegang().isEmpty());
            QVERIFY(!mereka.Pemegang().contains(QLatin1Char(':')));
            try {
                mereka.AmbilAtauGagal(0, QStringLiteral("Sedang dipakai oleh %1"));
                QFAIL("the lock was had twice");
            } catch (const std::runtime_error &e) {
                QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Sedang dipakai oleh ")));
            }
        }
        // Given back when the holder's scope ends.
        TKyKunci mereka(nama, &m_lain);
        QVERIFY(mereka.Ambil(0));
        QVERIFY(!TKyKunci(nama).Ambil(0));
        mereka.Lepas();
        QVERIFY(!mereka.Terpakai());
    }

    void longNamesStayDistinct()
    {
        const QString a = TKyKunci::NamaDatabase(QString(70, QLatin1Char('a')) + QLatin1Char('1'));
        const QString b = TKyKunci::NamaDatabase(QString(70, QLatin1Char('a')) + QLatin1Char('2'));
        TKyKunci ka(a), kb(b, &m_lain);
        QVERIFY(ka.Ambil(0));
        QVERIFY(kb.Ambil(0));
    }
};

QTEST_MAIN(tst_KyKunci)
#include "tst_kykunci.moc"
