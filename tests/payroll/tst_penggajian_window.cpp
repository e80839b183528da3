// The payroll window "Gaji Karyawan" driven offscreen: the run from "Filter",
// the list with the take-home pay, the button states on paid and unpaid rows
// and extra lines, the payment-state filter, the payment hook and every print
// button rendered to PDF.

#include "BaseForm.h"
#include "KyDBModule.h"
#include "PayTaxRoutines.h"
#include "PembayaranUnit.h"
#include "PenggajianProsesUnit.h"
#include "TypeUnit.h"
#include "payslipfixture.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "scriptedmessages.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "testdb.h"
#include "testkydb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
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
    // Iterates the form's own list dataset, which leaves its current row past the last record.
    // Tests therefore Locate a row before reading details or pressing buttons.
    DataSet *q = Form->qryDaftar;
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("kunci"))->AsString() + QLatin1Char('|')
                + q->FieldByName(QStringLiteral("takehomepay"))->AsString();
    return out;
}

/// What pressing a print button opened ("preview", "designer" or nothing)
/// and the report's text read back from PDF; the window is closed again.
struct TCetakan
{
    // Holds "preview", "designer", or stays empty when no modal dialog opened.
    QString Jendela;
    // Text of the rendered report, read back from its PDF.
    QString Teks;
};

TCetakan tekan(QAbstractButton *Button)
{
    TCetakan hasil;
    // QTest::mouseClick does not return while a modal dialog runs its own event loop. This timer
    // fires inside that loop every 20 ms, reads the report and rejects the dialog so that the
    // click returns.
    QTimer penutup;
    penutup.setInterval(20);
    QObject::connect(&penutup, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Nothing modal yet, so wait for the next tick.
        if (!dialog)
            return;
        RenderedReport laporan;
        // A designer holds its own preview; any other dialog is searched for a ReportPreview
        // child. If neither matches, Jendela stays empty and an empty report is turned into text.
        if (auto *designer = qobject_cast<ReportDesigner *>(dialog)) {
            hasil.Jendela = QStringLiteral("designer");
            laporan = designer->Preview()->Report();
        } else if (auto *preview = dialog->findChild<ReportPreview *>()) {
            hasil.Jendela = QStringLiteral("preview");
            laporan = preview->Report();
        }
        hasil.Teks = PaySlipFixture::PdfText(laporan, QStringLiteral("payroll-window-print"));
        dialog->reject();
    });
    penutup.start();
    // If the click opens no dialog it returns at once and hasil stays empty; the timer stops when
    // it goes out of scope.
    QTest::mouseClick(Button, Qt::LeftButton);
    return hasil;
}

} // namespace

/// Tests of TfrmPenggajianProses.
class tst_PenggajianWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }
    void init();
    // m_form is a QPointer, so if a test has already deleted the form, this deletes nothing.
    void cleanup() { delete m_form.data(); }

    void jalankanDanStatusTombol();
    void karyawanTertinggalDisebut();
    void hapusBarisTambahan();
    void filterStatusBayar();
    void bayarMemakaiJabatanDanPeriode();
    void daftarDenganDetailDiBawahBaris();
    void tabelKerjaMilikKoneksi();
    void tombolCetak_data();
    void tombolCetak();
    void cetakTanpaHakCetak();

private:
    QPointer<TfrmPenggajianProses> m_form;
};

void tst_PenggajianWindow::initTestCase()
{
    PaySlipFixture::Open(kDb);
    // Report templates are looked up relative to the fixtures directory named by KY_FIXTURES.
    ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
    RegisterPayTaxRoutines();
    UserLogin = TUser();
    // Grants every right on the window's menu, printing included. cetakTanpaHakCetak drops haCetak
    // for its own run and then puts it back.
    UserLogin.Hak[TfrmPenggajianProses::IdMenu] = haStatus | haTambah | haUbah | haHapus | haCetak;
    // Fixes the server clock at 20 March 2024, the date against which the window's default period
    // of 1 to 31 March is checked.
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // Lets the rows below refer to records without checking foreign keys.
    sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, minshift, harikerjastandar) "
                       "VALUES (34, 'Staf', 2, 0, 22)"));
    sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, gajipokok, "
                       "tglmasuk, statusnikah) VALUES (2, 'A01', 'Ani', 34, 1, 9, 6000000, '2020-01-01', 'belum nikah'), "
                       "(3, 'B01', 'Budi', 34, 1, 9, 3000000, '2020-01-01', 'belum nikah')"));
    // Item 1 applies to every employee of position 34 (idkaryawan 0).
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                       "VALUES (34, 1, 'penerimaan', 0)"));
    // Ani pays 1 % of the base salary for BPJS health insurance.
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaipotonganpersen) "
                       "VALUES (34, 5, 'potongan', 2, 1)"));
    sql(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama) VALUES (31, 'Bonus')"));
    // Budi is already paid for March through slip 19, which has a single line of 3,000,000.
    sql(QStringLiteral("INSERT INTO py_slipgaji (idslip, idkaryawan, idjabatan, statusdibayarkan, tanggalpembayaran, "
                       "tanggaldari, tanggalsampai) VALUES (19, 3, 34, 'sudah dibayarkan', '2024-04-01', '2024-03-01', "
                       "'2024-03-31')"));
    sql(QStringLiteral("INSERT INTO py_slipgaji_detail (idslip, iditemgaji, nominal, jenis, wajib, idxitem) VALUES "
                       "('19', 1, 3000000, 'penerimaan', 1, 1)"));
}

void tst_PenggajianWindow::init()
{
    // Resets the extra lines to Ani's single 250,000 Bonus, because hapusBarisTambahan deletes it.
    sql(QStringLiteral("DELETE FROM transtunjanganpotongan"));
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (2, 31, 0, 0, 250000)"));
    // Each test gets a fresh form, which cleanup deletes again.
    m_form = CreateForm<TfrmPenggajianProses>(nullptr, qApp);
    m_form->OpenData();
    m_form->show();
}

// The list stays empty until "Filter"; the run then lists the paid employee
// from the slip and the unpaid one with the computed and extra lines.
void tst_PenggajianWindow::jalankanDanStatusTombol()
{
    QCOMPARE(m_form->dtp1->date(), QDate(2024, 3, 1));
    QCOMPARE(m_form->dtp2->date(), QDate(2024, 3, 31));
    QCOMPARE(m_form->qryDaftar->RecordCount(), 0);
    // Sets a mid-month start without signals; Filter recomputes the period and moves it back to 1
    // March.
    m_form->dtp1->SetDateSilently(QDate(2024, 3, 15));
    m_form->actFilter->Execute();
    QCOMPARE(m_form->dtp1->date(), QDate(2024, 3, 1));
    // Ani is unpaid as x-2 at 6,190,000, and Budi comes from his slip as 19-3 at 3,000,000.
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("x-2|6190000"), QStringLiteral("19-3|3000000")}));

    // btn1 is found by object name. It is disabled on the paid row and enabled on the unpaid one.
    auto *tambah = m_form->findChild<QToolButton *>(QStringLiteral("btn1"));
    QVERIFY(tambah);
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("19-3")));
    QVERIFY(!tambah->isEnabled());
    QVERIFY(!m_form->btnhapus1->isEnabled());
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    QVERIFY(tambah->isEnabled());
    // The delete button follows the detail's current line: it is off for the computed base salary
    // and on for the Bonus extra line.
    m_form->qryDetail->First();
    QCOMPARE(m_form->qryDetail->FieldByName(QStringLiteral("namaitemgaji"))->AsString(), QStringLiteral("Gaji Pokok"));
    QVERIFY(!m_form->btnhapus1->isEnabled());
    m_form->qryDetail->Next();
    QCOMPARE(m_form->qryDetail->FieldByName(QStringLiteral("namaitemgaji"))->AsString(), QStringLiteral("Bonus"));
    QVERIFY(m_form->btnhapus1->isEnabled());
}

// An active employee the pay rules cannot pay is named after "Filter" with
// what is missing; once the data is complete the employee is listed.
void tst_PenggajianWindow::karyawanTertinggalDisebut()
{
    // Removes the added employees and position 35 even when a check fails.
    const auto bersih = qScopeGuard([] {
        sql(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan BETWEEN 4 AND 7"));
        sql(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan = 35"));
    });
    sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, minshift, harikerjastandar) "
                       "VALUES (35, 'Kasir', 2, 0, 22)"));
    // Citra lacks education and status, Dedi's position 35 has no pay item yet, and Eka's base
    // salary is 0. Fajar is non aktif and must not be named.
    sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, "
                       "gajipokok, tglmasuk, statusaktif) VALUES "
                       "(4, 'C01', 'Citra', 34, NULL, NULL, 4000000, '2020-01-01', 'aktif'), "
                       "(5, 'D01', 'Dedi', 35, 1, 9, 4000000, '2020-01-01', 'aktif'), "
                       "(6, 'E01', 'Eka', 34, 1, 9, 0, '2020-01-01', 'aktif'), "
                       "(7, 'F01', 'Fajar', NULL, NULL, NULL, 0, '2020-01-01', 'non aktif')"));
    // Collects message texts instead of showing them.
    ScriptedMessages pesan;
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    QCOMPARE(pesan.Texts(),
             QStringList{QStringLiteral(
                 "3 karyawan aktif tidak masuk daftar gaji karena datanya belum lengkap:\n\n"
                 "- C01 Citra: Pendidikan, Status Karyawan belum diisi\n"
                 "- D01 Dedi: jabatan \"Kasir\" belum dicentang pada Item Gaji \"Gaji Pokok\" atau \"Shift Masuk\"\n"
                 "- E01 Eka: Gaji Pokok masih 0")});
    // The incomplete employees stay out of the list, so only Ani and Budi remain.
    QCOMPARE(daftar(m_form).size(), 2);

    // Citra's education and status filled in, Dedi's position ticked.
    sql(QStringLiteral("UPDATE mst_karyawan SET idstatuskaryawan = 1, idpddkn = 9 WHERE idkaryawan = 4"));
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                       "VALUES (35, 1, 'penerimaan', 0)"));
    // Registered after bersih, so it runs first and removes position 35's item before the position
    // itself.
    const auto item = qScopeGuard([] { sql(QStringLiteral("DELETE FROM py_itemgaji_detail WHERE idjabatan = 35")); });
    pesan.Clear();
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    QCOMPARE(pesan.Texts(),
             QStringList{QStringLiteral("1 karyawan aktif tidak masuk daftar gaji karena datanya belum lengkap:\n\n"
                                        "- E01 Eka: Gaji Pokok masih 0")});
    // Citra and Dedi now appear, each at 4,000,000 with no deduction or extra line.
    QVERIFY(daftar(m_form).contains(QStringLiteral("x-4|4000000")));
    QVERIFY(daftar(m_form).contains(QStringLiteral("x-5|4000000")));
    // Saves a screenshot to the temp directory; the test checks only that the save succeeds.
    QVERIFY(m_form->grab().save(QDir::temp().filePath(QStringLiteral("payroll-window-tertinggal.png"))));
}

void tst_PenggajianWindow::hapusBarisTambahan()
{
    m_form->actFilter->Execute();
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    QVERIFY(m_form->qryDetail->Locate(QStringLiteral("namaitemgaji"), QStringLiteral("Bonus")));
    // Deleting the Bonus line keeps x-2 current and recomputes its pay as 6,190,000 - 250,000 =
    // 5,940,000, leaving two lines.
    m_form->btnhapus1->click();
    QCOMPARE(m_form->qryDaftar->FieldByName(QStringLiteral("kunci"))->AsString(), QStringLiteral("x-2"));
    QCOMPARE(m_form->qryDaftar->FieldByName(QStringLiteral("takehomepay"))->AsString(), QStringLiteral("5940000"));
    QCOMPARE(m_form->qryDetail->RecordCount(), 2);
    // The extra line's source row is removed as well.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM transtunjanganpotongan"), ftInteger).toInt(), 0);
}

void tst_PenggajianWindow::filterStatusBayar()
{
    m_form->actFilter->Execute();
    // Turning the filter on enables the choice and starts with paid rows only.
    m_form->chkStatusBayar->click();
    QVERIFY(m_form->rgBayar->isEnabled());
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("19-3|3000000")}));
    m_form->rbBelumDibayar->click();
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("x-2|6190000")}));
    // Turning it off again brings back both rows.
    m_form->chkStatusBayar->click();
    QCOMPARE(daftar(m_form).size(), 2);
}

void tst_PenggajianWindow::bayarMemakaiJabatanDanPeriode()
{
    QString dipanggil;
    // BayarBatalBayar() gives a hook that the window calls to pay; the lambda records its
    // arguments.
    TfrmPenggajianProses::BayarBatalBayar() = [&dipanggil](int Mode, int IdJabatan, const QDate &d1, const QDate &d2) {
        dipanggil = QStringLiteral("%1|%2|%3|%4").arg(Mode).arg(IdJabatan).arg(d1.toString(Qt::ISODate),
                                                                              d2.toString(Qt::ISODate));
    };
    m_form->actFilter->Execute();
    QVERIFY(m_form->qryDaftar->Locate(QStringLiteral("kunci"), QStringLiteral("x-2")));
    m_form->actBatalBayar->Execute();
    // Expects mode 1, Ani's position 34 and the form's period.
    QCOMPARE(dipanggil, QStringLiteral("1|34|2024-03-01|2024-03-31"));
    // Cleared because the lambda refers to the local dipanggil, which ends with this function.
    TfrmPenggajianProses::BayarBatalBayar() = nullptr;
}

// At 1366x768: the list's columns in their order, the take-home pay and the
// lines' amounts as money, "Dibayarkan" as a check box, the lines under the
// clicked row, and filter boxes of their full height.
void tst_PenggajianWindow::daftarDenganDetailDiBawahBaris()
{
    m_form->resize(1366, 768);
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    // Lets the grid lay out before its headers and geometry are read.
    QCoreApplication::processEvents();
    DataSetModel *model = m_form->dsDaftar;
    QStringList kolom;
    for (int c = 0; c < model->columnCount(); ++c)
        kolom << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(kolom, (QStringList{"NIK", "Nama", "Jabatan", "Take Home Pay", "Dibayarkan", "Tgl Pembayaran"}));
    const int thp = model->ColumnOf(QStringLiteral("takehomepay"));
    const int dibayar = model->ColumnOf(QStringLiteral("statusdibayarkan"));
    // Row 0 is Ani, and her take-home pay is shown with thousands separators.
    QCOMPARE(model->index(0, thp).data().toString(), QStringLiteral("6,190,000"));
    // The paid flag is a check state with no text: unchecked for Ani, checked for Budi.
    QCOMPARE(model->index(0, dibayar).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->index(1, dibayar).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, dibayar).data().toString(), QString());

    // Ani's lines under her row; the deduction in parentheses.
    ListGrid *grid = m_form->dbgDaftar;
    // Default row height, used to locate the detail panel directly below the clicked row.
    const int tinggi = grid->verticalHeader()->defaultSectionSize();
    // Clicks 5 pixels inside the name cell of Ani's row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 1)).topLeft() + QPoint(5, 5));
    QCoreApplication::processEvents();
    QWidget *detail = m_form->findChild<QWidget *>(QStringLiteral("pnlRowDetail"));
    QVERIFY(detail && detail->isVisible());
    // The panel starts where row 0 ends, and row 1 is pushed below the panel's bottom.
    QCOMPARE(detail->geometry().top(), grid->rowViewportPosition(0) + tinggi);
    QVERIFY(grid->rowViewportPosition(1) >= detail->geometry().bottom());
    QStringList nominal;
    for (int r = 0; r < m_form->dsDetail->rowCount(); ++r)
        nominal << m_form->dsDetail->index(r, m_form->dsDetail->ColumnOf(QStringLiteral("nominalshift"))).data().toString();
    // Base salary, Bonus and the 1 % deduction, with the deduction shown in parentheses.
    QCOMPARE(nominal, (QStringList{"6,000,000", "250,000", "(60,000)"}));
    QVERIFY(m_form->grab().save(QDir::temp().filePath(QStringLiteral("payroll-window-1366.png"))));

    // Budi's row clicked (it now stands under Ani's lines): the panel moves under it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 1)).topLeft() + QPoint(5, 5));
    QCoreApplication::processEvents();
    // Budi's row becomes current, row 0 returns to the default height, and the panel moves under
    // row 1 showing slip 19's single line.
    QCOMPARE(m_form->qryDaftar->FieldByName(QStringLiteral("kunci"))->AsString(), QStringLiteral("19-3"));
    QCOMPARE(grid->rowHeight(0), tinggi);
    QCOMPARE(detail->geometry().top(), grid->rowViewportPosition(1) + tinggi);
    QCOMPARE(m_form->dsDetail->rowCount(), 1);

    // Each filter widget must be at least as tall as its size hint; its object name goes into the
    // failure message.
    for (QWidget *w : {static_cast<QWidget *>(m_form->edtKaryawan), static_cast<QWidget *>(m_form->edtJabatan),
                       static_cast<QWidget *>(m_form->rbBelumDibayar)})
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(w->objectName()));
}

// The run's work tables belong to the window's connection: another client
// replacing tables of the same names changes neither the list nor the slip.
void tst_PenggajianWindow::tabelKerjaMilikKoneksi()
{
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    // TestDb::Exec on kDb runs outside the form's KyDB connection. The same-named tables made
    // there hold a 500,000 line for x-2.
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS daftargajikaryawan, shiftmasukkaryawan"), kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE daftargajikaryawan (kunci varchar(200), idkaryawan int, idjabatan int, "
                                "statusdibayarkan int, jenis varchar(30), nominalshift decimal(19,4))"),
                 kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO daftargajikaryawan VALUES ('x-2', 2, 34, 0, 'a_penerimaan', 500000)"), kDb);
    // After a refresh the form still shows its own figures, 6,190,000 and 3,000,000.
    KyDB->RefreshData(m_form->qryDaftar, 0);
    QCOMPARE(daftar(m_form), QStringList({QStringLiteral("x-2|6190000"), QStringLiteral("19-3|3000000")}));
    ScriptedMessages pesan;
    // Pays Ani for March with payment date 1 April. The slip takes 6,190,000 from the run, not
    // from the other table's row.
    SimpanBayarBatalBayar(0, {{2, 34, true}}, QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 1));
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT CAST(takehomepay AS CHAR) FROM py_slipgaji WHERE idkaryawan = 2"),
                           ftString)
                 .toString(),
             QStringLiteral("6190000.0000"));
    // Drops the other connection's table and removes Ani's new slip, so later tests see her
    // unpaid.
    TestDb::Exec(QStringLiteral("DROP TABLE daftargajikaryawan"), kDb);
    sql(QStringLiteral("DELETE d FROM py_slipgaji_detail d JOIN py_slipgaji s ON s.idslip = d.idslip "
                       "WHERE s.idkaryawan = 2"));
    sql(QStringLiteral("DELETE FROM py_slipgaji WHERE idkaryawan = 2"));
}

void tst_PenggajianWindow::tombolCetak_data()
{
    // tombol is the button's object name, and kertas21 picks the 21 cm slip. jendela is the
    // expected dialog, and teks lists strings the PDF text must contain.
    QTest::addColumn<QString>("tombol");
    QTest::addColumn<bool>("kertas21");
    QTest::addColumn<QString>("jendela");
    QTest::addColumn<QStringList>("teks");
    // Printed amounts use '.' as the separator, unlike the grid's ','.
    QTest::newRow("Cetak Slip 12 cm") << "btnCetakSlip" << false << "preview"
                                      << QStringList{"SLIP GAJI", "Ani", "Gaji Pokok", "Bonus", "(60.000)", "Budi"};
    QTest::newRow("Cetak Slip 21 cm") << "btnCetakSlip" << true << "preview"
                                      << QStringList{"SLIP GAJI", "Pendapatan", "Ani", "Potongan BPJS Kesehatan", "Budi"};
    // Layout buttons open the designer, and its preview supplies the text.
    QTest::newRow("Layout Slip") << "btnLayoutSlip" << false << "designer" << QStringList{"SLIP GAJI", "Ani"};
    QTest::newRow("Cetak PPH 21") << "btnCetakPPH21" << false << "preview"
                                  << QStringList{"PERHITUNGAN PPh PASAL 21", "A01", "Ani"};
    QTest::newRow("Layout PPH 21") << "btnLayoutPPH21" << false << "designer"
                                   << QStringList{"PERHITUNGAN PPh PASAL 21", "A01"};
    QTest::newRow("Total PPH 21") << "btnTotalPPH21" << false << "preview"
                                  << QStringList{"DAFTAR PPh PASAL 21 KARYAWAN", "A01", "Ani"};
    QTest::newRow("Total Tunjangan") << "btnTotalTunjangan" << false << "preview"
                                     << QStringList{"REKAP TUNJANGAN KARYAWAN", "Tunjangan BPJS Kesehatan", "60.000"};
}

// Each print button of the window, pressed after a run, shows its report with
// the employees' lines.
void tst_PenggajianWindow::tombolCetak()
{
    QFETCH(QString, tombol);
    QFETCH(bool, kertas21);
    QFETCH(QString, jendela);
    QFETCH(QStringList, teks);
    ScriptedMessages pesan;
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    // rb21cm switches the slip format before printing.
    if (kertas21)
        QTest::mouseClick(m_form->rb21cm, Qt::LeftButton);
    auto *button = m_form->findChild<QToolButton *>(tombol);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    const TCetakan cetak = tekan(button);
    // No message may appear on the way to the report.
    QCOMPARE(pesan.Texts().join(QLatin1Char('|')), QString());
    QCOMPARE(cetak.Jendela, jendela);
    for (const QString &t : teks)
        QVERIFY2(cetak.Teks.contains(t), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(t, cetak.Teks)));
}

// Without the print right of the menu neither the slips nor a template designer open.
void tst_PenggajianWindow::cetakTanpaHakCetak()
{
    // Drops haCetak, then builds the form again so it starts under these rights.
    UserLogin.Hak[TfrmPenggajianProses::IdMenu] = haStatus | haTambah | haUbah | haHapus;
    delete m_form.data();
    m_form = CreateForm<TfrmPenggajianProses>(nullptr, qApp);
    m_form->OpenData();
    m_form->show();
    QTest::mouseClick(m_form->btnFilter, Qt::LeftButton);
    // Each of the three buttons opens nothing and shows a single refusal message.
    for (const char *tombol : {"btnCetakSlip", "btnLayoutSlip", "btnLayoutPPH21"}) {
        ScriptedMessages pesan;
        const TCetakan cetak = tekan(m_form->findChild<QToolButton *>(QLatin1String(tombol)));
        QCOMPARE(cetak.Jendela, QString());
        QCOMPARE(pesan.Texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
    }
    // Restores the print right for any tests run after this one.
    UserLogin.Hak[TfrmPenggajianProses::IdMenu] = haStatus | haTambah | haUbah | haHapus | haCetak;
}

QTEST_MAIN(tst_PenggajianWindow)
#include "tst_penggajian_window.moc"
