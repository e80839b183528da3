/*
 * Edits the attendance rules kept as the newest row of att_rules (highest idrules). The
 * constructor builds the query, derives its insert and update statements from one column list, and
 * binds a number edit or a combo box to each rule field, adding one grid row per field. FormCreate
 * must run before use: it connects and opens the query, then puts the row into insert (empty
 * table) or edit, so the bound controls write straight into it. Saving posts that row through the
 * update object after qryRulesBeforePost has clamped the lateness tolerance.
 * TampilPengaturanPresensi checks the menu right and runs the dialog modally.
 */
#include "PengaturanPresensiUnit.h"

#include "AttendanceControls.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "updatesql.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The single source for both the INSERT and the UPDATE statement; entries must stay separated by
// exactly ", " because the constructor splits and rewrites on that separator.
const QString kColumns = QStringLiteral("idrules, scanmasukawal, scanmasukakhir, scanpulangawal, scanpulangakhir, "
                                        "tukaristirahat, toleransiterlambat, scanmasukdianggap, scanpulangdianggap, "
                                        "masuklibur");
} // namespace

TfrmPengaturanPresensi::TfrmPengaturanPresensi(QWidget *parent, QObject *owner) : TfrmBase(parent, owner)
{
    setObjectName(QStringLiteral("frmPengaturanPresensi"));
    setWindowTitle(QStringLiteral("Presensi - Pengaturan Rules"));

    qryRules = new DataSet(nullptr, this);
    qryRules->setObjectName(QStringLiteral("qryRules"));
    qryRules->SetParamChar(QLatin1Char('~'));
    qryRules->SetSQL(QStringLiteral("SELECT * FROM `att_rules` ORDER BY `idRules` DESC LIMIT 1"));
    qryRules->SetKeyFields(QStringLiteral("idrules"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("updRules"));
    QString values = kColumns;
    // Turns the column list into parameters by prefixing each name with '~', e.g. "idrules,
    // scanmasukawal" becomes "~idrules, ~scanmasukawal".
    values.replace(QLatin1String(", "), QLatin1String(", ~")).prepend(QLatin1Char('~'));
    upd->SetInsertSQL(QStringLiteral("INSERT INTO `att_rules` (%1) VALUES (%2)").arg(kColumns, values));
    QStringList sets;
    // Builds one "col = ~col" pair per column, idrules included; the WHERE clause matches on the
    // OLD_idrules parameter instead.
    for (const QString &c : kColumns.split(QStringLiteral(", ")))
        sets << c + QStringLiteral(" = ~") + c;
    upd->SetModifySQL(
        QStringLiteral("UPDATE `att_rules` SET %1 WHERE idrules = ~OLD_idrules").arg(sets.join(QStringLiteral(", "))));
    qryRules->SetUpdateObject(upd);
    // Hooked here so the tolerance clamp runs on every Post, whichever path triggers it.
    qryRules->BeforePost = [this](DataSet &) { qryRulesBeforePost(); };

    grpRules = new QGroupBox(QStringLiteral("Pengaturan Rules Presensi"), this);
    grpRules->setObjectName(QStringLiteral("grpRules"));
    auto *grid = new QGridLayout(grpRules);
    grid->setHorizontalSpacing(8);
    int row = 0;
    // Captures row by reference, so each call fills the next grid row: caption, a 70-pixel
    // right-aligned edit, and a "Menit" unit label.
    auto addNumber = [&](const QString &name, const QString &caption, const QString &field) {
        auto *edit = new DBEdit(grpRules);
        edit->setObjectName(name);
        edit->SetDataSet(qryRules);
        edit->SetDataField(field);
        edit->setFixedWidth(70);
        edit->setAlignment(Qt::AlignRight);
        auto *label = new QLabel(caption, grpRules);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Menit"), grpRules), row, 2);
        ++row;
        return edit;
    };
    // Same row pattern as addNumber, but the combo spans columns 1 and 2 because it has no unit
    // label.
    auto addList = [&](const QString &name, const QString &caption, const QString &field, const QStringList &items) {
        auto *combo = new DBComboBox(grpRules);
        combo->setObjectName(name);
        combo->addItems(items);
        combo->SetDataSet(qryRules);
        combo->SetDataField(field);
        ShowStoredLowerCase(combo);
        auto *label = new QLabel(caption, grpRules);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1, 1, 2);
        ++row;
        return combo;
    };
    edtScanMasukAwal = addNumber(QStringLiteral("edtScanMasukAwal"), QStringLiteral("Scan Masuk Awal"),
                                 QStringLiteral("scanmasukawal"));
    edtScanMasukAkhir = addNumber(QStringLiteral("edtScanMasukAkhir"), QStringLiteral("Scan Masuk Akhir"),
                                  QStringLiteral("scanmasukakhir"));
    edtScanPulangAwal = addNumber(QStringLiteral("edtScanPulangAwal"), QStringLiteral("Scan Pulang Awal"),
                                  QStringLiteral("scanpulangawal"));
    edtScanPulangAkhir = addNumber(QStringLiteral("edtScanPulangAkhir"), QStringLiteral("Scan Pulang Akhir"),
                                   QStringLiteral("scanpulangakhir"));
    edtToleransiTerlambat = addNumber(QStringLiteral("edtToleransiTerlambat"), QStringLiteral("Toleransi Terlambat"),
                                      QStringLiteral("toleransiterlambat"));
    const QStringList scans{QStringLiteral("Scan Awal"), QStringLiteral("Scan Akhir")};
    cbxScanMasukDianggap = addList(QStringLiteral("cbxScanMasukDianggap"), QStringLiteral("Scan Masuk Terhitung"),
                                   QStringLiteral("scanmasukdianggap"), scans);
    cbxScanPulangDianggap = addList(QStringLiteral("cbxScanPulangDianggap"), QStringLiteral("Scan Pulang Terhitung"),
                                    QStringLiteral("scanpulangdianggap"), scans);
    cbxMasukLibur = addList(QStringLiteral("cbxMasukLibur"), QStringLiteral("Masuk Libur Terhitung"),
                            QStringLiteral("masuklibur"), {QStringLiteral("Lembur"), QStringLiteral("Tidak Dihitung")});

    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(grpRules);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSimpan);
    layout->addLayout(buttons);
    FormLayout()->addWidget(body);

    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
}

void TfrmPengaturanPresensi::FormCreate()
{
    TfrmBase::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_PengaturanPresensi")))
            SetJudulAction(action);
    SetGlyph(btnSimpan, 7);
    // Without KyDB the query gets no connection.
    qryRules->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    qryRules->Open();
    // Leaves the row in an editing state either way: an empty table gets a new row to insert,
    // otherwise the newest row is edited in place.
    if (qryRules->IsEmpty())
        qryRules->Append();
    else
        qryRules->Edit();
    // Width is at least 360 pixels and the size is fixed; the frame is then centred on the primary
    // screen's available area.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TfrmPengaturanPresensi::qryRulesBeforePost()
{
    DataField *toleransi = qryRules->FieldByName(QStringLiteral("toleransiterlambat"));
    const DataField *akhir = qryRules->FieldByName(QStringLiteral("scanmasukakhir"));
    // A null tolerance is left as is; e.g. tolerance 20 with scanmasukakhir 15 is saved as 15.
    if (!toleransi->IsNull() && toleransi->AsInteger() > akhir->AsInteger())
        toleransi->SetValue(akhir->AsInteger());
}

void TfrmPengaturanPresensi::btnSimpanClick()
{
    // Post runs only while the row is being inserted or edited; the confirmation message is shown
    // either way and the dialog is not closed.
    if (qryRules->State() != DataSetState::Browse)
        qryRules->Post();
    InfoMsg(QStringLiteral("Pengaturan rules berhasil disimpan"));
}

bool TampilPengaturanPresensi()
{
    // Returns false without creating the form when the user lacks the right for menu id IdMenu.
    if (!CekHakTampil(TfrmPengaturanPresensi::IdMenu))
        return false;
    // Held in a QPointer because the form can be destroyed while exec runs; deleteLater is only
    // called if it still exists.
    QPointer<TfrmPengaturanPresensi> form = CreateForm<TfrmPengaturanPresensi>();
    form->setWindowState(Qt::WindowNoState);
    const int result = form->exec();
    if (form)
        form->deleteLater();
    // True only when the dialog ended with Accepted.
    return result == QDialog::Accepted;
}
