/*
 * Implements the ancestor of the list windows. The constructor builds the top strip, the grid with
 * its footer, the action list, the popup menu and three timers, and routes the list query's
 * callbacks and signals into virtual handlers, so a descendant overrides handlers rather than
 * reconnecting. FormCreate binds the query to the database connection. SetHakAkses loads the
 * rights, and UpdateActions derives each record action's enabled state from those rights, the
 * action's visibility and whether rows are held. The incremental search filters the held rows
 * through qryDaftarFilterRecord. That method scans upper-cased per-row texts kept in one string
 * with an end offset per row: they are made on another thread after each read, collected by
 * tmrTeksCari or made on demand, and dropped whenever rows are read or written.
 */
#include "DataForm.h"

#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dberror.h"
#include "listgrid.h"
#include "widgeterrors.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TKyAction::TKyAction(const QString &name, const QString &caption, QObject *parent) : QAction(caption, parent)
{
    setObjectName(name);
}

// The button follows the action's visibility now and on each later visibleChanged. The
// connection's context is the button, so it ends when the button is destroyed.
QToolButton *ActionToolButton(QWidget *Parent, const QString &Name, QAction *Action, Qt::ToolButtonStyle Style)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Style);
    b->setVisible(Action->isVisible());
    QObject::connect(Action, &QAction::visibleChanged, b, [b, Action] { b->setVisible(Action->isVisible()); });
    return b;
}

// --- construction ------------------------------------------------------------------------

TfrmData::TfrmData(QWidget *parent, QObject *owner) : TfrmBase(parent, owner)
{
    setObjectName(QStringLiteral("frmData"));
    resize(800, 500);
    setMinimumSize(800, 500);
    // A typed value a data-aware control cannot take goes where every other
    // failure of the program goes.
    SetWidgetErrorHandler([](QObject *sender, const std::exception &e) { HandleAppException(sender, e); });

    qryDaftar = new DataSet(nullptr, this);
    qryDaftar->setObjectName(QStringLiteral("qryDaftar"));
    qryDaftar->SetParamChar(QLatin1Char('~'));
    dsDaftar = new DataSetModel(qryDaftar, this);
    dsDaftar->setObjectName(QStringLiteral("dsDaftar"));

    // The body is a horizontal row so that descendants can add side panels through BodyLayout; the
    // main column has stretch 1 and takes whatever width they leave.
    auto *bodyHost = new QWidget(this);
    bodyHost->setObjectName(QStringLiteral("pnlBody"));
    m_body = new QHBoxLayout(bodyHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    FormLayout()->addWidget(bodyHost, 1);
    auto *main = new QWidget(bodyHost);
    auto *mainCol = new QVBoxLayout(main);
    mainCol->setContentsMargins(0, 0, 0, 0);
    mainCol->setSpacing(0);
    m_body->addWidget(main, 1);

    // The top strip: search on the left, record buttons on the right.
    pnlBottom = new QFrame(main);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(45);
    auto *strip = new QHBoxLayout(pnlBottom);
    strip->setContentsMargins(6, 4, 6, 4);
    mainCol->addWidget(pnlBottom);
    pnlCari = new QFrame(pnlBottom);
    pnlCari->setObjectName(QStringLiteral("pnlCari"));
    auto *cari = new QHBoxLayout(pnlCari);
    cari->setContentsMargins(0, 0, 0, 0);
    lblKeyword = new QLabel(QStringLiteral("Pencarian"), pnlCari);
    lblKeyword->setObjectName(QStringLiteral("lblKeyword"));
    edtKeyword = new QLineEdit(pnlCari);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    edtKeyword->setMinimumWidth(200);
    lblKeyword->setBuddy(edtKeyword);
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), pnlCari);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnPilih = new QPushButton(QStringLiteral("&Pilih"), pnlCari);
    btnPilih->setObjectName(QStringLiteral("btnPilih"));
    // Neither button becomes the window's default when it holds the focus, so Enter in the search
    // box does not press Refresh or Pick.
    btnRefresh->setAutoDefault(false);
    btnPilih->setAutoDefault(false);
    for (QWidget *w : {static_cast<QWidget *>(lblKeyword), static_cast<QWidget *>(edtKeyword),
                       static_cast<QWidget *>(btnRefresh), static_cast<QWidget *>(btnPilih)})
        cari->addWidget(w);
    strip->addWidget(pnlCari);
    strip->addStretch(1);
    pnlButton = new QFrame(pnlBottom);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setMinimumWidth(330);
    auto *buttons = new QHBoxLayout(pnlButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    // This leading stretch pushes the record buttons to the right; the loop below inserts them
    // after it, starting at index 1.
    buttons->addStretch(1);
    strip->addWidget(pnlButton);

    pnlData = new QWidget(main);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    m_dataRow = new QHBoxLayout(pnlData);
    m_dataRow->setContentsMargins(0, 0, 0, 0);
    m_dataRow->setSpacing(0);
    mainCol->addWidget(pnlData, 1);
    pnlGrid = new QWidget(pnlData);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    auto *gridCol = new QVBoxLayout(pnlGrid);
    gridCol->setContentsMargins(0, 0, 0, 0);
    gridCol->setSpacing(0);
    m_dataRow->addWidget(pnlGrid, 1);
    dbgDaftar = new ListGrid(pnlGrid);
    dbgDaftar->setObjectName(QStringLiteral("dbgDaftar"));
    dbgDaftar->SetRowHeight(17);
    dbgDaftar->SetTitleHeight(17);
    dbgDaftar->SetDataSetModel(dsDaftar);
    dbgDaftar->setContextMenuPolicy(Qt::CustomContextMenu);
    gridCol->addWidget(dbgDaftar, 1);
    ftrDaftar = new GridFooter(pnlGrid);
    ftrDaftar->setObjectName(QStringLiteral("ftrDaftar"));
    QFont bold = ftrDaftar->font();
    bold.setBold(true);
    ftrDaftar->setFont(bold);
    QPalette maroon = ftrDaftar->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    ftrDaftar->setPalette(maroon);
    // The footer is attached to the grid so that its panels line up with the grid's columns
    // (SetFooter addresses them by column).
    ftrDaftar->Attach(dbgDaftar);
    gridCol->addWidget(ftrDaftar);

    // The action list.
    actDaftar = new QObject(this);
    actDaftar->setObjectName(QStringLiteral("actDaftar"));
    // The arguments are the object name, caption, shortcut and glyph index; a negative index gives
    // no glyph.
    actRefresh = MakeAction(QStringLiteral("_Refresh"), QStringLiteral("Refresh"), Qt::Key_F5, 4);
    actInsert = MakeAction(QStringLiteral("_Insert"), QStringLiteral("&Tambah"), Qt::Key_Insert, 1);
    actEdit = MakeAction(QStringLiteral("_Edit"), QStringLiteral("&Ubah"), Qt::Key_F2, 2);
    actDelete = MakeAction(QStringLiteral("_Delete"), QStringLiteral("&Hapus"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), 3);
    actCetak = MakeAction(QStringLiteral("_Cetak"), QStringLiteral("Cetak"), QKeySequence(Qt::CTRL | Qt::Key_P), 6);
    actLayout = MakeAction(QStringLiteral("_Layout"), QStringLiteral("Layout"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), 12);
    actPilih = MakeAction(QStringLiteral("_Pilih"), QStringLiteral("&Pilih"), QKeySequence(Qt::CTRL | Qt::Key_Return), 8);
    // The hook actions get no caption, shortcut or glyph. Only _OnGetTotal is bound below;
    // _OnDelete and _OnPrepareReport run only what a descendant connects (see HasHandler).
    actOnGetTotal = MakeAction(QStringLiteral("_OnGetTotal"), QString(), {}, -1);
    actOnDelete = MakeAction(QStringLiteral("_OnDelete"), QString(), {}, -1);
    actOnPrepareReport = MakeAction(QStringLiteral("_OnPrepareReport"), QString(), {}, -1);
    // This replaces the single shortcut set by MakeAction with two, so both Return and the keypad
    // Enter pick with Ctrl.
    actPilih->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Print stays hidden until SetLaporan gets a file name, and pick until SetModePilih(true).
    // UpdateActions also keeps a hidden print action disabled.
    actCetak->setVisible(false);
    actPilih->setVisible(false);

    // The member pointer is called on this, so a descendant's override of the virtual handler is
    // the one that runs.
    auto bind = [this](TKyAction *a, void (TfrmData::*handler)()) {
        GuardedConnect(a, &QAction::triggered, this, [this, handler](bool) { (this->*handler)(); });
    };
    bind(actRefresh, &TfrmData::actRefreshExecute);
    bind(actInsert, &TfrmData::actInsertExecute);
    bind(actEdit, &TfrmData::actEditExecute);
    bind(actDelete, &TfrmData::actDeleteExecute);
    bind(actCetak, &TfrmData::actCetakExecute);
    bind(actLayout, &TfrmData::actLayoutExecute);
    bind(actPilih, &TfrmData::actPilihExecute);
    bind(actOnGetTotal, &TfrmData::actOnGetTotalExecute);

    // Buttons go in after the stretch in the order add, edit, delete, print; they take no focus,
    // so Tab moves only among the search box, the grid and the fields.
    int at = 1;
    for (auto [button, action, name] : {std::tuple{&btnTambah, actInsert, "btnTambah"},
                                        std::tuple{&btnUbah, actEdit, "btnUbah"},
                                        std::tuple{&btnHapus, actDelete, "btnHapus"},
                                        std::tuple{&btnCetak, actCetak, "btnCetak"}}) {
        *button = ActionToolButton(pnlButton, QLatin1String(name), action, Qt::ToolButtonTextBesideIcon);
        (*button)->setFocusPolicy(Qt::NoFocus);
        buttons->insertWidget(at++, *button);
    }
    GuardedConnect(btnRefresh, &QPushButton::clicked, this, [this](bool) { actRefreshExecute(); });
    // A button click does not pass through the action's enabled state, so the state is checked
    // here. dsDaftarStateChange disables pick while a row is edited or a search is pending.
    GuardedConnect(btnPilih, &QPushButton::clicked, this, [this](bool) {
        if (actPilih->isEnabled())
            actPilihExecute();
    });

    pmDaftar = new QMenu(this);
    pmDaftar->setObjectName(QStringLiteral("pmDaftar"));
    pmDaftar->addActions({actRefresh, actInsert, actEdit, actDelete, actCetak});

    // Both timers are single-shot: each start restarts the count, so tmrCari fires 300 ms after
    // its last start and tmrBacaUlang 1000 ms after its last start.
    tmrCari = new QTimer(this);
    tmrCari->setObjectName(QStringLiteral("tmrCari"));
    tmrCari->setSingleShot(true);
    tmrCari->setInterval(300);
    GuardedConnect(tmrCari, &QTimer::timeout, this, [this](auto &&...) { tmrCariTimer(); });
    tmrBacaUlang = new QTimer(this);
    tmrBacaUlang->setObjectName(QStringLiteral("tmrBacaUlang"));
    tmrBacaUlang->setSingleShot(true);
    tmrBacaUlang->setInterval(1000);
    GuardedConnect(tmrBacaUlang, &QTimer::timeout, this, [this](auto &&...) { tmrBacaUlangTimer(); });

    // A repeating 10 ms poll that collects the row texts made aside; it stops itself once they are
    // held or the query is closed.
    tmrTeksCari = new QTimer(this);
    tmrTeksCari->setObjectName(QStringLiteral("tmrTeksCari"));
    tmrTeksCari->setInterval(10);
    GuardedConnect(tmrTeksCari, &QTimer::timeout, this, [this](auto &&...) {
        // The texts are made on another thread; they are taken once there.
        if (!qryDaftar->Active() || qryDaftar->Generation() != m_rowTextsOf)
            ForgetSearchTexts();
        // The poll stops when the query is closed, when the texts are complete, or when none are
        // held yet and TakeRowTexts delivers them. Otherwise it starts an aside make if none is
        // running.
        if (!qryDaftar->Active() || SearchTextsReady()
            || (m_rowTextEnds.empty() && qryDaftar->TakeRowTexts(m_rowTexts, m_rowTextEnds)))
            tmrTeksCari->stop();
        else if (!qryDaftar->MakingRowTexts())
            qryDaftar->MakeRowTextsAside();
    });

    // Events of the list and its controls. Rows read or written get their
    // search texts made again.
    qryDaftar->AfterOpen = [this](DataSet &) {
        ForgetSearchTexts();
        qryDaftarAfterOpen();
    };
    qryDaftar->AfterRefresh = [this](DataSet &) {
        ForgetSearchTexts();
        qryDaftarAfterRefresh();
    };
    qryDaftar->OnFilterRecord = [this](DataSet &) { return qryDaftarFilterRecord(); };
    qryDaftar->AfterPost = [this](DataSet &) {
        ForgetSearchTexts();
        qryDaftarAfterPost();
    };
    qryDaftar->AfterDelete = [this](DataSet &) {
        ForgetSearchTexts();
        qryDaftarAfterDelete();
    };
    // Post and delete failures share one handler, which reports the error and calls Abort.
    qryDaftar->OnPostError = [this](DataSet &, const EDatabaseError &e) { qryDaftarPostError(e); };
    qryDaftar->OnDeleteError = [this](DataSet &, const EDatabaseError &e) { qryDaftarPostError(e); };
    GuardedConnect(qryDaftar, &DataSet::StateChanged, this, [this] { dsDaftarStateChange(); });
    GuardedConnect(qryDaftar, &DataSet::DataChanged, this, [this](DataField *f) { dsDaftarDataChange(f); });
    GuardedConnect(dbgDaftar, &ListGrid::TitleClicked, this, [this](int c) { dbgDaftarTitleClick(c); });
    GuardedConnect(dbgDaftar, &ListGrid::RowDoubleClicked, this, [this](int) { dbgDaftarDblClick(); });
    GuardedConnect(dbgDaftar, &ListGrid::ColumnMoved, this,
                   [this](int from, int to) { dbgDaftarColumnMoved(from, to); });
    GuardedConnect(dbgDaftar, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { pmDaftarPopup(p); });
    GuardedConnect(edtKeyword, &QLineEdit::textChanged, this, [this](const QString &) { edtKeywordChange(); });
    pnlData->installEventFilter(this);
    // The window starts outside lookup mode: pick is hidden and Refresh is shown.
    SetModePilih(false);
}

TfrmData::~TfrmData() = default;

// Each action is added to the window so that its shortcut is live even when no button shows it.
TKyAction *TfrmData::MakeAction(const QString &name, const QString &caption, const QKeySequence &shortcut, int image)
{
    auto *a = new TKyAction(name, caption, actDaftar);
    // A shortcut fires only while the focus is inside this window, so two open list windows do not
    // compete for F2 or Insert.
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (image >= 0)
        SetActionImage(a, &ilBtn(), image);
    addAction(a);
    return a;
}

void TfrmData::FormCreate()
{
    TfrmBase::FormCreate();
    // Without KyDB the query gets a null connection. FSQLAwal keeps the SQL the query holds at
    // this point.
    qryDaftar->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    FSQLAwal = qryDaftar->SQL();
    // Glyphs for the record buttons are loaded only when their panel is not hidden.
    if (!pnlButton->isHidden())
        LoadActionGlyphs({btnTambah, btnUbah, btnHapus, btnCetak});
    SetGlyph(btnPilih, 8);
    SetGlyph(btnRefresh, 4);
    // The rights are still false here, so add, edit, delete and print stay disabled until
    // SetHakAkses runs.
    UpdateActions();
}

void TfrmData::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // FormShow runs once, on the first show only, and inside Guarded so that a failure goes to the
    // error handler.
    if (!m_shown) {
        m_shown = true;
        Guarded(this, [this] { FormShow(); });
        // The window is never narrower than the controls of its top strip
        // and panels need, so that none of them is laid over another.
        if (QLayout *l = layout()) {
            // The layout is activated first so that minimumSize reflects the controls added by the
            // descendant's set-up.
            l->activate();
            const int need = l->minimumSize().width();
            if (need > minimumWidth())
                setMinimumWidth(need);
        }
    }
}

void TfrmData::FormShow()
{
    // The top strip hides only when both the search panel and the button panel are hidden.
    pnlBottom->setVisible(!(pnlButton->isHidden() && pnlCari->isHidden()));
    // The update object's refresh SQL is taken at show time, after the descendant has set its SQL.
    if (UpdateSql *update = qryDaftar->UpdateObject())
        update->SetRefreshSQL(qryDaftar->SQL());
}

void TfrmData::FormDestroy()
{
    TfrmBase::FormDestroy();
    // The timers are stopped so that no pending search, reread or text poll runs against a window
    // being torn down.
    tmrCari->stop();
    tmrBacaUlang->stop();
    tmrTeksCari->stop();
    FreeLaporan();
}

void TfrmData::OpenData()
{
    KyDB->RefreshData(qryDaftar, 2);
}

// --- rights, modes and set-up ---------------------------------------------------------

void TfrmData::SetHakAkses(int IdMenu)
{
    // Each right is checked against the menu id, and the actions are then re-enabled from them.
    FIdMenu = IdMenu;
    FStatus = CekHakAkses(IdMenu, haStatus);
    FTambah = CekHakAkses(IdMenu, haTambah);
    FUbah = CekHakAkses(IdMenu, haUbah);
    FHapus = CekHakAkses(IdMenu, haHapus);
    FCetak = CekHakAkses(IdMenu, haCetak);
    UpdateActions();
}

void TfrmData::SetModePilih(bool On)
{
    m_modePilih = On;
    actPilih->setVisible(On);
    btnPilih->setVisible(On);
    // The pick button takes the focus only in lookup mode, where Refresh is hidden.
    btnPilih->setFocusPolicy(On ? Qt::StrongFocus : Qt::NoFocus);
    btnRefresh->setVisible(!On);
}

void TfrmData::SetLaporan(const QString &FileName, const QString &Alias, DataSet *Data)
{
    // An empty file name changes nothing.
    if (FileName.isEmpty())
        return;
    actCetak->setVisible(true);
    // Only the first call creates the report. Later calls keep its file, alias and data set, and
    // only show print and update the actions.
    if (!FLaporan) {
        FLaporan = new TKyReport(this);
        FLaporan->FileName = FileName;
        FLaporan->Alias = Alias;
        FLaporan->PreviewIn = pnlData;
        FLaporan->Dataset = Data ? Data : qryDaftar;
        FLaporan->OnPrepare = [this](TKyReport *sender) { actOnPrepareReportExecute(sender); };
        FLaporan->ControlEnable = false;
    }
    UpdateActions();
}

void TfrmData::FreeLaporan()
{
    // A second call finds FLaporan null and returns at once. An open preview is closed before the
    // report is deleted.
    if (!FLaporan)
        return;
    if (FLaporan->IsShowing())
        FLaporan->ClosePreview();
    delete FLaporan;
    FLaporan = nullptr;
}

void TfrmData::SetFilter(const QString &Filter)
{
    FFilter = Filter;
    qryDaftar->SetFilterText(Filter);
    // Execute runs the hook whatever its enabled state, so the footer count follows each filter
    // change.
    actOnGetTotal->Execute();
}

void TfrmData::SetFooter(const QStringList &FieldNames, const QStringList &Texts,
                         const QList<Qt::Alignment> &Alignments, bool Simple)
{
    // The three lists must be non-empty and equally long, or the footer is left as it is.
    if (FieldNames.isEmpty() || FieldNames.size() != Texts.size() || FieldNames.size() != Alignments.size())
        return;
    ftrDaftar->SetSimplePanel(Simple);
    if (Simple) {
        // A simple footer shows only the first text, across the whole footer.
        ftrDaftar->SetSimpleText(Texts.first());
        return;
    }
    for (int i = 0; i < FieldNames.size(); ++i) {
        const int column = dsDaftar->ColumnOf(FieldNames.at(i));
        // A field that is not a column of the grid is skipped. For example, with fields {"nama",
        // "hidden"}, only the column of "nama" gets a text.
        if (column < 0)
            continue;
        ftrDaftar->SetPanelText(column, Texts.at(i));
        ftrDaftar->SetPanelAlignment(column, Alignments.at(i));
        ftrDaftar->SetPanelLowered(column, true);
    }
}

DataSet *TfrmData::CompanyData()
{
    return OpenCompanyQuery(m_company, this, CompanyListColumns());
}

bool TfrmData::Editing() const
{
    return qryDaftar->State() == DataSetState::Edit || qryDaftar->State() == DataSetState::Insert;
}

void TfrmData::UpdateActions()
{
    // Example: with FUbah true but an empty list, edit stays disabled. Print also needs a report
    // with a file name.
    const bool rows = qryDaftar->Active() && !qryDaftar->IsEmpty();
    actInsert->setEnabled(actInsert->isVisible() && FTambah);
    actEdit->setEnabled(actEdit->isVisible() && FUbah && rows);
    actDelete->setEnabled(actDelete->isVisible() && FHapus && rows);
    actCetak->setEnabled(actCetak->isVisible() && FCetak && FLaporan && !FLaporan->FileName.isEmpty() && rows);
}

// --- actions -------------------------------------------------------------------------------

void TfrmData::actRefreshExecute()
{
    // The pending search and reread are stopped so that neither runs after this fresh read. The
    // multi-row selection is cleared because it referred to the rows read before.
    tmrCari->stop();
    tmrBacaUlang->stop();
    KyDB->RefreshData(qryDaftar, 0);
    dbgDaftar->ClearMultiSelection();
}

void TfrmData::actInsertExecute()
{
    // The base handlers only check the right; a descendant's override calls them first and then
    // adds or edits.
    if (!FTambah)
        ErrorMsg(MsgTidakBerhak, true);
}

void TfrmData::actEditExecute()
{
    // With no row to edit, the right is not checked at all.
    if (qryDaftar->Active() && !qryDaftar->IsEmpty() && !FUbah)
        ErrorMsg(MsgTidakBerhak, true);
}

void TfrmData::actDeleteExecute()
{
    // With no row held, delete does nothing: no rights check and no question.
    if (!qryDaftar->Active() || qryDaftar->IsEmpty())
        return;
    if (!FHapus)
        ErrorMsg(MsgTidakBerhak, true);
    // The question comes only after the rights check.
    if (!ConfirmMsg(MsgYakinHapus))
        Abort();
}

void TfrmData::actCetakExecute()
{
    if (!FLaporan || !FLaporan->Dataset)
        return;
    // The list is read again first, so the report shows current data; if the read leaves the
    // report's data set empty, nothing is printed.
    actRefreshExecute();
    if (FLaporan->Dataset->IsEmpty())
        return;
    if (!FCetak)
        ErrorMsg(MsgTidakBerhak, true);
    FLaporan->ShowFor = srPreview;
    FLaporan->Execute();
}

void TfrmData::actLayoutExecute()
{
    if (!FLaporan)
        return;
    // The template is one file that every user's prints run: only a user who
    // may print this list may change it.
    if (!FCetak)
        ErrorMsg(MsgTidakBerhak, true);
    FLaporan->Design();
}

void TfrmData::actPilihExecute()
{
    if (qryDaftar->Active() && !qryDaftar->IsEmpty()) {
        // accept closes the modal picker on the current row. With no rows, the focus returns to
        // the search box instead.
        accept();
        return;
    }
    edtKeyword->setFocus();
}

void TfrmData::actOnGetTotalExecute()
{
    if (!qryDaftar->Active())
        return;
    // Example: 125 rows give "125 data". The first column's name, even when empty, only keeps
    // SetFooter's list lengths equal, since a simple footer uses the text alone.
    DataField *first = dsDaftar->FieldAt(0);
    SetFooter({first ? first->Name() : QString()}, {QString::number(qryDaftar->RecordCount()) + QStringLiteral(" data")},
              {Qt::AlignLeft}, true);
}

void TfrmData::actOnPrepareReportExecute(TKyReport *Sender)
{
    // A connected hook replaces the default preparation entirely.
    if (actOnPrepareReport->HasHandler()) {
        actOnPrepareReport->Execute();
        return;
    }
    Sender->SetListVariables(windowTitle());
    // "Company" is added to the report only once. On later prints CompanyData is called again
    // without adding it.
    if (!Sender->FindDataset(QStringLiteral("Company")))
        Sender->AddDataset(CompanyData(), QStringLiteral("Company"));
    else
        CompanyData();
}

// --- the list's events ------------------------------------------------------------------

void TfrmData::qryDaftarAfterOpen()
{
    // Display formats are set again after each open, because the fields change with each open.
    SetDisplayFormats(*qryDaftar, {}, {});
    UseDisplayFormats(*qryDaftar);
    actOnGetTotal->Execute();
}

void TfrmData::qryDaftarAfterRefresh()
{
    actOnGetTotal->Execute();
}

void TfrmData::ForgetSearchTexts()
{
    m_rowTexts.clear();
    m_rowTextEnds.clear();
    // The empty texts are stamped with the current read, so the poll and the filter treat them as
    // current.
    m_rowTextsOf = qryDaftar->Generation();
    m_rowMatches.clear();
    // Rows read aside come with their texts made (and the rows that hold the
    // search text then).
    if (qryDaftar->TakeRowTexts(m_rowTexts, m_rowTextEnds, &m_rowMatchesOf, &m_rowMatches)) {
        tmrTeksCari->stop();
        return;
    }
    if (qryDaftar->Active()) {
        qryDaftar->MakeRowTextsAside();
        tmrTeksCari->start();
    }
}

bool TfrmData::SearchTextsReady() const
{
    // The texts are ready when they belong to the current read and there is one end offset per
    // stored row.
    return m_rowTextsOf == qryDaftar->Generation() && m_rowTextEnds.size() == size_t(qryDaftar->StoredRowCount());
}

void TfrmData::MakeSearchTexts(int upTo)
{
    // Making continues from the rows already made.
    int row = int(m_rowTextEnds.size());
    // Those on their way from the other thread are waited for.
    if (row == 0 && upTo > 0 && qryDaftar->TakeRowTexts(m_rowTexts, m_rowTextEnds, nullptr, nullptr, true)) {
        tmrTeksCari->stop();
        row = int(m_rowTextEnds.size());
    }
    if (row == 0 && upTo > 0)
        m_rowTextEnds.reserve(size_t(qryDaftar->StoredRowCount()));
    // Rows are made in runs, each upper-cased in one pass.
    constexpr int kRun = 256;
    while (row < upTo) {
        const qsizetype from = m_rowTexts.size();
        const int runEnd = std::min(upTo, row + kRun);
        for (; row < runEnd; ++row) {
            qryDaftar->AppendStoredRowText(row, m_rowTexts);
            m_rowTextEnds.push_back(m_rowTexts.size());
        }
        // Only the run just appended, from offset from, is upper-cased.
        DataSet::UpperCaseAscii(m_rowTexts, from);
        // Example: if the first 256 rows take 25 600 characters and 10 000 rows are stored, then
        // 25 600 / 256 × 10 000 × 9 / 8 reserves 1 125 000 characters, an eighth above the
        // estimate.
        if (row == kRun && upTo > row) // room for the rest, judged by the first run
            m_rowTexts.reserve(m_rowTexts.size() / kRun * qryDaftar->StoredRowCount() * 9 / 8);
    }
}

bool TfrmData::qryDaftarFilterRecord()
{
    // A blank search lets every row through.
    if (m_needle.trimmed().isEmpty())
        return true;
    const int row = qryDaftar->FilterRow();
    // A row with no stored position gets its text built on the spot. The case-sensitive compare
    // works because m_needle is already upper-cased.
    if (row < 0)
        return qryDaftar->RecordText(QLatin1Char('|'), true).contains(m_needle, Qt::CaseSensitive);
    // Each row's text is made once per read; a search is a plain scan.
    if (qryDaftar->Generation() != m_rowTextsOf)
        ForgetSearchTexts();
    // Matches found aside for exactly this search text answer without a scan.
    if (m_rowMatchesOf == m_needle && size_t(row) < m_rowMatches.size())
        return m_rowMatches[size_t(row)] != 0;
    // A missing row triggers making the texts of all stored rows, not just up to this one, so the
    // following rows are ready as well.
    if (size_t(row) >= m_rowTextEnds.size())
        MakeSearchTexts(qryDaftar->StoredRowCount());
    // Example: with ends {5, 12}, row 1 is the 7 characters from offset 5.
    const qsizetype begin = row > 0 ? m_rowTextEnds[size_t(row) - 1] : 0;
    return QStringView(m_rowTexts).sliced(begin, m_rowTextEnds[size_t(row)] - begin).contains(m_needle, Qt::CaseSensitive);
}

void TfrmData::qryDaftarAfterPost()
{
    // With an update object, the list is read again after a post.
    if (qryDaftar->UpdateObject())
        KyDB->RefreshData(qryDaftar, 0);
    // A non-blank search is cleared and the filter removed, so the whole list shows again after
    // the post.
    if (!edtKeyword->text().trimmed().isEmpty()) {
        edtKeyword->clear();
        SetFilter(QString());
    }
}

void TfrmData::qryDaftarAfterDelete()
{
    actOnGetTotal->Execute();
}

void TfrmData::qryDaftarPostError(const EDatabaseError &E)
{
    KyDB->HandleDBError(this, E);
    Abort();
}

void TfrmData::dsDaftarStateChange()
{
    // Pick is disabled while a row is edited or while a search is still pending on tmrCari.
    actPilih->setEnabled(!Editing() && !tmrCari->isActive());
    UpdateActions();
}

void TfrmData::dsDaftarDataChange(DataField *)
{
    UpdateActions();
}
