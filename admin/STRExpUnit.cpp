/*
 * Lists the employees whose registration certificate is due and shows them in a window that is
 * reused. CariSTRExp rebuilds a temporary work table on every call and points a query at its due
 * rows. The window's Cari runs it on the window's own query and then sets the grid's visible
 * columns and order. TampilSTRExp checks the employee menu's status right, finds or creates the
 * window, and refreshes it each time it is shown.
 */
#include "STRExpUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"

#include "dataset.h"
#include "datasetmodel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

namespace {
// Menu id whose haStatus right the reminder requires.
constexpr int kEmployeeMenu = 4;
}

void CariSTRExp(DataSet *Query)
{
    // Both the registered work table and any table of that name are dropped, so the create below
    // never meets an existing one.
    KyDB->DropWorkTable(QStringLiteral("strexptemp"));
    KyDB->ExecSQL(QStringLiteral("drop table if exists strexptemp"));
    // A temporary table exists only for this connection, so other connections each build their
    // own.
    KyDB->ExecSQL(QStringLiteral("Create temporary table strexptemp (nik varchar(30), nama varchar(100), "
                                 "namadepartemen varchar(100), tglhabisstr datetime, reminderstr int (11))"));
    // reminderstr is the days from now to the expiry date. Examples: a date 30 days ahead gives 30
    // and is listed; one that passed 5 days ago gives -5 and is listed; no date gives 2000 and is
    // not listed.
    KyDB->ExecSQL(QStringLiteral(
        "insert into strexptemp (nik, nama, namadepartemen, tglhabisstr, reminderstr) "
        "select k.nik, k.nama, ifnull(d.namadepartemen, ''), k.tglhabisstr, "
        "if(k.tglhabisstr is null, 2000, datediff(k.tglhabisstr, now())) "
        "from mst_karyawan k left join mst_departemen d on d.iddepartemen = k.iddept"));
    // Without a query the table is still filled; only the query step is skipped.
    if (!Query)
        return;
    // 180 is the bound: 180 days ahead is listed, 181 is not.
    Query->SetSQL(QStringLiteral("select * from strexptemp where reminderstr <= 180"));
    KyDB->RefreshData(Query, 2);
}

// --- TfrmSTRExp ---------------------------------------------------------------------------

TfrmSTRExp::TfrmSTRExp(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSTRExp"));
    setWindowTitle(QString());
    resize(640, 420);

    // The search button sits in the title panel and has no action.
    btnCari = new QToolButton(pnlTitle);
    // The button goes before the last item of the title layout, and only when that layout is a row
    // layout.
    btnCari->setObjectName(QStringLiteral("btnCari"));
    btnCari->setAutoRaise(true);
    btnCari->setFocusPolicy(Qt::NoFocus);
    if (auto *row = qobject_cast<QHBoxLayout *>(pnlTitle->layout()))
        row->insertWidget(row->count() - 1, btnCari);

    // The query uses the program's connection, the same one that holds the temporary table.
    qryDaftar = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qryDaftar->setObjectName(QStringLiteral("qryDaftar"));
    mdlDaftar = new DataSetModel(qryDaftar, this);
    dbg1 = new QTableView(this);
    dbg1->setObjectName(QStringLiteral("dbg1"));
    dbg1->setModel(mdlDaftar);
    // Read-only grid with whole-row, single selection.
    dbg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg1->verticalHeader()->hide();
    dbg1->horizontalHeader()->setStretchLastSection(true);
    FormLayout()->addWidget(dbg1, 1);
}

void TfrmSTRExp::FormCreate()
{
    // The base setup runs before the glyph and the title are set.
    TfrmBase::FormCreate();
    SetGlyph(btnCari, 11);
    // The employee menu's action lends its image to the title; without a main window or that
    // action, the title has no image.
    QAction *action = frmMenuUtama ? frmMenuUtama->Action(QStringLiteral("_Karyawan")) : nullptr;
    // The window title is empty, so the caption is the fixed text with its leading blanks.
    const QString caption = windowTitle() + QStringLiteral("   INFORMASI STR KARYAWAN  ");
    if (action)
        SetJudul(pnlTitle, caption, ActionImageList(action), ActionImageIndex(action));
    else
        SetJudul(pnlTitle, caption, nullptr, 0);
}

void TfrmSTRExp::Cari()
{
    CariSTRExp(qryDaftar);
    // When the refresh leaves the query inactive, the columns are not touched.
    if (!qryDaftar->Active())
        return;
    const std::pair<const char *, const char *> columns[] = {
        {"nik", "NIK"}, {"nama", "NAMA"}, {"namadepartemen", "DEPARTEMENT"}, {"tglhabisstr", "TGL HABIS STR"}};
    // Every field is hidden first, so only the four listed columns show, with their labels, in the
    // list's order.
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    for (const auto &[name, label] : columns) {
        DataField *f = qryDaftar->FieldByName(QString::fromLatin1(name));
        f->SetDisplayLabel(QString::fromLatin1(label));
        f->SetVisible(true);
    }
    qryDaftar->SortBy(QStringLiteral("nik"), true);
    // The grid starts on the first row after sorting.
    qryDaftar->First();
}

void TampilSTRExp()
{
    // Without the right the refusal is shown, and nothing opens.
    if (!CekHakAkses(kEmployeeMenu, haStatus))
        ErrorMsg(MsgTidakBerhak, true);
    TfrmSTRExp *form = nullptr;
    // IsFormOpen only decides whether to search; the registry gives the reminder window owned by
    // the application.
    if (IsFormOpen(QStringLiteral("TfrmSTRExp"), qApp, true)) {
        for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
            if (auto *f = qobject_cast<TfrmSTRExp *>(e.Form.data()); f && e.Owner == qApp)
                form = f;
    }
    // Only a newly created window is centred on the primary screen's available area; a reused one
    // keeps its place.
    if (!form) {
        form = CreateForm<TfrmSTRExp>();
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = form->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            form->move(frame.topLeft());
        }
    }
    // Refilled at every showing, so a reused window shows current data.
    form->Cari();
    form->show();
    form->raise();
    // Focus goes to the grid, so the keys move through the rows at once.
    form->dbg1->setFocus();
}
