// The payroll window "Gaji Karyawan" driven offscreen: the run from "Filter",
// the list with the take-home pay, the button states on paid and unpaid rows
// and extra lines, the payment-state filter and the payment hook.

#include "BaseForm.h"
#include "KyDBModule.h"
#include "PenggajianProsesUnit.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "testkydb.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kDb = QStringLiteral("tst_penggajian_window");

void sql(const QString &Statement)
{
    KyDB->ExecSQL(Statement);
}

/// The list rows "kunci|takehomepay".
QStringList daftar(TfrmPenggajianProses *Form)
{
    QStringList out;
    DataSet *q = Form->qryDaftar;
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("kunci"))->AsString() + QLatin1Char('|')
                + q->FieldByName(QStringLiteral("takehomepay"))->AsString();
    return out;
}

} // namespace

/// Tests of TfrmPenggajianProses.
class TestPenggajianWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }
    void init();
    void cleanup() { delete m_form.data(); }

    void jalankanDanStatusTombol();
    void hapusBarisTambahan();
    void filterStatusBayar();
    void bayarMemakaiJabatanDanPeriode();

private:
    QPointer<TfrmPenggajianProses> m_form;
};

void TestPenggajianWindow::initTestCase()
{
    TestDb::OpenKyDB(kDb, TestDb::Schema::Full);
    sql(QStringLiteral("ALTER TABLE mst_jabatan ADD COLUMN harikerjastandar int(11) NOT NULL DEFAULT 0"));
    UserLogin = TUser();
    UserLogin.Hak[TfrmPenggajianProses::IdMenu] = haStatus | haTambah | haUbah | haHapus | haCetak;
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, minshift, harikerjastandar) "
                       "VALUES (34, 'Staf', 2, 0, 22)"));
    sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, gajipokok, "
                       "tglmasuk) VALUES (2, 'A01', 'Ani', 34, 1, 9, 4000000, '2020-01-01'), "
                       "(3, 'B01', 'Budi', 34, 1, 9, 3000000, '2020-01-01')"));
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                       "VALUES (34, 1, 'penerimaan', 0)"));
    sql(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama) VALUES (31, 'Bonus')"));
    sql(QStringLiteral("INSERT INTO py_slipgaji (idslip, idkaryawan, idjabatan, statusdibayarkan, tanggalpembayaran, "
                       "tanggaldari, tanggalsampai) VALUES (19, 3, 34, 'sudah dibayarkan', '2024-04-01', '2024-03-01', "
                       "'2024-03-31')"));
    sql(QStringLiteral("INSERT INTO py_slipgaji_detail (idslip, iditemgaji, nominal, jenis, wajib, idxitem) VALUES "
                       "('19', 1, 3000000, 'penerimaan', 1, 1)"));
}

void TestPenggajianWindow::init()
{
    sql(QStringLiteral("DELETE FROM transtunjanganpotongan"));
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (2, 31, 0, 0, 250000)"));
    m_form = CreateForm<TfrmPenggajianProses>(nullptr, qApp);
    m_form->OpenData();
    m_form->show();
}

// The list stays empty until "Filter"; the run then lists the paid employee
// from the slip and the unpaid one with the computed and extra lines.
void TestPenggajianWindow::jalankanDanStatusTombol()
{
    QCOMPARE(m_form->dtp1->date(), QDate(2024, 3, 1));
    QCOMPARE(m_form->dtp2->date(), QDate(2024, 3, 31));
    QCOMPARE(m_form->qryDaftar->RecordCount(), 0);
    m_form->dtp1->SetDateSilently(QDate(2024, 3, 15));
    m_form->actFilter->Execute();
    QCOMPARE(m_form->dtp1->date(), QDate(2024, 3, 1));
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("x-2|4250000"), QStringLiteral("19-3|3000000")}));

    auto *tambah = m_form->findChild<QToolButton *>(QStringLiteral("btn1"));
    QVERIFY(tambah);
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("19-3")));
    QVERIFY(!tambah->isEnabled());
    QVERIFY(!m_form->btnhapus1->isEnabled());
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    QVERIFY(tambah->isEnabled());
    m_form->qryDetail->First();
    QCOMPARE(m_form->qryDetail->FieldByName(QStringLiteral("namaitemgaji"))->AsString(), QStringLiteral("Gaji Pokok"));
    QVERIFY(!m_form->btnhapus1->isEnabled());
    m_form->qryDetail->Next();
    QCOMPARE(m_form->qryDetail->FieldByName(QStringLiteral("namaitemgaji"))->AsString(), QStringLiteral("Bonus"));
    QVERIFY(m_form->btnhapus1->isEnabled());
}

void TestPenggajianWindow::hapusBarisTambahan()
{
    m_form->actFilter->Execute();
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    QVERIFY(m_form->qryDetail->Locate(QStringLiteral("namaitemgaji"), QStringLiteral("Bonus")));
    m_form->btnhapus1->click();
    QCOMPARE(m_form->qryDaftar->FieldByName(QStringLiteral("kunci"))->AsString(), QStringLiteral("x-2"));
    QCOMPARE(m_form->qryDaftar->FieldByName(QStringLiteral("takehomepay"))->AsString(), QStringLiteral("4000000"));
    QCOMPARE(m_form->qryDetail->RecordCount(), 1);
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM transtunjanganpotongan"), ftInteger).toInt(), 0);
}

void TestPenggajianWindow::filterStatusBayar()
{
    m_form->actFilter->Execute();
    m_form->chkStatusBayar->click();
    QVERIFY(m_form->rgBayar->isEnabled());
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("19-3|3000000")}));
    m_form->rbBelumDibayar->click();
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("x-2|4250000")}));
    m_form->chkStatusBayar->click();
    QCOMPARE(daftar(m_form).size(), 2);
}

void TestPenggajianWindow::bayarMemakaiJabatanDanPeriode()
{
    QString dipanggil;
    TfrmPenggajianProses::BayarBatalBayar() = [&dipanggil](int Mode, int IdJabatan, const QDate &d1, const QDate &d2) {
        dipanggil = QStringLiteral("%1|%2|%3|%4").arg(Mode).arg(IdJabatan).arg(d1.toString(Qt::ISODate),
                                                                              d2.toString(Qt::ISODate));
    };
    m_form->actFilter->Execute();
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    m_form->actBatalBayar->Execute();
    QCOMPARE(dipanggil, QStringLiteral("1|34|2024-03-01|2024-03-31"));
    TfrmPenggajianProses::BayarBatalBayar() = nullptr;
}

QTEST_MAIN(TestPenggajianWindow)
#include "tst_penggajian_window.moc"
