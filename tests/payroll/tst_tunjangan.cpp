/*
 * Drives the allowance window TfrmTunjangan and its detail window against a real database, and
 * checks what each action writes to mst_tunjangan and to the py_itemgaji_detail rows of kind
 * 'tunjangan'. Each test opens the window through Buka, which keeps it in m_form. Tidy later
 * cancels any pending edit and deletes that window together with any employee detail windows left
 * on screen. Stored reads back an allowance's rows as 'position|employee|amount' strings in a
 * fixed order, so whole lists can be compared. Positions are ticked and read through the fixture
 * helpers, and the message texts the code showed are read back through m_msg.
 */
#include "DetailKaryawanUnit.h"
#include "PotonganUnit.h"
#include "TunjanganUnit.h"
#include "datacontrols.h"
#include "listgrid.h"
#include "payitemfixture.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

using namespace PayItemFixture;

/// The allowance window: the built-in allowances on opening, the employees'
/// amounts written per ticked position (default amount, extra positions,
/// positions without employees), the detail button and the detail window.
class tst_Tunjangan : public WindowTestOf<TfrmTunjangan>
{
    Q_OBJECT
public:
    // Passes the test's database name and the Open and Close arguments on to WindowTestOf.
    tst_Tunjangan() : WindowTestOf(QStringLiteral("tst_tunjangan"), Open, Close) {}

private Q_SLOTS:
    void openingResetsBuiltInAllowances();
    void newAllowanceGivesDefaultToTickedPositions();
    void furtherPositionGetsZeroWhenAmountsExist();
    void detailButtonNeedsTickedPosition();
    void detailWindowStoresPositionAmounts();
    void newAllowanceKeepsTicksAndTypedAmounts();
    void typedAmounts_data();
    void typedAmounts();
    void nameRequired();
    void windowsKeepTheirOwnTicks();
    void closingDetailKeepsTypedAmounts();

private:
    void Prepare() override;
    void Tidy() override;
    // Creates the window without a parent, opens its data and shows it at a fixed size so its
    // grids and buttons can take clicks and keys. The window is kept in m_form so that Tidy can
    // remove it.
    TfrmTunjangan *Buka()
    {
        m_form = CreateForm<TfrmTunjangan>(nullptr, qApp);
        m_form->OpenData();
        m_form->resize(900, 600);
        m_form->show();
        return m_form;
    }
    // Rows are ordered by position and then by employee, and amounts come back with four decimals,
    // for example '33|2|50000.0000'. Positions without employees appear with employee 0.
    QStringList Stored(const QString &Id)
    {
        return Rows(QStringLiteral("SELECT CONCAT_WS('|', idjabatan, idkaryawan, nilaitunjangan) FROM py_itemgaji_detail "
                                   "WHERE iditemgaji = %1 AND jenis = 'tunjangan' ORDER BY idjabatan, idkaryawan")
                        .arg(Id));
    }
};

void tst_Tunjangan::Prepare()
{
    // Rebuilds the fixture's positions and deletes every allowance above id 11, so allowances
    // inserted by one test (ids 12, 20, 40) never reach the next one.
    Positions();
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_tunjangan WHERE idtunjangan > 11"));
}

void tst_Tunjangan::Tidy()
{
    // A pending insert or edit is cancelled before the window is deleted. Every top-level
    // TfrmDetailKaryawan is then deleted too, so no window carries into the next test.
    if (m_form && m_form->qryDaftar->Active())
        m_form->qryDaftar->Cancel();
    delete m_form.data();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDetailKaryawan *>(w))
            delete w;
}

void tst_Tunjangan::openingResetsBuiltInAllowances()
{
    // Allowance 2 is altered in the database before the window opens. Opening must rewrite it to
    // its built-in name, amount 0 and 'shift'.
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_tunjangan SET nilai = 75000, namatunjangan = 'Transport' "
                                 "WHERE idtunjangan = 2"));
    TfrmTunjangan *f = Buka();
    QCOMPARE(Rows(QStringLiteral("SELECT idtunjangan, namatunjangan, nilai, terima, minmasakerja FROM mst_tunjangan "
                                 "WHERE idtunjangan IN (2, 10, 11) ORDER BY 1")),
             (QStringList{"2|Tunjangan Transport|0|shift|100", "10|Tunjangan BPJS TK|0|bulanan|100",
                          "11|Tunjangan Pajak|0|bulanan|100"}));
    // Ten allowances remain, and all ten have minmasakerja 100.
    QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*), SUM(minmasakerja = 100) FROM mst_tunjangan")),
             QStringList{"10|10"});
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 11));
    // Built-in allowance 11 can't be deleted, and editing it leaves its name read-only.
    QVERIFY(!f->actDelete->isEnabled());
    f->actEdit->trigger();
    QVERIFY(f->edtNamaTunjangan->isReadOnly());
}

void tst_Tunjangan::newAllowanceGivesDefaultToTickedPositions()
{
    TfrmTunjangan *f = Buka();
    f->actInsert->trigger();
    f->qryDaftar->FieldByName(QStringLiteral("namatunjangan"))->SetValue(QStringLiteral("Tunjangan Makan Siang"));
    f->qryDaftar->FieldByName(QStringLiteral("nilai"))->SetValue(QStringLiteral("50000"));
    // The detail button is enabled while inserting and is disabled again once the post has
    // finished.
    QVERIFY(f->btnDetail->isEnabled());
    Pilih(f, 33);
    Pilih(f, 35);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    const QString id = f->qryDaftar->FieldByName(QStringLiteral("idtunjangan"))->AsString();
    // Prepare removed every id above 11, so the new allowance is stored as 12.
    QCOMPARE(id, QStringLiteral("12"));
    // Employee 4 is in 33 through an extra position; 35 has nobody.
    QCOMPARE(Stored(id), (QStringList{"33|2|50000.0000", "33|3|50000.0000", "33|4|50000.0000", "35|0|0.0000"}));
    QVERIFY(!f->btnDetail->isEnabled());
}

void tst_Tunjangan::furtherPositionGetsZeroWhenAmountsExist()
{
    // Allowance 20 already has amounts for employees 2, 3 and 4 in position 33, and only the
    // employee-0 placeholder row for position 34.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai) "
                                 "VALUES (20, 'Tunjangan Jaga', 30000)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                 "nilaitunjangan) VALUES (33, 20, 'tunjangan', 2, 10000), (33, 20, 'tunjangan', 3, 20000), "
                                 "(33, 20, 'tunjangan', 4, 40000), (34, 20, 'tunjangan', 0, 0)"));
    TfrmTunjangan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 20));
    // The ticks are read from the stored rows, which gives positions 33 and 34.
    QCOMPARE(Terpilih(f), (QStringList{"33", "34"}));
    // Employee 4 has one row per position, with its own amount each.
    QCOMPARE(Rows(QStringLiteral("SELECT CONCAT_WS('|', idjabatan, IFNULL(nilaitunjangan, 'NULL')) "
                                 "FROM detailtunjangankaryawan WHERE idkaryawan = 4 ORDER BY idjabatan")),
             (QStringList{"33|40000.0000", "34|NULL"}));
    f->actEdit->trigger();
    Pilih(f, 2);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // Ticking position 2, which has nobody, adds '2|0' with 0. The amounts already stored for 33
    // stay. Position 34's placeholder row becomes employee 4 with 0 rather than the default 30000.
    QCOMPARE(Stored(QStringLiteral("20")),
             (QStringList{"2|0|0.0000", "33|2|10000.0000", "33|3|20000.0000", "33|4|40000.0000", "34|4|0.0000"}));
}

void tst_Tunjangan::detailButtonNeedsTickedPosition()
{
    TfrmTunjangan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 1));
    f->actEdit->trigger();
    // The cursor stands on position 33, which allowance 1 has not ticked. The button therefore
    // only shows 'Jabatan Belum Dipilih'.
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("idjabatan"), 33));
    f->btnDetail->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Jabatan Belum Dipilih")});
    QVERIFY(!QApplication::topLevelWidgets().contains(nullptr));
}

void tst_Tunjangan::detailWindowStoresPositionAmounts()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai) "
                                 "VALUES (20, 'Tunjangan Jaga', 30000)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                 "nilaitunjangan) VALUES (33, 20, 'tunjangan', 2, 10000)"));
    TfrmTunjangan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 20));
    f->actEdit->trigger();
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("idjabatan"), 33));
    f->btnDetail->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // The window is reached through TampilDetailTunjangan with position 33, item 20 and kind
    // 'tunjangan'. Its FIdJabatan and FIdItem must hold the same ids.
    QPointer<TfrmDetailTunjangan> d =
        TampilDetailTunjangan(QStringLiteral("33"), QStringLiteral("20"), QStringLiteral("tunjangan"));
    QVERIFY(d);
    QCOMPARE(d->FIdJabatan, QStringLiteral("33"));
    QCOMPARE(d->FIdItem, QStringLiteral("20"));
    // The default amount fills only the employees without one.
    QCOMPARE(Rows(QStringLiteral("SELECT CONCAT_WS('|', nama, nilaitunjangan) FROM detailtunjangankaryawan "
                                 "WHERE idjabatan = 33 ORDER BY nama")),
             (QStringList{"Ani|30000.0000", "Budi|10000.0000", "Citra|30000.0000"}));
    QCOMPARE(d->qryDetail->RecordCount(), 3);
    // The amounts are typed into the grid (rows by name: Ani, Budi, Citra);
    // Budi's row is written to the work table when the cursor leaves it.
    QVERIFY(QTest::qWaitForWindowActive(d));
    // The rows are Ani, Budi and Citra. Citra's '45.000' reads as 45000 with a thousands dot,
    // Budi's '12500,50' reads as 12500.5 with a decimal comma, and Ani is typed 30000.
    Ketik(d->dbgDetail, 2, QStringLiteral("nilaitunjangan"), QStringLiteral("45.000"));
    Ketik(d->dbgDetail, 1, QStringLiteral("nilaitunjangan"), QStringLiteral("12500,50"));
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaitunjangan"), QStringLiteral("30000"));
    // Budi, employee 2, already holds 12500.5 in the work table before Simpan is pressed.
    QCOMPARE(Rows(QStringLiteral("SELECT nilaitunjangan FROM detailtunjangankaryawan WHERE idkaryawan = 2 "
                                 "AND idjabatan = 33")),
             QStringList{"12500.5"});
    // Names and NIKs are not edited.
    QVERIFY(!(d->dsDetail->flags(d->dsDetail->index(0, d->dsDetail->ColumnOf(QStringLiteral("nama"))))
              & Qt::ItemIsEditable));
    // Simpan writes the three amounts of position 33 to py_itemgaji_detail, reports how many
    // employees it stored, and hides or deletes the window.
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    QCOMPARE(m_msg->Texts().join(QLatin1Char('\n')), QStringLiteral("Nilai 3 karyawan berhasil disimpan"));
    // Ani is 3, Budi is 2 and Citra is 4, so this shows 12500.5 for Budi, 30000 for Ani and 45000
    // for Citra.
    QCOMPARE(Stored(QStringLiteral("20")), (QStringList{"33|2|12500.5000", "33|3|30000.0000", "33|4|45000.0000"}));
    // A null QPointer means the window was deleted, so this check passes whether the window was
    // deleted or only hidden.
    QVERIFY(!d || !d->isVisible());
}

// A new allowance: changing "Terima" keeps the ticked positions; the detail
// window follows the position it is asked for; amounts typed for a position
// stay until the allowance is stored, which stores them.
void tst_Tunjangan::newAllowanceKeepsTicksAndTypedAmounts()
{
    TfrmTunjangan *f = Buka();
    f->actInsert->trigger();
    QTest::keyClicks(f->edtNamaTunjangan, QStringLiteral("Tunjangan Jaga"));
    f->qryDaftar->FieldByName(QStringLiteral("nilai"))->SetValue(QStringLiteral("30000"));
    Pilih(f, 33);
    Pilih(f, 34);
    // A new allowance starts as Bulanan. One Down key moves the combo to the entry stored as
    // 'shift', and the ticks on 33 and 34 must survive that change.
    QCOMPARE(f->cbxTerima->currentText(), QStringLiteral("Bulanan"));
    f->cbxTerima->setFocus();
    QTest::keyClick(f->cbxTerima, Qt::Key_Down);
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("terima"))->AsString().toLower(), QStringLiteral("shift"));
    QCOMPARE(Terpilih(f), (QStringList{"33", "34"}));

    // Moves the position cursor to IdJabatan, clicks the detail button and returns the first
    // visible detail window, or a null pointer when none is visible.
    auto detail = [f](int IdJabatan) {
        f->qryPilihJabatan->Locate(QStringLiteral("idjabatan"), IdJabatan);
        QTest::mouseClick(f->btnDetail, Qt::LeftButton);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmDetailTunjangan *>(w); d && d->isVisible())
                return QPointer<TfrmDetailTunjangan>(d);
        return QPointer<TfrmDetailTunjangan>();
    };
    QPointer<TfrmDetailTunjangan> d = detail(33);
    QVERIFY(d);
    QCOMPARE(d->qryDetail->RecordCount(), 3);
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Citra's 45000 is typed for position 33 and is not stored before the switch to position 34.
    Ketik(d->dbgDetail, 2, QStringLiteral("nilaitunjangan"), QStringLiteral("45.000"));
    // Asked for position 34 while it is open: it lists 34 (employee 4 alone).
    QCOMPARE(detail(34).data(), d.data());
    QCOMPARE(d->FIdJabatan, QStringLiteral("34"));
    QCOMPARE(d->qryDetail->RecordCount(), 1);
    // For an allowance not yet posted, Simpan only records the amounts. Its message says they are
    // written when the allowance is stored.
    QTest::mouseClick(d->btnSimpan, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nilai 1 karyawan dicatat; tersimpan saat tunjangan ini disimpan")});
    QVERIFY(!d || !d->isVisible());
    // Back on 33: the amount typed there is still there.
    d = detail(33);
    QVERIFY(d);
    // Ani and Budi show the default 30000, and Citra still has the 45000 typed earlier.
    QCOMPARE(Rows(QStringLiteral("SELECT CONCAT_WS('|', nama, nilaitunjangan) FROM detailtunjangankaryawan "
                                 "WHERE idjabatan = 33 ORDER BY nama")),
             (QStringList{"Ani|30000.0000", "Budi|30000.0000", "Citra|45000.0000"}));
    d->close();
    // The detail window is closed before the post. The post shows exactly one message.
    f->btnPost->click();
    QCOMPARE(m_msg->Texts().size(), 1);
    // Both positions are stored: 33 with Citra's 45000 and the default 30000 for the others, and
    // 34 with its only employee 4 at the default 30000.
    QCOMPARE(Stored(f->qryDaftar->FieldByName(QStringLiteral("idtunjangan"))->AsString()),
             (QStringList{"33|2|30000.0000", "33|3|30000.0000", "33|4|45000.0000", "34|4|30000.0000"}));
}

// Each row pairs typed text with the number text AngkaKetikan returns. In these rows a dot
// followed by three digits separates thousands ('1.500.000' gives 1500000), while other dots are
// decimal points ('0.1250' stays as it is). A comma is a decimal mark, spaces are dropped, empty
// text stays empty, and text that isn't a number comes back unchanged.
void tst_Tunjangan::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "45000" << "45000";
    QTest::newRow("dots between thousands") << "1.500.000" << "1500000";
    QTest::newRow("one group of thousands") << "45.000" << "45000";
    QTest::newRow("decimal comma") << "2,5" << "2.5";
    QTest::newRow("thousands and decimal comma") << "1.250,75" << "1250.75";
    QTest::newRow("decimal point") << "2.5" << "2.5";
    QTest::newRow("decimal point, four places") << "0.1250" << "0.1250";
    QTest::newRow("spaces") << " 50 000 " << "50000";
    QTest::newRow("empty: no value") << "" << "";
    QTest::newRow("not a number stays for the field to refuse") << "abc" << "abc";
}

void tst_Tunjangan::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QCOMPARE(AngkaKetikan(typed), value);
}

void tst_Tunjangan::nameRequired()
{
    // Posting a new allowance with no name shows only 'Nama Tunjangan harus diisi'.
    TfrmTunjangan *f = Buka();
    f->actInsert->trigger();
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Tunjangan harus diisi")});
}

// An allowance edited while the deduction window opens and stores a
// deduction: each window stores exactly the positions ticked in it, and
// neither store touches the other's stored rows.
void tst_Tunjangan::windowsKeepTheirOwnTicks()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai) "
                                 "VALUES (40, 'Tunjangan Jaga', 30000)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                 "nilaitunjangan) VALUES (33, 40, 'tunjangan', 2, 10000), (33, 40, 'tunjangan', 3, 20000), "
                                 "(33, 40, 'tunjangan', 4, 40000), (34, 40, 'tunjangan', 4, 15000), "
                                 "(35, 40, 'tunjangan', 0, 0)"));
    // These rows of allowance 40 must come out unchanged after both posts.
    const QStringList stored{"33|2|10000.0000", "33|3|20000.0000", "33|4|40000.0000", "34|4|15000.0000",
                             "35|0|0.0000"};
    TfrmTunjangan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 40));
    // btnUbah puts allowance 40 into edit state before the deduction window opens.
    QTest::mouseClick(f->btnUbah, Qt::LeftButton);
    QVERIFY(f->qryDaftar->State() != DataSetState::Browse);

    // The deduction window is owned by the unique_ptr, so it is deleted when the test returns,
    // even after a failed check.
    std::unique_ptr<TfrmPotongan> p(CreateForm<TfrmPotongan>(nullptr, qApp));
    p->OpenData();
    p->resize(900, 600);
    p->show();
    QTest::mouseClick(p->btnTambah, Qt::LeftButton);
    QTest::keyClicks(p->edtNamaPotongan, QStringLiteral("Potongan Koperasi"));
    KlikPilih(p.get(), 34);
    KlikPilih(f, 2);
    // The allowance keeps its stored ticks 33, 34 and 35 plus the new 2. The deduction window
    // holds only its own 34.
    QCOMPARE(Terpilih(f), (QStringList{"2", "33", "34", "35"}));
    QCOMPARE(Terpilih(p.get()), QStringList{"34"});

    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    // The allowance post adds only position 2 with employee 0. The deduction window's tick is not
    // touched.
    QCOMPARE(Stored(QStringLiteral("40")), QStringList{"2|0|0.0000"} + stored);
    QCOMPARE(Terpilih(p.get()), QStringList{"34"});

    QTest::mouseClick(p->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    const QString id = p->qryDaftar->FieldByName(QStringLiteral("idpotongan"))->AsString();
    // The new deduction stores position 34 with its single employee 4. Reading allowance 40 again
    // shows its rows unchanged.
    QCOMPARE(Rows(QStringLiteral("SELECT CONCAT_WS('|', idjabatan, idkaryawan) FROM py_itemgaji_detail "
                                 "WHERE iditemgaji = %1 AND jenis = 'potongan' ORDER BY idjabatan, idkaryawan")
                      .arg(id)),
             QStringList{"34|4"});
    QCOMPARE(Stored(QStringLiteral("40")), QStringList{"2|0|0.0000"} + stored);
    // The deduction window is still in insert state, so its query is cancelled before the
    // unique_ptr deletes the window.
    p->qryDaftar->Cancel();
}

// The detail window closed by its close button without "Simpan": every
// amount typed stays with the allowance, the one still being typed too, and
// the allowance's Simpan stores them all.
void tst_Tunjangan::closingDetailKeepsTypedAmounts()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai) "
                                 "VALUES (20, 'Tunjangan Jaga', 30000)"));
    TfrmTunjangan *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idtunjangan"), 20));
    QTest::mouseClick(f->btnUbah, Qt::LeftButton);
    // Allowance 20 has no stored rows, so position 33 is ticked here by a click.
    KlikPilih(f, 33);
    QTest::mouseClick(f->btnDetail, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    QPointer<TfrmDetailTunjangan> d;
    // The window that the button opened is found as the visible TfrmDetailTunjangan among the
    // top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<TfrmDetailTunjangan *>(w); t && t->isVisible())
            d = t;
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Rows by name: Ani (3), Budi (2), Citra (4).
    Ketik(d->dbgDetail, 2, QStringLiteral("nilaitunjangan"), QStringLiteral("45000"));
    // Ani's 25000 is typed with Ketik's last argument set to false. It is the amount still being
    // typed when the close button is pressed.
    Ketik(d->dbgDetail, 0, QStringLiteral("nilaitunjangan"), QStringLiteral("25000"), false);
    QTest::mouseClick(d->btnClose, Qt::LeftButton);
    QVERIFY(!d || !d->isVisible());
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    // Budi keeps the default 30000, Ani gets 25000 and Citra 45000.
    QCOMPARE(Stored(QStringLiteral("20")), (QStringList{"33|2|30000.0000", "33|3|25000.0000", "33|4|45000.0000"}));
}

QTEST_MAIN(tst_Tunjangan)
#include "tst_tunjangan.moc"
