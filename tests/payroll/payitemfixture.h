#pragma once

// The database the pay-item, allowance and deduction window tests share: the
// carried creation script, every right on the three menus, four positions and
// employees in them (one with an extra position), and small helpers.

#include "KyDBModule.h"
#include "PenerimaJabatan.h"
#include "TypeUnit.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "testdb.h"
#include "testkydb.h"

#include <QtTest>

namespace PayItemFixture {

/// A fresh schema with every right on menus 14, 18 and 19.
inline void Open(const QString &Database)
{
    TestDb::OpenKyDB(Database, TestDb::Schema::Full);
    UserLogin = TUser();
    for (int menu : {14, 18, 19})
        UserLogin.Hak[menu] = haStatus | haTambah | haUbah | haHapus | haCetak;
}

inline void Close(const QString &Database)
{
    TestDb::CloseKyDB(Database);
    UserLogin = TUser();
}

/// Positions 33 "Perawat" (employees 2 and 3, and 4 as an extra position),
/// 34 "Satpam" (employee 4) and 35 "Sopir" (nobody), besides the seed's 1 and 2.
inline void Positions()
{
    KyDB->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM py_itemgaji_detail"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawanjabatan"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan > 2"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama) VALUES (33, 'Perawat'), (34, 'Satpam'), "
                                 "(35, 'Sopir')"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan) VALUES "
                                 "(2, '002', 'Budi', 33), (3, '003', 'Ani', 33), (4, '004', 'Citra', 34)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawanjabatan (idkaryawan, idjabatan) VALUES (4, 33)"));
    KyDB->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
}

/// Every row of a statement, its fields joined by "|" (NULL as "NULL").
inline QStringList Rows(const QString &Sql)
{
    QStringList rows;
    DataSet *q = KyDB->GetROQuery(Sql);
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList fields;
        for (int i = 0; i < q->FieldCount(); ++i)
            fields << (q->Field(i)->IsNull() ? QStringLiteral("NULL") : q->Field(i)->AsString());
        rows << fields.join(QLatin1Char('|'));
    }
    delete q;
    return rows;
}

/// Ticks (or unticks) a position in the window's selector as a click would.
inline void Pilih(TfrmPenerimaJabatan *Form, int IdJabatan)
{
    DataSet *q = Form->qryPilihJabatan;
    for (int row = 0; row < q->RecordCount(); ++row)
        if (q->ValueAt(row, q->FieldByName(QStringLiteral("idjabatan"))->Index()).toInt() == IdJabatan) {
            Form->dbgPilihJabatanClick(row, QStringLiteral("pilih"));
            return;
        }
    QFAIL("position not in the selector");
}

/// Clicks the "Pilih" box of a position in a window's selector, as the user does.
inline void KlikPilih(TfrmPenerimaJabatan *Form, int IdJabatan)
{
    DataSet *q = Form->qryPilihJabatan;
    ListGrid *grid = Form->dbgPilihJabatan;
    const int id = q->FieldByName(QStringLiteral("idjabatan"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        if (q->ValueAt(row, id).toInt() == IdJabatan) {
            const QModelIndex cell =
                grid->model()->index(row, grid->GetDataSetModel()->ColumnOf(QStringLiteral("pilih")));
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            return;
        }
    QFAIL("position not in the selector");
}

/// The positions ticked in a window's selector, in id order.
inline QStringList Terpilih(TfrmPenerimaJabatan *Form)
{
    QList<int> ids = Form->grbPenerima->Terpilih();
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out;
}

/// Types Text into a grid's cell as a user does: a click on the cell, the
/// keys typed (the first opens the editor), then Enter (unless Enter is
/// false: the cell is left open, still being typed).
inline void Ketik(ListGrid *Grid, int Row, const QString &FieldName, const QString &Text, bool Enter = true)
{
    const QModelIndex cell = Grid->model()->index(Row, Grid->GetDataSetModel()->ColumnOf(FieldName));
    QVERIFY(cell.isValid());
    Grid->scrollTo(cell);
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(cell).center());
    QCOMPARE(Grid->currentIndex(), cell);
    QTest::keyClick(Grid, Text.at(0).toLatin1());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != Grid);
    QTest::keyClicks(editor, Text.mid(1));
    if (Enter)
        QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace PayItemFixture
