/*
 * Tests the pay-item window on the WindowTestOf base. The base is given the database name and
 * PayItemFixture's Open and Close, owns m_form and m_msg, and Prepare and Tidy override its
 * per-test steps. Items 1 to 5 are built in: opening the window restores them, and on their rows
 * delete is disabled and the name is read only. Positions an item applies to are ticked by id with
 * the fixture's Pilih and read back with Terpilih. A store writes one py_itemgaji_detail row per
 * ticked position.
 */
#include "ItemGajiUnit.h"
#include "datacontrols.h"
#include "listgrid.h"
#include "payitemfixture.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QAction>
#include <QToolButton>

using namespace PayItemFixture;

/// The pay-item window: the built-in items restored on opening and protected,
/// the id counter, the positions an item applies to, and the required name.
class tst_ItemGaji : public WindowTestOf<TfrmItemGaji>
{
    Q_OBJECT
public:
    tst_ItemGaji() : WindowTestOf(QStringLiteral("tst_itemgaji"), Open, Close) {}

private Q_SLOTS:
    void openingRestoresBuiltInItems();
    void newItemTakesIdAboveHighest();
    void builtInItems_data();
    void builtInItems();
    void storedPositionsFollowTicks();
    void fieldChangeKeepsTicks();
    void nameRequired();

private:
    void Prepare() override;
    void Tidy() override;
    TfrmItemGaji *Buka()
    {
        m_form = CreateForm<TfrmItemGaji>(nullptr, qApp);
        m_form->OpenData();
        m_form->resize(900, 600);
        m_form->show();
        return m_form;
    }
    void Tambah(TfrmItemGaji *f, const QString &Nama)
    {
        f->actInsert->trigger();
        f->qryDaftar->FieldByName(QStringLiteral("nama"))->SetValue(Nama);
    }
};

void tst_ItemGaji::Prepare()
{
    // Positions comes from the fixture. Deleting items above 5 leaves only the built-in ones, so
    // each test starts with five.
    Positions();
    KyDB->ExecSQL(QStringLiteral("DELETE FROM py_itemgaji WHERE iditemgaji > 5"));
}

void tst_ItemGaji::Tidy()
{
    // A row left in insert or edit by a failed check is cancelled, so it does not carry into the
    // next test.
    if (m_form && m_form->qryDaftar->Active())
        m_form->qryDaftar->Cancel();
}

void tst_ItemGaji::openingRestoresBuiltInItems()
{
    // Item 1 is renamed and made tidak paten, item 4 is deleted and item 7 is added. Opening must
    // restore 1 and 4 and leave 7, which was inserted with only a name and reads penerimaan and
    // paten.
    KyDB->ExecSQL(QStringLiteral("UPDATE py_itemgaji SET nama = 'Gaji', macam = 'tidak paten' WHERE iditemgaji = 1"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM py_itemgaji WHERE iditemgaji = 4"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama) VALUES (7, 'Insentif')"));
    Buka();
    QCOMPARE(Rows(QStringLiteral("SELECT iditemgaji, nama, jenis, macam FROM py_itemgaji ORDER BY 1")),
             (QStringList{"1|Gaji Pokok|penerimaan|paten", "2|Shift Masuk|penerimaan|paten",
                          "3|Shift Hari Libur Nasional|penerimaan|tidak paten", "4|Over Shift|penerimaan|paten",
                          "5|Lembur|penerimaan|tidak paten", "7|Insentif|penerimaan|paten"}));
    QCOMPARE(m_form->qryDaftar->RecordCount(), 6);
    QCOMPARE(m_msg->Count(), 0);
}

void tst_ItemGaji::newItemTakesIdAboveHighest()
{
    // The creation script leaves the counter at 31.
    TfrmItemGaji *f = Buka();
    // With items 1 to 5 left by Prepare, Bonus takes 6, one above the highest id, not a number
    // from that counter.
    Tambah(f, QStringLiteral("Bonus"));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Rows(QStringLiteral("SELECT iditemgaji, jenis, macam FROM py_itemgaji WHERE nama = 'Bonus'")),
             QStringList{"6|penerimaan|paten"});
}

void tst_ItemGaji::builtInItems_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("base salary is built in") << 1 << true;
    QTest::newRow("overtime is built in") << 5 << true;
    QTest::newRow("an added item is not") << 7 << false;
}

void tst_ItemGaji::builtInItems()
{
    QFETCH(int, id);
    QFETCH(bool, builtIn);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama) VALUES (7, 'Insentif')"));
    TfrmItemGaji *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iditemgaji"), id));
    // On a built-in row, delete is disabled and the name is read only, while its kind stays
    // editable.
    QCOMPARE(f->actDelete->isEnabled(), !builtIn);
    f->actEdit->trigger();
    QCOMPARE(f->edtNama->isReadOnly(), builtIn);
    QVERIFY(!f->cbxMacam->IsReadOnly());
    // Positions stay editable on every row.
    Pilih(f, 35);
    QCOMPARE(Terpilih(f), QStringList{"35"});
    // The stored position row has idkaryawan 0 and jenis penerimaan, whichever item it belongs to.
    f->btnPost->click();
    QCOMPARE(Rows(QStringLiteral("SELECT idjabatan, idkaryawan FROM py_itemgaji_detail WHERE iditemgaji = %1 "
                                 "AND jenis = 'penerimaan'")
                      .arg(id)),
             QStringList{"35|0"});
}

void tst_ItemGaji::storedPositionsFollowTicks()
{
    TfrmItemGaji *f = Buka();
    Tambah(f, QStringLiteral("Insentif Malam"));
    QVERIFY(f->dbgPilihJabatan->isEnabled());
    Pilih(f, 33);
    Pilih(f, 35);
    Pilih(f, 2);
    Pilih(f, 2); // ticked and unticked again
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // Storing leaves edit and disables the selector again.
    QVERIFY(!f->dbgPilihJabatan->isEnabled());
    const QString id = f->qryDaftar->FieldByName(QStringLiteral("iditemgaji"))->AsString();
    const QString rows = QStringLiteral("SELECT CONCAT_WS('|', idjabatan, iditemgaji, jenis, idkaryawan, nilaitunjangan, "
                                        "nilaipotonganpersen, nilaipotonganrupiah) FROM py_itemgaji_detail "
                                        "WHERE iditemgaji = %1 ORDER BY idjabatan")
                             .arg(id);
    // One detail row per ticked position, 33 and 35, with employee 0 and all three amounts zero.
    // Position 2, ticked twice, is absent.
    QCOMPARE(Rows(rows), (QStringList{QStringLiteral("33|%1|penerimaan|0|0.0000|0.0000|0.0000").arg(id),
                                      QStringLiteral("35|%1|penerimaan|0|0.0000|0.0000|0.0000").arg(id)}));
    // Moving away and back shows the stored ticks.
    f->qryDaftar->First();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iditemgaji"), id.toInt()));
    QCOMPARE(Terpilih(f), (QStringList{"33", "35"}));
    // Storing with no position ticked removes them all.
    f->actEdit->trigger();
    // Both positions are unticked before storing, so both rows go.
    Pilih(f, 33);
    Pilih(f, 35);
    f->btnPost->click();
    QCOMPARE(Rows(rows), QStringList());
}

void tst_ItemGaji::fieldChangeKeepsTicks()
{
    TfrmItemGaji *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iditemgaji"), 2));
    f->actEdit->trigger();
    Pilih(f, 34);
    QCOMPARE(Terpilih(f), QStringList{"34"});
    // A change of another field of the row keeps the positions ticked so far.
    f->qryDaftar->FieldByName(QStringLiteral("macam"))->SetValue(QStringLiteral("tidak paten"));
    QCOMPARE(Terpilih(f), QStringList{"34"});
    // Cancelling goes back to the stored positions.
    f->qryDaftar->Cancel();
    QCOMPARE(Terpilih(f), QStringList());
}

void tst_ItemGaji::nameRequired()
{
    TfrmItemGaji *f = Buka();
    // A name of spaces counts as empty, so the store is refused and the row stays in Insert.
    Tambah(f, QStringLiteral("   "));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Item harus diisi")});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(f->FReload, 1);
}

QTEST_MAIN(tst_ItemGaji)
#include "tst_itemgaji.moc"
