#include "KaryawanJabatanUnit.h"
#include "KyFunctions.h"
#include "WindowRegistry.h"
#include "masterfixture.h"
#include "scriptedmessages.h"

#include <QComboBox>
#include <QPushButton>

/// The extra positions of an employee: the checks before saving, the rows
/// saved in one go (a position chosen twice once), the stored positions
/// preselected, and an open window kept for its employee.
class tst_KaryawanJabatan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { MasterFixture::Close(m_db); }
    void init();
    void cleanup();
    void save_data();
    void save();
    void storedPositionsPreselectedAndOpenWindowKept();

private:
    TfrmKaryawanJabatan *Jendela() const
    {
        for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
            if (auto *f = qobject_cast<TfrmKaryawanJabatan *>(e.Form.data()))
                return f;
        return nullptr;
    }
    static void Pilih(QComboBox *List, int IdJabatan)
    {
        List->setCurrentIndex(IdJabatan ? List->findData(QString::number(IdJabatan)) : 0);
    }
    QString Rows() const
    {
        return MasterFixture::Nilai(QStringLiteral("SELECT GROUP_CONCAT(idjabatan ORDER BY idjabatan) "
                                                   "FROM mst_karyawanjabatan WHERE idkaryawan = 2"), m_db).toString();
    }
    const QString m_db = QStringLiteral("tst_karyawanjabatan");
    ScriptedMessages *m_msg = nullptr;
};

void tst_KaryawanJabatan::initTestCase()
{
    MasterFixture::Open(m_db);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, level, iddepartemen) VALUES "
                                 "(33, 'Perawat', 'Staf', 2), (34, 'Bidan', 'Staf', 2)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, statusaktif) "
                                 "VALUES (2, 'A02', 'Budi', 1, 'aktif')"));
}

void tst_KaryawanJabatan::init()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawanjabatan WHERE idkaryawan = 2"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawanjabatan VALUES (2, 2)"));
    m_msg = new ScriptedMessages;
}

void tst_KaryawanJabatan::cleanup()
{
    delete Jendela();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_KaryawanJabatan::save_data()
{
    QTest::addColumn<int>("jabatan2");
    QTest::addColumn<int>("jabatan3");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rows");
    QTest::newRow("both empty") << 0 << 0 << "Jabatan Tambahan Kosong harus diisi" << "2";
    QTest::newRow("second is the main position") << 1 << 33 << "Jabatan Tambahan Tidak Boleh sama dengan jabatan utama"
                                                 << "2";
    QTest::newRow("third is the main position") << 33 << 1 << "Jabatan Tambahan Tidak Boleh sama dengan jabatan utama"
                                                << "2";
    QTest::newRow("two positions") << 33 << 34 << "berhasil disimpan" << "33,34";
    QTest::newRow("one position, third list only") << 0 << 34 << "berhasil disimpan" << "34";
    QTest::newRow("the same position twice") << 33 << 33 << "berhasil disimpan" << "33";
}

void tst_KaryawanJabatan::save()
{
    QFETCH(int, jabatan2);
    QFETCH(int, jabatan3);
    QFETCH(QString, message);
    QFETCH(QString, rows);
    TampilKaryawanJabatan(QStringLiteral("2"), QStringLiteral("1"));
    QPointer<TfrmKaryawanJabatan> f = Jendela();
    QVERIFY(f);
    Pilih(f->cbxJabatan2, jabatan2);
    Pilih(f->cbxJabatan3, jabatan3);
    f->btnSimpan->click();
    QCOMPARE(m_msg->Texts(), QStringList{message});
    QCOMPARE(Rows(), rows);
    // A refused save leaves the window open; a saved one closes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.isNull() || !f->isVisible(), message == QLatin1String("berhasil disimpan"));
}

void tst_KaryawanJabatan::storedPositionsPreselectedAndOpenWindowKept()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawanjabatan VALUES (2, 34)"));
    TampilKaryawanJabatan(QStringLiteral("2"), QStringLiteral("1"));
    TfrmKaryawanJabatan *f = Jendela();
    QVERIFY(f);
    QCOMPARE(f->cbxJabatan2->currentText(), QStringLiteral("Karyawan"));
    QCOMPARE(f->cbxJabatan3->currentText(), QStringLiteral("Bidan"));
    // Asked again for another employee, the open window stays with its own.
    TampilKaryawanJabatan(QStringLiteral("1"), QStringLiteral("7"));
    QCOMPARE(Jendela(), f);
    QCOMPARE(f->FIdKaryawan, QStringLiteral("2"));
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("master-karyawanjabatan.png"))));
}

QTEST_MAIN(tst_KaryawanJabatan)
#include "tst_karyawanjabatan.moc"
