/*
 * Exercises the deduction window TfrmPotongan, its list query qryDaftar, and the
 * TfrmDetailPotongan window, through WindowTestOf, which is given the database name and the Open
 * and Close helpers. Prepare seeds positions and two extra deductions: 20 by percentage and 21 by
 * fixed amount. Tidy cancels any pending edit and deletes the form and any TfrmDetailKaryawan
 * windows still open. Buka opens a fresh form. Positions are ticked with Pilih or KlikPilih, and
 * grid cells are typed with Ketik. Stored reads the py_itemgaji_detail rows written for one
 * deduction, and m_msg records every message shown, so tests can assert on refusals.
 */
#include "DetailKaryawanUnit.h"
#include "PotonganUnit.h"
#include "datacontrols.h"
#include "listgrid.h"
#include "payitemfixture.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

using namespace PayItemFixture;

/// The deduction window: the built-in deductions on opening, the percentage
/// or amount boxes, the employees' values written per ticked position, and
/// the detail button and window.
class tst_Potongan : public WindowTestOf<TfrmPotongan>
{
    Q_OBJECT
public:
    tst_Potongan() : WindowTestOf(QStringLiteral("tst_potongan"), Open, Close) {}

private Q_SLOTS:
    void openingResetsBuiltInDeductions();
    void percentOrAmount_data();
    void percentOrAmount();
    void newDeductionGivesDefaultsToTickedPosition();
    void detailWindowStoresBothValues();
    void detailWindowRefusesPercentAndAmount();
    void nameRequired();
    void percentAbove100Refused_data();
    void percentAbove100Refused();
    void defaultPercentAbove100Refused();

private:
    void Prepare() override;
    void Tidy() override;
    TfrmPotongan *Buka()
    {
        m_form = CreateForm<TfrmPotongan>(nullptr, qApp);
        m_form->OpenData();
        m_form->resize(900, 600);
        m_form->show();
        return m_form;
    }
    QStringList Stored(const QString &Id)
    {
        // Each row comes back as
        // "idjabatan|idkaryawan|nilaitunjangan|nilaipotonganpersen|nilaipotonganrupiah". Ordering
        // by position, then employee, makes the list compare in a fixed order.
        return Rows(QStringLiteral("SELECT CONCAT_WS('|', idjabatan, idkaryawan, nilaitunjangan, nilaipotonganpersen, "
                                   "nilaipotonganrupiah) FROM py_itemgaji_detail WHERE iditemgaji = %1 "
                                   "AND jenis = 'potongan' ORDER BY idjabatan, idkaryawan")
                        .arg(Id));
    }
    // Reads the current qryDaftar row's field as text; callers convert it to double before
    // comparing.
    QString Nilai(const char *Field) { return m_form->qryDaftar->FieldByName(QLatin1String(Field))->AsString(); }
};

void tst_Potongan::Prepare()
{
    Positions();
    // Ids up to 6 are left in place for the built-in deductions. Row 20 carries 2 percent and row
    // 21 a fixed 50000, and later tests locate both by id.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_potongan WHERE idpotongan > 6"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_potongan (idpotongan, namapotongan, persen, rupiah) VALUES "
                                 "(20, 'Potongan Koperasi', 2, 0), (21, 'Potongan Seragam', 0, 50000)"));
}

void tst_Potongan::Tidy()
{
    // Cancel drops an insert or edit a test left open before the form is deleted.
    if (m_form && m_form->qryDaftar->Active())
        m_form->qryDaftar->Cancel();
    delete m_form.data();
    // Detail windows are found among the top-level widgets and deleted here, apart from the form.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDetailKaryawan *>(w))
            delete w;
}

void tst_Potongan::openingResetsBuiltInDeductions()
{
    // Deduction 5 is renamed and given 1 percent, and 6 is deleted. Opening the window must
    // restore both with their fixed names and zero values.
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_potongan SET persen = 1, namapotongan = 'BPJS' WHERE idpotongan = 5"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_potongan WHERE idpotongan = 6"));
    TfrmPotongan *f = Buka();
    QCOMPARE(Rows(QStringLiteral("SELECT CONCAT_WS('|', idpotongan, namapotongan, persen, rupiah) FROM mst_potongan "
                                 "WHERE idpotongan < 7 ORDER BY 1")),
             (QStringList{"5|Potongan BPJS Kesehatan|0.0000|0.0000", "6|Potongan BPJS TK|0.0000|0.0000"}));
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), 6));
    // Built-in deduction 6 cannot be deleted, while the added deduction 20 can.
    QVERIFY(!f->actDelete->isEnabled());
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), 20));
    QVERIFY(f->actDelete->isEnabled());
}

void tst_Potongan::percentOrAmount_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("click"); // the check box clicked while editing
    QTest::addColumn<bool>("persenChecked");
    QTest::addColumn<double>("persen");
    QTest::addColumn<double>("rupiah");
    // With no click, the ticked box follows which value is nonzero: 2 percent ticks the percentage
    // box, 50000 the amount box.
    QTest::newRow("percentage row shows the percentage box") << 20 << "" << true << 2.0 << 0.0;
    QTest::newRow("amount row shows the amount box") << 21 << "" << false << 0.0 << 50000.0;
    // The two boxes are exclusive. Clicking either one while editing leaves both values at 0, as
    // rows 20 and 21 show.
    QTest::newRow("checking the amount box clears the percentage") << 20 << "rupiah" << false << 0.0 << 0.0;
    QTest::newRow("unchecking the percentage box clears it") << 20 << "persen" << false << 0.0 << 0.0;
    QTest::newRow("checking the percentage box clears the amount") << 21 << "persen" << true << 0.0 << 0.0;
}

void tst_Potongan::percentOrAmount()
{
    QFETCH(int, id);
    QFETCH(QString, click);
    QFETCH(bool, persenChecked);
    QFETCH(double, persen);
    QFETCH(double, rupiah);
    TfrmPotongan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), id));
    if (!click.isEmpty()) {
        // The row must be in edit before a box click can change its values.
        f->actEdit->trigger();
        (click == QLatin1String("persen") ? f->chkPersen : f->chkRupiah)->click();
    }
    QCOMPARE(f->chkPersen->isChecked(), persenChecked);
    QCOMPARE(f->chkRupiah->isChecked(), !persenChecked);
    QCOMPARE(Nilai("persen").toDouble(), persen);
    QCOMPARE(Nilai("rupiah").toDouble(), rupiah);
}

void tst_Potongan::newDeductionGivesDefaultsToTickedPosition()
{
    TfrmPotongan *f = Buka();
    f->actInsert->trigger();
    f->qryDaftar->FieldByName(QStringLiteral("namapotongan"))->SetValue(QStringLiteral("Potongan Arisan"));
    f->qryDaftar->FieldByName(QStringLiteral("persen"))->SetValue(QStringLiteral("2"));
    QVERIFY(f->chkPersen->isChecked());
    // Positions 33 and 35 are ticked. Position 33 gets one row per employee (2, 3 and 4) carrying
    // the default 2 percent, while 35 gets a single row with idkaryawan 0 and zero values.
    Pilih(f, 33);
    Pilih(f, 35);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    const QString id = f->qryDaftar->FieldByName(QStringLiteral("idpotongan"))->AsString();
    QCOMPARE(Stored(id), (QStringList{"33|2|0.0000|2.0000|0.0000", "33|3|0.0000|2.0000|0.0000",
                                      "33|4|0.0000|2.0000|0.0000", "35|0|0.0000|0.0000|0.0000"}));
}

void tst_Potongan::detailWindowStoresBothValues()
{
    TfrmPotongan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), 21));
    f->actEdit->trigger();
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("idjabatan"), 34));
    // Detail is refused with "Jabatan Belum Dipilih" while position 34 is only the current row and
    // not yet ticked.
    f->btnDetail->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Jabatan Belum Dipilih")});
    Pilih(f, 34);
    f->btnDetail->click();
    // The count stays at 1 once the position is ticked: the second Detail shows no message.
    QCOMPARE(m_msg->Count(), 1);
    // The detail window for position 34 and deduction 21 is opened directly, to inspect it.
    TfrmDetailPotongan *d = TampilDetailPotongan(QStringLiteral("34"), QStringLiteral("21"), QStringLiteral("potongan"));
    QVERIFY(d);
    QCOMPARE(d->FIdJabatan, QStringLiteral("34"));
    QCOMPARE(d->qryDetail->RecordCount(), 1);
    // The employee's amount starts from the deduction's own 50000.
    QCOMPARE(d->qryDetail->FieldByName(QStringLiteral("nilaipotonganrupiah"))->AsString().toDouble(), 50000.0);
    QVERIFY(QTest::qWaitForWindowActive(d));
    // "60.000" uses a dot as the thousands separator and is stored as 60000.
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaipotonganrupiah"), QStringLiteral("60.000"));
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    QCOMPARE(m_msg->Last(), QStringLiteral("Nilai 1 karyawan berhasil disimpan"));
    QCOMPARE(Stored(QStringLiteral("21")), QStringList{"34|4|0.0000|0.0000|60000.0000"});
}

// A percentage and an amount for the same employee: the slip would take one
// and the tax worksheet the other, so the detail window refuses the row.
void tst_Potongan::detailWindowRefusesPercentAndAmount()
{
    TfrmPotongan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), 21));
    f->actEdit->trigger();
    Pilih(f, 34);
    f->btnDetail->click();
    TfrmDetailPotongan *d = TampilDetailPotongan(QStringLiteral("34"), QStringLiteral("21"), QStringLiteral("potongan"));
    QVERIFY(d);
    const QStringList before = Stored(QStringLiteral("21"));
    QVERIFY(QTest::qWaitForWindowActive(d));
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaipotonganpersen"), QStringLiteral("1,5"));
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    // Simpan names the employee with both values set, writes nothing and keeps the window open.
    QCOMPARE(m_msg->Last(), QStringLiteral("Potongan diisi dalam persen atau dalam rupiah, tidak keduanya: Citra"));
    QCOMPARE(Stored(QStringLiteral("21")), before);
    QVERIFY(d->isVisible());

    // With the amount emptied the percentage alone is stored.
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaipotonganrupiah"), QStringLiteral("0"));
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    QCOMPARE(Stored(QStringLiteral("21")), QStringList{"34|4|0.0000|1.5000|0.0000"});
}

void tst_Potongan::nameRequired()
{
    TfrmPotongan *f = Buka();
    f->actInsert->trigger();
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Potongan harus diisi")});
}

void tst_Potongan::percentAbove100Refused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");
    // The dot is read as a thousands separator, so "1.500" is 1500. That is above 100, so the cell
    // keeps 2 and Simpan stores 2.0000.
    QTest::newRow("1.500 reads as fifteen hundred") << "1.500" << true << "2.0000";
    // The comma is the decimal mark, so "100,01" is 100.01, just above the limit; 100 itself is
    // accepted.
    QTest::newRow("just above 100") << "100,01" << true << "2.0000";
    QTest::newRow("100 itself") << "100" << false << "100.0000";
    QTest::newRow("decimal comma below 100") << "2,5" << false << "2.5000";
}

// A percentage above 100 typed for an employee is refused in its cell, which
// keeps the value it had; Simpan stores that value.
void tst_Potongan::percentAbove100Refused()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    TfrmPotongan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idpotongan"), 20));
    f->actEdit->trigger();
    KlikPilih(f, 34);
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("idjabatan"), 34));
    QTest::mouseClick(f->btnDetail, Qt::LeftButton);
    TfrmDetailPotongan *d = TampilDetailPotongan(QStringLiteral("34"), QStringLiteral("20"), QStringLiteral("potongan"));
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaipotonganpersen"), typed);
    // The refusal comes while typing, as MsgPersenLebih, before Simpan is pressed.
    QCOMPARE(m_msg->Texts(), refused ? QStringList{MsgPersenLebih} : QStringList());
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    QCOMPARE(Stored(QStringLiteral("20")), QStringList{"34|4|0.0000|" + stored + "|0.0000"});
}

// The deduction's own percentage above 100 is refused on Simpan: nothing is
// stored and the row stays in edit.
void tst_Potongan::defaultPercentAbove100Refused()
{
    TfrmPotongan *f = Buka();
    QTest::mouseClick(f->btnTambah, Qt::LeftButton);
    QTest::keyClicks(f->edtNamaPotongan, QStringLiteral("Potongan Arisan"));
    f->edtPersen->setFocus();
    // Selecting all makes the typed text replace the box's content instead of adding to it.
    f->edtPersen->selectAll();
    QTest::keyClicks(f->edtPersen, QStringLiteral("150"));
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList{MsgPersenLebih});
    // A state other than Browse means the new row is still being edited after the refused post.
    QVERIFY(f->qryDaftar->State() != DataSetState::Browse);
    QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM mst_potongan WHERE namapotongan = 'Potongan Arisan'")),
             QStringList{"0"});
    f->edtPersen->selectAll();
    QTest::keyClicks(f->edtPersen, QStringLiteral("15"));
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    // The count stays at 1: the post with 15 shows no further message and stores the row.
    QCOMPARE(m_msg->Count(), 1);
    QCOMPARE(Rows(QStringLiteral("SELECT persen FROM mst_potongan WHERE namapotongan = 'Potongan Arisan'")),
             QStringList{"15"});
}

QTEST_MAIN(tst_Potongan)
#include "tst_potongan.moc"
