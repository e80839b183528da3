/*
 * Tests SimpanBayarBatalBayar, the save behind the payment window, and the window
 * TfrmBayarBatalBayar itself. Each entry passed is employee, position and tick. Mode 0 writes a
 * py_slipgaji row and its py_slipgaji_detail lines for each ticked employee, and marks all of that
 * employee's daftargajikaryawan lines paid. Mode 1 deletes an unticked employee's slip for the
 * period and clears those marks. A database error or an already paid period leaves every table as
 * it was. Slips and Status read the state back as strings; Dari, Sampai and TglBayar give March
 * 2024 paid on 1 April, and slips record user 7.
 */
#include "BayarBatalBayarUnit.h"
#include "KyFunctions.h"
#include "PembayaranUnit.h"
#include "dberror.h"
#include "payslipfixture.h"
#include "scriptedmessages.h"

#include "datacontrols.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace PaySlipFixture;

// Paying a period (slips and their lines, the pay list marked paid) and
// cancelling it, as the payment window's "Simpan" does it.
class tst_Pembayaran : public QObject
{
    Q_OBJECT
    const QString Db = QStringLiteral("tst_pembayaran");
    const QDate Dari{2024, 3, 1};
    const QDate Sampai{2024, 3, 31};
    const QDate TglBayar{2024, 4, 1};

    static QStringList Slips()
    {
        // One string per slip in idslip order, with amounts cast to text at four decimals.
        return Rows("SELECT idkaryawan, idjabatan, CAST(tanggalpembuatanslip AS CHAR), iduser, statusdibayarkan, "
                    "CAST(tanggalpembayaran AS CHAR), CAST(tanggaldari AS CHAR), CAST(tanggalsampai AS CHAR), "
                    "CAST(penerimaan AS CHAR), CAST(potongan AS CHAR), CAST(pajak AS CHAR), CAST(takehomepay AS CHAR) "
                    "FROM py_slipgaji ORDER BY idslip");
    }
    static QStringList Status()
    {
        // For each employee, the lowest and highest paid flag and the latest pay date; 1|1|1 means
        // every line is paid and 1|0|0 none.
        return Rows("SELECT idkaryawan, MIN(statusdibayarkan), MAX(statusdibayarkan), "
                    "IFNULL(CAST(MAX(tanggalpembayaran) AS CHAR), 'NULL') FROM daftargajikaryawan GROUP BY idkaryawan "
                    "ORDER BY idkaryawan");
    }

    // Ani (position 2) with an earning, an allowance, an extra earning and two
    // deductions, and an allowance under a second position 1; Budi (position 2)
    // with one earning.
    void Daftar()
    {
        Karyawan(1, "K01", "Ani", "belum nikah", "4000000");
        Karyawan(2, "K02", "Budi", "belum nikah", "0");
        Baris(1, "Ani", 1, "Gaji Pokok", "4000000", "a_penerimaan", 1);
        Baris(1, "Ani", 1, "Tunjangan Fungsional", "500000", "b_tunjangan", 3);
        // The extra arguments put Bonus under position 2, named Karyawan, and its trailing 0 shows
        // as wajib 0 on its slip line.
        Baris(1, "Ani", 31, "Bonus", "250000", "a_penerimaan", 10, 2, "Karyawan", 0);
        Baris(1, "Ani", 5, "Potongan BPJS Kesehatan", "40000", "potongan", 11);
        Baris(1, "Ani", 6, "Potongan BPJS TK", "50000", "potongan", 12);
        // An allowance under position 1. It is not a line of the position 2 slip, yet it is marked
        // paid with Ani's other lines.
        Baris(1, "Ani", 4, "Tunjangan Struktural", "70000", "b_tunjangan", 4, 1, "Administrasi");
        Baris(2, "Budi", 2, "Shift Masuk", "300000", "a_penerimaan", 1);
    }

private slots:
    void initTestCase()
    {
        Open(Db);
        // Written as iduser on each slip.
        UserLogin.IdUser = 7;
    }
    void cleanupTestCase() { Close(Db); }
    void init() { Kosongkan(); }

    void payWritesSlipAndLines();
    void cancelDeletesTheSlipOfThatPeriodOnly();
    void payAgainAfterCancelGivesSameTotals();
    void failureRollsEverythingBack();
    void secondPaymentOfThePeriodRefused_data();
    void secondPaymentOfThePeriodRefused();
    void windowPaysTheTickedEmployee();
};

void tst_Pembayaran::payWritesSlipAndLines()
{
    Daftar();
    ScriptedMessages msg;
    // Ani is ticked and Budi is not.
    SimpanBayarBatalBayar(0, {{1, 2, true}, {2, 2, false}}, Dari, Sampai, TglBayar);

    // Penerimaan of 4750000 is 4,000,000 + 500,000 + 250,000, with the position 1 allowance left
    // out. Potongan is 90,000 and take-home pay 4,660,000, and the slip is dated at the period's
    // end.
    QCOMPARE(Slips(), QStringList{"1|2|2024-03-31|7|sudah dibayarkan|2024-04-01|2024-03-01|2024-03-31|4750000.0000|"
                                  "90000.0000|0.0000|4660000.0000"});
    // The kinds a_penerimaan and b_tunjangan become penerimaan and tunjangan, and each line keeps
    // its index as idxitem.
    QCOMPARE(Rows("SELECT idslip, iditemgaji, jumlah, CAST(nominal AS CHAR), jenis, wajib, idxitem "
                  "FROM py_slipgaji_detail ORDER BY idxitem"),
             (QStringList{"19|1|1|4000000.0000|penerimaan|1|1", "19|1|1|500000.0000|tunjangan|1|3",
                          "19|31|1|250000.0000|penerimaan|0|10", "19|5|1|40000.0000|potongan|1|11",
                          "19|6|1|50000.0000|potongan|1|12"}));
    // Every line of the paid employee is paid (also its other position's); Budi is untouched.
    QCOMPARE(Status(), (QStringList{"1|1|1|2024-04-01", "2|0|0|NULL"}));
    QCOMPARE(msg.Texts(), QStringList{"Data Sudah Tersimpan"});
    // A save that went through is news, not a warning.
    QCOMPARE(msg.Kinds(), QList<IMessageService::Kind>{IMessageService::Info});

    // Nothing ticked: no slip, the save still reports.
    SimpanBayarBatalBayar(0, {{2, 2, false}}, Dari, Sampai, TglBayar);
    QCOMPARE(Slips().size(), 1);
    QCOMPARE(msg.Count(), 2);
}

void tst_Pembayaran::cancelDeletesTheSlipOfThatPeriodOnly()
{
    Daftar();
    ScriptedMessages msg;
    SimpanBayarBatalBayar(0, {{1, 2, true}, {2, 2, true}}, Dari, Sampai, TglBayar);
    // A slip of Ani for an earlier period.
    const int lama = BayarGaji(1, 2, QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 3, 1));

    // Mode 1: Ani unticked, Budi still ticked.
    SimpanBayarBatalBayar(1, {{1, 2, false}, {2, 2, true}}, Dari, Sampai, TglBayar);

    // Only Ani's March slip is gone; Budi's March slip and Ani's February slip remain, in idslip
    // order.
    QCOMPARE(Rows("SELECT idkaryawan, CAST(tanggaldari AS CHAR) FROM py_slipgaji ORDER BY idslip"),
             (QStringList{"2|2024-03-01", "1|2024-02-01"}));
    QCOMPARE(Rows(QStringLiteral("SELECT DISTINCT idslip FROM py_slipgaji_detail WHERE idslip IN "
                                 "(SELECT idslip FROM py_slipgaji WHERE idkaryawan = 1) ")),
             QStringList{QString::number(lama)});
    // Deleting a slip also deletes its lines, so no line is left without a slip.
    QCOMPARE(Rows("SELECT COUNT(*) FROM py_slipgaji_detail WHERE idslip NOT IN (SELECT idslip FROM py_slipgaji)"),
             QStringList{"0"});
    QCOMPARE(Status(), (QStringList{"1|0|0|NULL", "2|1|1|2024-04-01"}));
    QCOMPARE(msg.Last(), QStringLiteral("Data Sudah Tersimpan"));
}

void tst_Pembayaran::payAgainAfterCancelGivesSameTotals()
{
    // After a cancellation without a new run the lines carry the slip kinds.
    Daftar();
    ScriptedMessages msg;
    // With the lines already in the slip kinds, the totals must still match the first payment.
    KyDB->ExecSQL("UPDATE daftargajikaryawan SET jenis = IF(jenis = 'a_penerimaan', 'penerimaan', "
                  "IF(jenis = 'b_tunjangan', 'tunjangan', jenis))");
    SimpanBayarBatalBayar(0, {{1, 2, true}}, Dari, Sampai, TglBayar);
    QCOMPARE(Rows("SELECT CAST(penerimaan AS CHAR), CAST(potongan AS CHAR), CAST(takehomepay AS CHAR) "
                  "FROM py_slipgaji"),
             QStringList{"4750000.0000|90000.0000|4660000.0000"});
    // The signed sum of the lines, with deductions subtracted, equals the slip's take-home pay.
    QCOMPARE(Rows("SELECT CAST(SUM(IF(jenis = 'potongan', -nominal, nominal)) AS CHAR) FROM py_slipgaji_detail"),
             QStringList{"4660000.0000"});
}

void tst_Pembayaran::failureRollsEverythingBack()
{
    // Budi's list holds the same item twice, which the slip lines' key refuses:
    // Ani's slip written before it must not stay.
    Daftar();
    // A second Shift Masuk line for Budi with index 2, the same item as his index 1 line.
    Baris(2, "Budi", 2, "Shift Masuk", "300000", "a_penerimaan", 2);
    ScriptedMessages msg;
    // The database error reaches the caller and no message is shown. Ani, saved first, keeps no
    // slip.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             SimpanBayarBatalBayar(0, {{1, 2, true}, {2, 2, true}}, Dari, Sampai, TglBayar));
    QCOMPARE(Slips(), QStringList());
    QCOMPARE(Rows("SELECT COUNT(*) FROM py_slipgaji_detail"), QStringList{"0"});
    QCOMPARE(Status(), (QStringList{"1|0|0|NULL", "2|0|0|NULL"}));
    QCOMPARE(msg.Count(), 0);
}

void tst_Pembayaran::secondPaymentOfThePeriodRefused_data()
{
    QTest::addColumn<QString>("paidBy");
    QTest::newRow("list not searched again") << "this client";
    QTest::newRow("another client paid meanwhile") << "other client";
}

// A stale list still shows Ani unpaid: paying her and Budi again refuses the
// whole save with a clear message, and nothing changes.
void tst_Pembayaran::secondPaymentOfThePeriodRefused()
{
    QFETCH(QString, paidBy);
    Daftar();
    ScriptedMessages msg;
    // Either the list is paid and its marks are then reset, as a list not searched again would
    // show, or a slip for the period is inserted directly.
    if (paidBy == QLatin1String("this client")) {
        SimpanBayarBatalBayar(0, {{1, 2, true}}, Dari, Sampai, TglBayar);
        KyDB->ExecSQL("UPDATE daftargajikaryawan SET statusdibayarkan = 0, tanggalpembayaran = NULL");
    } else {
        KyDB->ExecSQL("INSERT INTO py_slipgaji (idkaryawan, idjabatan, statusdibayarkan, tanggalpembayaran, "
                      "tanggaldari, tanggalsampai, penerimaan, potongan, pajak, takehomepay) VALUES "
                      "(1, 2, 'sudah dibayarkan', '2024-04-02', '2024-03-01', '2024-03-31', 4750000, 90000, 0, 4660000)");
    }
    msg.Clear();
    const QStringList slips = Slips();
    const QString lines = Rows("SELECT COUNT(*) FROM py_slipgaji_detail").join(QString());

    // Budi comes first and Ani second. Budi, who is unpaid, is not saved either, because one paid
    // employee refuses the whole save with EAbort.
    QVERIFY_THROWS_EXCEPTION(EAbort, SimpanBayarBatalBayar(0, {{2, 2, true}, {1, 2, true}}, Dari, Sampai, TglBayar));
    // The message names the employee and gives the period as day/month/year.
    QCOMPARE(msg.Texts(), QStringList{"Gaji Ani untuk periode 01/03/2024 - 31/03/2024 sudah dibayarkan. Tidak ada "
                                      "pembayaran yang disimpan; jalankan Filter untuk memuat daftar terbaru."});
    QCOMPARE(Slips(), slips);
    QCOMPARE(Rows("SELECT COUNT(*) FROM py_slipgaji_detail").join(QString()), lines);
    QCOMPARE(Status(), (QStringList{"1|0|0|NULL", "2|0|0|NULL"}));

    // Another period of the same employee is paid as before.
    BayarGaji(1, 2, QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 3, 1));
    QCOMPARE(Slips().size(), slips.size() + 1);
}

namespace {

QModelIndex Sel(TfrmBayarBatalBayar *f, int Row, const char *Field)
{
    // Model index of a row by field name, found with ColumnOf.
    return f->dsDaftar->index(Row, f->dsDaftar->ColumnOf(QLatin1String(Field)));
}

QString Teks(TfrmBayarBatalBayar *f, int Row, const char *Field)
{
    return Sel(f, Row, Field).data().toString();
}

// The user clicks the row's box "Dibayarkan": the row becomes current and
// the box changes.
void Centang(TfrmBayarBatalBayar *f, int Row)
{
    const QModelIndex box = Sel(f, Row, "statusdibayarkan");
    // The state before the click, so a change in either direction counts.
    const int before = box.data(Qt::CheckStateRole).toInt();
    QTest::mouseClick(f->dbgDaftar->viewport(), Qt::LeftButton, {}, f->dbgDaftar->visualRect(box).center());
    QCOMPARE(f->dbgDaftar->currentIndex().row(), Row);
    QVERIFY(box.data(Qt::CheckStateRole).toInt() != before);
}

} // namespace

void tst_Pembayaran::windowPaysTheTickedEmployee()
{
    Daftar();
    Karyawan(3, "K03", "Citra", "belum nikah", "0");
    Baris(3, "Citra", 2, "Shift Masuk", "1000000.5", "a_penerimaan", 1);
    ScriptedMessages msg;
    // With no rights on entry 15, opening is refused with EAbort and a message. haStatus alone is
    // enough to open the window.
    UserLogin.Hak[15] = THakSet();
    QVERIFY_THROWS_EXCEPTION(EAbort, BuatBayarBatalBayar(0, 2, Dari, Sampai));
    QCOMPARE(msg.Texts(), QStringList{"Anda tidak diperkenankan mengakses menu ini"});
    msg.Clear();

    UserLogin.Hak[15] = haStatus;
    TfrmBayarBatalBayar *f = BuatBayarBatalBayar(0, 2, Dari, Sampai);
    // The pay date starts at 1 April, the day after Sampai, and position 2 shows as Karyawan.
    QCOMPARE(f->dtpTglBayar->date(), QDate(2024, 4, 1));
    QCOMPARE(f->cbJabatan->currentText(), QStringLiteral("Karyawan"));
    QCOMPARE(f->qryDaftar->RecordCount(), 3);
    QStringList kolom;
    for (int c = 0; c < f->dsDaftar->columnCount(); ++c)
        kolom << f->dsDaftar->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(kolom, (QStringList{"NIK", "Nama", "Jabatan", "Take Home Pay", "Dibayarkan", "Tgl Pembayaran"}));
    QCOMPARE(Teks(f, 0, "namakaryawan"), QStringLiteral("Ani"));
    // Take-home pay shows with comma grouping and no decimals.
    QCOMPARE(Teks(f, 0, "takehomepay"), QStringLiteral("4,660,000"));
    // Rounded, not cut: 1,000,000.50 shows 1,000,001.
    QCOMPARE(Teks(f, 2, "takehomepay"), QStringLiteral("1,000,001"));
    QCOMPARE(Sel(f, 0, "statusdibayarkan").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    f->resize(900, 460);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));

    // Ani paid on the window's date, Citra on a date of her own; Budi not.
    Centang(f, 0);
    Centang(f, 2);
    // Citra gets her own date, 5 April, in place of the window's.
    QVERIFY(f->dsDaftar->setData(Sel(f, 2, "tanggalpembayaran"), QDate(2024, 4, 5)));
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("payroll-bayarbatalbayar.png"))));
    // Ticks and dates stay in the window until Simpan.
    QCOMPARE(Status(), (QStringList{"1|0|0|NULL", "2|0|0|NULL", "3|0|0|NULL"}));
    QTest::mouseClick(f->btnSimpan, Qt::LeftButton);
    QCOMPARE(msg.Texts(), QStringList{"Data Sudah Tersimpan"});
    QCOMPARE(Rows("SELECT idkaryawan, CAST(tanggalpembayaran AS CHAR) FROM py_slipgaji ORDER BY idkaryawan"),
             (QStringList{"1|2024-04-01", "3|2024-04-05"}));
    // After the save, the list holds only Budi, who is unpaid.
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    QCOMPARE(Teks(f, 0, "namakaryawan"), QStringLiteral("Budi"));

    // Ticking and closing with "Batal" changes nothing.
    Centang(f, 0);
    QTest::mouseClick(f->btnTutup, Qt::LeftButton);
    // Runs deferred deletions so the closed window is destroyed before the check. Budi's tick must
    // not have been written.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Rows("SELECT COUNT(*) FROM daftargajikaryawan WHERE idkaryawan = 2 AND statusdibayarkan = 1"),
             QStringList{"0"});

    // Mode 1 lists Ani and Citra as paid; unticking Ani and saving cancels her slip.
    f = BuatBayarBatalBayar(1, 2, Dari, Sampai);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // Mode 1 lists the two paid employees, with their pay dates shown as day/month/year.
    QCOMPARE(f->qryDaftar->RecordCount(), 2);
    QCOMPARE(Teks(f, 0, "tanggalpembayaran"), QStringLiteral("01/04/2024"));
    Centang(f, 0);
    QTest::mouseClick(f->btnSimpan, Qt::LeftButton);
    // Unticking Ani and saving deletes her slip, leaving Citra's, and drops Ani from the list.
    QCOMPARE(Rows("SELECT idkaryawan FROM py_slipgaji"), QStringList{"3"});
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    QTest::mouseClick(f->btnTutup, Qt::LeftButton);
}

QTEST_MAIN(tst_Pembayaran)
#include "tst_pembayaran.moc"
