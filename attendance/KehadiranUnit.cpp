/*
 * Edits the attendance code table att_kehadiran as a list with a detail panel, and offers it
 * through a show routine and a pick routine. The constructor wires the query, its write statements
 * and the before-edit and before-delete hooks. The open, state-change and post handlers then shape
 * the grid, lock the built-in codes and check the name. Ids 1 to 6 are guarded: deleting any of
 * them and editing code 1 both raise a warning, while codes 2 to 6 only lose their name editor in
 * edit mode.
 */
#include "KehadiranUnit.h"

#include "AttendanceControls.h"
#include "KyComponents.h"
#include "KyFunctions.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "updatesql.h"

#include <QHeaderView>

TfrmKehadiran::TfrmKehadiran(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmKehadiran"));
    setWindowTitle(QStringLiteral("Presensi - Kehadiran"));

    qryDaftar->SetSQL(QStringLiteral("SELECT * FROM `att_kehadiran`"));
    qryDaftar->SetKeyFields(QStringLiteral("idkehadiran"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("updDaftar"));
    upd->SetInsertSQL(QStringLiteral("INSERT INTO `att_kehadiran` (idkehadiran, kehadiran, adajadwal, digaji, dijadwalkan)"
                                     " VALUES (~idkehadiran, ~kehadiran, ~adajadwal, ~digaji, ~dijadwalkan)"));
    // The key itself may be rewritten: ~OLD_idkehadiran names the row as it was read, and
    // ~idkehadiran is the value being posted.
    upd->SetModifySQL(QStringLiteral("UPDATE `att_kehadiran` SET idkehadiran = ~idkehadiran, kehadiran = ~kehadiran,"
                                     " adajadwal = ~adajadwal, digaji = ~digaji, dijadwalkan = ~dijadwalkan"
                                     " WHERE idkehadiran = ~OLD_idkehadiran"));
    upd->SetDeleteSQL(QStringLiteral("DELETE FROM `att_kehadiran` WHERE idkehadiran = ~OLD_idkehadiran"));
    qryDaftar->SetUpdateObject(upd);
    qryDaftar->BeforeEdit = [this](DataSet &) { qryDaftarBeforeEdit(); };
    qryDaftar->BeforeDelete = [this](DataSet &) { qryDaftarBeforeDelete(); };

    edtKehadiran = new DBEdit(pnlDtl);
    edtKehadiran->setObjectName(QStringLiteral("edtKehadiran"));
    edtKehadiran->SetDataSet(qryDaftar);
    edtKehadiran->SetDataField(QStringLiteral("kehadiran"));
    chkDigaji = NewDataControl<DBCheckBox>(pnlDtl, QStringLiteral("chkDigaji"), qryDaftar, QStringLiteral("digaji"));
    chkAdaJadwal = NewDataControl<DBCheckBox>(pnlDtl, QStringLiteral("chkAdaJadwal"), qryDaftar, QStringLiteral("adajadwal"));
    chkDijadwalkan = NewDataControl<DBCheckBox>(pnlDtl, QStringLiteral("chkDijadwalkan"), qryDaftar, QStringLiteral("dijadwalkan"));

    pnlDetail->setMinimumWidth(320);
    TFieldRows rows(pnlDtl);
    rows.Add(QStringLiteral("lblKehadiran"), QStringLiteral("kehadiran"), edtKehadiran);
    rows.Add(QStringLiteral("lblDigaji"), QStringLiteral("digaji"), chkDigaji);
    rows.Add(QStringLiteral("lblAdaJadwal"), QStringLiteral("ada jadwal"), chkAdaJadwal);
    rows.Add(QStringLiteral("lblDijadwalkan"), QStringLiteral("dijadwalkan"), chkDijadwalkan);
    rows.Finish();

    // The delegate draws only the dijadwalkan column as a check box, ticked when the stored value
    // is exactly 1; a missing field or any other value draws it clear.
    dbgDaftar->setItemDelegate(new TCheckBoxColumnDelegate(
        {QStringLiteral("dijadwalkan")},
        [this](const QModelIndex &index) {
            const DataField *f = qryDaftar->FindField(QStringLiteral("dijadwalkan"));
            return QList<bool>{f && qryDaftar->ValueAt(index.row(), f->Index()).toInt() == 1};
        },
        dbgDaftar));
}

void TfrmKehadiran::FormCreate()
{
    TfrmDataDtl::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_Kehadiran")))
            SetJudulAction(action);
    SetHakAkses(IdMenu);
}

void TfrmKehadiran::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("idkehadiran"))->SetVisible(false);
    for (const auto &[name, label] : {std::pair{"kehadiran", "Kehadiran"}, std::pair{"adajadwal", "Ada Jadwal"},
                                      std::pair{"dijadwalkan", "Dijadwalkan"}, std::pair{"digaji", "Digaji"}})
        qryDaftar->FieldByName(QLatin1String(name))->SetDisplayLabel(QLatin1String(label));
    // The grid lists "Dijadwalkan" before "Digaji", against the table's order.
    QHeaderView *header = dbgDaftar->horizontalHeader();
    const int digaji = dsDaftar->ColumnOf(QStringLiteral("digaji"));
    const int dijadwalkan = dsDaftar->ColumnOf(QStringLiteral("dijadwalkan"));
    // moveSection takes digaji to dijadwalkan's visual place, which shifts dijadwalkan one step
    // left, so the two end in the wanted order; the test skips the move when they already are, so
    // reopening does not swap them back.
    if (digaji >= 0 && dijadwalkan >= 0 && header->visualIndex(digaji) < header->visualIndex(dijadwalkan))
        header->moveSection(header->visualIndex(digaji), header->visualIndex(dijadwalkan));
}

void TfrmKehadiran::qryDaftarAfterPost()
{
    TfrmDataDtl::qryDaftarAfterPost();
    // Rereads the rows after each post so the grid shows what the table now holds.
    qryDaftar->Refresh();
}

int TfrmKehadiran::IdKehadiran() const
{
    const DataField *id = qryDaftar->FieldByName(QStringLiteral("idkehadiran"));
    // A null id, as on a row not yet posted, reads as 0, which lies outside the guarded range 1 to
    // 6.
    return id->IsNull() ? 0 : id->AsInteger();
}

void TfrmKehadiran::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const DataSetState state = qryDaftar->State();
    const bool editing = Editing();
    // Focus moves to the name only on the step into an editing state, not on each later state
    // signal while editing continues.
    const bool entering = editing && state != m_lastState;
    m_lastState = state;
    if (entering && isVisible())
        edtKehadiran->setFocus();
    // The built-in codes keep their names.
    const int id = IdKehadiran();
    // The lock holds in Edit state alone: a new row keeps the name editable whatever id it is
    // given.
    edtKehadiran->setEnabled(!(state == DataSetState::Edit && id >= 1 && id <= 6));
}

void TfrmKehadiran::qryDaftarBeforeEdit()
{
    // Only code 1 is stopped at the start of an edit; codes 2 to 6 may still change their flags,
    // since dsDaftarStateChange locks only their names.
    if (IdKehadiran() == 1)
        WarningMsg(QStringLiteral("Keterangan ") + qryDaftar->FieldByName(QStringLiteral("kehadiran"))->AsString()
                       + QStringLiteral(" tidak dapat diubah"),
                   true);
}

void TfrmKehadiran::qryDaftarBeforeDelete()
{
    const int id = IdKehadiran();
    if (id >= 1 && id <= 6)
        WarningMsg(QStringLiteral("Keterangan ") + qryDaftar->FieldByName(QStringLiteral("kehadiran"))->AsString()
                       + QStringLiteral(" tidak dapat dihapus"),
                   true);
}

void TfrmKehadiran::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    // A name of only spaces counts as empty.
    RequireField(edtKehadiran, QStringLiteral("Kehadiran"),
                 qryDaftar->FieldByName(QStringLiteral("kehadiran"))->AsString().trimmed().isEmpty());
}

bool TampilKehadiran()
{
    return TampilData<TfrmKehadiran>(TfrmKehadiran::IdMenu);
}

TPilihan PilihKehadiran(const QString &Cari)
{
    TPilihan result = PilihData<TfrmKehadiran>(
        Cari, TfrmKehadiran::IdMenu,
        {QStringLiteral("idKehadiran"), QStringLiteral("kehadiran"), QStringLiteral("digaji")});
    // Each picked value is turned into its text form before the key is read from the values.
    if (result.Picked()) {
        for (auto it = result.Values.begin(); it != result.Values.end(); ++it)
            it.value() = it.value().toString();
        result.Key = result.Values.value(QStringLiteral("idkehadiran"));
    }
    return result;
}
