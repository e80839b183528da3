/*
 * Implements the report window: an option panel on the left with a report menu, the date range and
 * print and layout buttons, and pnlData on the right where the report preview is embedded. The
 * constructor only builds widgets and actions. FormCreate creates the report object, the read-only
 * query and the stored procedure, so every action assumes it has already run. The first show
 * records the title panel's caption in FJudul, which SetNamaLaporan later rebuilds around the
 * chosen report's name. Print and layout both go through PrepareMaster, which refreshes the range
 * variables and the company dataset before the report touches its master dataset.
 */
#include "TfrmLap.h"

#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "KyStoredProc.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "dataset.h"
#include "rolloutpanel.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Drops single ampersands that mark hotkeys and turns a doubled one into one literal ampersand:
// "&Laporan && Data" becomes "Laporan & Data", and a trailing lone ampersand is dropped.
QString StripHotkey(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// The auto-raised button mirrors its action's text, icon and enabled state, and triggers the
// action through setDefaultAction.
QToolButton *DateButton(QWidget *parent, const char *name, QAction *action, bool withText)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    return b;
}

} // namespace

TfrmLap::TfrmLap(QWidget *parent, QObject *owner) : TfrmBase(parent, owner)
{
    setObjectName(QStringLiteral("frmLap"));
    setMinimumSize(700, 500);

    // Ctrl+P and the other shortcuts below are limited to this window by MakeAction's shortcut
    // context.
    actCetak = MakeAction("_Cetak", QStringLiteral("Pratinjau"), QStringLiteral("Pratinjau Laporan"), 6);
    actCetak->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actLayout = MakeAction("_Layout", QStringLiteral("Layout"), QStringLiteral("Atur Layout Laporan"), 12);
    actLayout->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    // Index -1 leaves this action without an image; PrepareMaster calls its handler directly.
    actPrepareDataset = MakeAction("_PrepareDataset", QStringLiteral("Prepare"), QString(), -1);
    actThisMonth = MakeAction("_ThisMonth", QStringLiteral("Bulan Ini"), QStringLiteral("Bulan Ini"), 17);
    actPrevMonth = MakeAction("_PrevMonth", QString(), QStringLiteral("Bulan sebelumnya"), 13);
    actNextMonth = MakeAction("_NextMonth", QString(), QStringLiteral("Bulan berikutnya"), 16);
    actToday = MakeAction("_Today", QStringLiteral("Hari Ini"), QStringLiteral("Hari Ini"), 17);
    actPrevDay = MakeAction("_PrevDay", QString(), QStringLiteral("Hari sebelumnya"), 14);
    actNextDay = MakeAction("_NextDay", QString(), QStringLiteral("Hari berikutnya"), 15);

    GuardedConnect(actCetak, &QAction::triggered, this, [this](bool) { actCetakExecute(); });
    GuardedConnect(actLayout, &QAction::triggered, this, [this](bool) { actLayoutExecute(); });
    GuardedConnect(actPrepareDataset, &QAction::triggered, this, [this](bool) { actPrepareDatasetExecute(); });
    // Capturing the action lets the shared handler tell which date button fired.
    for (QAction *a : {actThisMonth, actPrevMonth, actNextMonth, actToday, actPrevDay, actNextDay})
        GuardedConnect(a, &QAction::triggered, this, [this, a](bool) { actThisMonthExecute(a); });

    // btnPilihanClick pops this menu up at the cursor.
    pmLaporan = new QMenu(this);
    pmLaporan->setObjectName(QStringLiteral("pmLaporan"));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Stretch factor 1 gives the body all the spare height of the form layout.
    FormLayout()->addLayout(body, 1);

    BuildOptionPanel();
    body->addWidget(pnlOption);

    pnlData = new QFrame(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    pnlData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Stretch 1 hands all spare width to the preview area, while the option panel keeps its own
    // width.
    body->addWidget(pnlData, 1);
}

TfrmLap::~TfrmLap()
{
    // FormDestroy also calls this; the pointers it nulls make a second call delete nothing.
    FreeLaporan();
}

QAction *TfrmLap::MakeAction(const char *name, const QString &caption, const QString &hint, int image)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (image >= 0)
        SetActionImage(a, &ilBtn(), image);
    // WidgetWithChildrenShortcut keeps each shortcut active only while focus is inside this
    // window.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

void TfrmLap::BuildOptionPanel()
{
    auto *rollOut = new RollOutPanel(this);
    rollOut->setObjectName(QStringLiteral("pnlOption"));
    rollOut->SetCaption(QStringLiteral("Klik untuk menyembunyikan/menampilkan pilihan >>>"));
    rollOut->SetWidths(265, 22);
    pnlOption = rollOut;
    QWidget *content = rollOut->Content();
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(6, 6, 6, 6);

    btnPilihan = new QToolButton(content);
    btnPilihan->setObjectName(QStringLiteral("btnPilihan"));
    btnPilihan->setText(QStringLiteral("Pilih Laporan"));
    btnPilihan->setAutoRaise(true);
    btnPilihan->setArrowType(Qt::DownArrow);
    btnPilihan->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPilihan->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    GuardedConnect(btnPilihan, &QToolButton::clicked, this, [this](bool) { btnPilihanClick(); });
    col->addWidget(btnPilihan);

    pnlOptTanggal = new QWidget(content);
    pnlOptTanggal->setObjectName(QStringLiteral("pnlOptTanggal"));
    auto *grid = new QGridLayout(pnlOptTanggal);
    grid->setContentsMargins(0, 6, 0, 6);
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    auto makeDate = [&](const char *name) {
        auto *d = new DatePicker(pnlOptTanggal);
        d->setObjectName(QLatin1String(name));
        // The Indonesian locale supplies the month names that the "dd MMMM yyyy" format shows.
        d->setLocale(indonesian);
        d->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    lblDari = new QLabel(QStringLiteral("Dari"), pnlOptTanggal);
    lblDari->setObjectName(QStringLiteral("lblDari"));
    dtp1 = makeDate("dtp1");
    lblSampai = new QLabel(QStringLiteral("Sampai"), pnlOptTanggal);
    lblSampai->setObjectName(QStringLiteral("lblSampai"));
    dtp2 = makeDate("dtp2");
    grid->addWidget(lblDari, 0, 0);
    grid->addWidget(dtp1, 0, 1);
    grid->addWidget(lblSampai, 1, 0);
    grid->addWidget(dtp2, 1, 1);

    auto *months = new QHBoxLayout;
    btnPrevMonth = DateButton(pnlOptTanggal, "btnPrevMonth", actPrevMonth, false);
    btnThisMonth = DateButton(pnlOptTanggal, "btnThisMonth", actThisMonth, true);
    btnNextMonth = DateButton(pnlOptTanggal, "btnNextMonth", actNextMonth, false);
    months->addWidget(btnPrevMonth);
    // Stretch 1 lets the captioned middle button take the row's spare width between the two arrow
    // buttons.
    months->addWidget(btnThisMonth, 1);
    months->addWidget(btnNextMonth);
    auto *days = new QHBoxLayout;
    btnPrevDay = DateButton(pnlOptTanggal, "btnPrevDay", actPrevDay, false);
    btnToday = DateButton(pnlOptTanggal, "btnToday", actToday, true);
    btnNextDay = DateButton(pnlOptTanggal, "btnNextDay", actNextDay, false);
    days->addWidget(btnPrevDay);
    days->addWidget(btnToday, 1);
    days->addWidget(btnNextDay);
    grid->addLayout(months, 2, 0, 1, 2);
    grid->addLayout(days, 3, 0, 1, 2);
    col->addWidget(pnlOptTanggal);

    pnlOptButton = new QWidget(content);
    pnlOptButton->setObjectName(QStringLiteral("pnlOptButton"));
    auto *buttons = new QHBoxLayout(pnlOptButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnOptCetak = DateButton(pnlOptButton, "btnOptCetak", actCetak, true);
    btnOptLayout = DateButton(pnlOptButton, "btnOptLayout", actLayout, true);
    buttons->addWidget(btnOptCetak);
    buttons->addWidget(btnOptLayout);
    buttons->addStretch();
    col->addWidget(pnlOptButton);
    // The final stretch keeps both groups packed at the top of the panel.
    col->addStretch();
}

// --- life -----------------------------------------------------------------------------

void TfrmLap::FormCreate()
{
    TfrmBase::FormCreate();
    // The report object is created here rather than in the constructor, and its preview is
    // directed into pnlData.
    FLaporan = new TKyReport(this);
    FLaporan->PreviewIn = pnlData;
    // Without KyDB, qryLaporan and spLaporan stay null.
    if (KyDB) {
        qryLaporan = KyDB->GetROQuery(QString());
        if (qryLaporan) {
            // Parenting the query to the window ties its lifetime to the window if FreeLaporan has
            // not already deleted it.
            qryLaporan->setParent(this);
            qryLaporan->setObjectName(QStringLiteral("qryLaporan"));
            qryLaporan->EnableControls();
        }
        spLaporan = new TKyStoredProc(KyDB->FDBCon);
    }
    // The range starts as the workstation's current month, e.g. 1 to 30 April for any day in
    // April.
    const QDate today = QDate::currentDate();
    dtp1->setDate(QDate(today.year(), today.month(), 1));
    dtp2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    if (!pnlOption->isHidden())
        LoadActionGlyphs({btnPrevMonth, btnThisMonth, btnNextMonth, btnPrevDay, btnToday, btnNextDay});
    // Print and layout keep their images on the option buttons as well.
    LoadActionGlyphs({btnOptCetak, btnOptLayout});
}

void TfrmLap::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // m_shown limits FormShow to the first show, so a later re-show does not overwrite FJudul with
    // a caption that already holds a report name.
    if (!m_shown) {
        m_shown = true;
        Guarded(this, [this] { FormShow(); });
    }
}

void TfrmLap::FormShow()
{
    FJudul = pnlTitle->Caption();
}

void TfrmLap::FormDestroy()
{
    FreeLaporan();
    TfrmBase::FormDestroy();
}

void TfrmLap::FreeLaporan()
{
    // The report is deleted first, while the query it may read from still exists.
    delete FLaporan; // closes its preview
    FLaporan = nullptr;
    if (qryLaporan) {
        qryLaporan->Close();
        delete qryLaporan;
        qryLaporan = nullptr;
    }
    delete spLaporan;
    spLaporan = nullptr;
}

void TfrmLap::btnCloseClick()
{
    // With a preview open, the close button only closes the preview; a second press closes the
    // window.
    if (FLaporan && FLaporan->IsShowing()) {
        FLaporan->ClosePreview();
        return;
    }
    TfrmBase::btnCloseClick();
}

bool TfrmLap::eventFilter(QObject *watched, QEvent *event)
{
    // Any resize of pnlData refits the embedded preview to the new size.
    if (watched == pnlData && event->type() == QEvent::Resize) {
        Guarded(this, [this] { pnlDataResize(); });
    } else if (event->type() == QEvent::Wheel && watched->isWidgetType() && FLaporan
               && FLaporan->EmbeddedPreview()) {
        auto *target = static_cast<QWidget *>(watched);
        // Only wheel events aimed at this window or one of its descendants are taken. Returning
        // true keeps the widget under the cursor from scrolling as well, and the Ctrl state is
        // passed on to the report.
        if (target == this || isAncestorOf(target)) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const bool ctrl = wheel->modifiers() & Qt::ControlModifier;
            Guarded(this, [&] { FLaporan->MouseWheel(wheel->angleDelta().y(), false, ctrl); });
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmLap::pnlDataResize()
{
    // Resize events can arrive before FormCreate or after FreeLaporan, when FLaporan is null.
    if (FLaporan)
        FLaporan->FitPreview();
}

void TfrmLap::btnPilihanClick()
{
    pmLaporan->popup(QCursor::pos());
}

// --- the chosen report ----------------------------------------------------------------

void TfrmLap::SetSQLLaporan(const QString &SQL)
{
    // The query is closed before SetSQL so that the new text takes effect on reopen; the opened
    // query becomes the report's master dataset.
    qryLaporan->Close();
    qryLaporan->SetSQL(SQL);
    qryLaporan->Open();
    FLaporan->Dataset = qryLaporan;
}

void TfrmLap::SetNamaLaporan(const QString &Nama)
{
    FNamaLaporan = Nama;
    // The title panel starts with the blanks that leave room for the window's
    // picture; the report's name goes after them.
    qsizetype lead = 0;
    // Example: FJudul "   Laporan Absensi" gives lead 3, and the caption becomes the three blanks,
    // the report name, " :: " and "Laporan Absensi".
    while (lead < FJudul.size() && FJudul.at(lead) == QLatin1Char(' '))
        ++lead;
    // The name's hotkey markers are stripped before DoubleAmpersand and the caption see it.
    pnlTitle->SetCaption(FJudul.left(lead) + DoubleAmpersand(StripHotkey(Nama)) + QStringLiteral(" :: ")
                         + FJudul.mid(lead));
}

void TfrmLap::SetAliasLaporan(const QString &Alias)
{
    if (FLaporan->Alias != Alias)
        FLaporan->Alias = Alias;
}

void TfrmLap::SetFileLaporan(const QString &FileName)
{
    if (FLaporan->FileName != FileName)
        FLaporan->FileName = FileName;
}

int TfrmLap::IdMenu() const
{
    // An explicit FIdMenu above 0 wins. Otherwise the "MenuId" property of FMenuAction, or of the
    // action the window was opened from, is used, and 0 when neither exists.
    if (FIdMenu > 0)
        return FIdMenu;
    const QAction *action = FMenuAction ? FMenuAction.data() : OpenedFrom();
    return action ? action->property("MenuId").toInt() : 0;
}

// --- actions --------------------------------------------------------------------------

template<typename F>
void TfrmLap::RunGuarded(QAction *Action, F &&Body)
{
    // The action is disabled while Body runs so it cannot be started again meanwhile. The scope
    // guard re-enables it and restores the cursor on every exit, including an exception thrown out
    // of Body.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Action->setEnabled(false);
    const auto restore = qScopeGuard([Action] {
        Action->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    Body();
}

void TfrmLap::PrepareMaster()
{
    // Rebuilding the company dataset and the range variables first means every preview or design
    // uses the pickers' current dates.
    actPrepareDatasetExecute();
    DataSet *master = FLaporan->Dataset;
    // No report chosen yet leaves nothing to show, as an empty one does.
    if (!master) {
        WarningMsg(QStringLiteral("Data tidak ditemukan"));
        Abort();
    }
    // The master is opened only when it is not open already; SetSQLLaporan leaves it open.
    if (!master->Active())
        master->Open();
}

void TfrmLap::actCetakExecute()
{
    RunGuarded(actCetak, [this] {
        PrepareMaster();
        DataSet *master = FLaporan->Dataset;
        // The master is rewound to its first record before the empty check and the preview.
        master->First();
        if (master->IsEmpty())
            WarningMsg(QStringLiteral("Data tidak ditemukan"), true);
        FLaporan->Preview();
    });
}

void TfrmLap::actLayoutExecute()
{
    // The template is shared by every user's report: only a user who may
    // print this window's reports may change it.
    if (!CekHakAkses(IdMenu(), haCetak))
        ErrorMsg(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    RunGuarded(actLayout, [this] {
        PrepareMaster();
        FLaporan->Design();
    });
}

void TfrmLap::actPrepareDatasetExecute()
{
    // The window title serves both as the range variables' title and as a company report column.
    const QString judul = windowTitle();
    FLaporan->SetRangeVariables(judul, dtp1->dateTime(), dtp2->dateTime());
    OpenCompanyQuery(qryCompany, this,
                     CompanyReportColumns(judul, StripHotkey(FNamaLaporan), dtp1->date(), dtp2->date()));
    // Clearing first drops the datasets of the previous run, so Company is registered once per
    // preparation.
    FLaporan->ClearDatasets();
    FLaporan->AddDataset(qryCompany, QStringLiteral("Company"));
}

void TfrmLap::actThisMonthExecute(QAction *Sender)
{
    // Unlike the list forms' handler, this one only sets the pickers; nothing reloads until print
    // or layout runs.
    const QDate start = dtp1->date();
    QDate from;
    QDate to;
    if (Sender == actThisMonth) {
        const QDate today = QDate::currentDate();
        from = QDate(today.year(), today.month(), 1);
        to = QDate(today.year(), today.month(), today.daysInMonth());
    } else if (Sender == actPrevMonth || Sender == actNextMonth) {
        // addMonths clamps to the month's last day: 31 Mar 2024 minus one month is 29 Feb 2024,
        // and from and to then span 1 to 29 Feb 2024.
        const QDate moved = start.addMonths(Sender == actPrevMonth ? -1 : 1);
        from = QDate(moved.year(), moved.month(), 1);
        to = QDate(moved.year(), moved.month(), moved.daysInMonth());
    } else if (Sender == actToday) {
        from = to = QDate::currentDate();
    } else if (Sender == actPrevDay || Sender == actNextDay) {
        from = to = start.addDays(Sender == actPrevDay ? -1 : 1);
    } else {
        // Any other sender leaves the range untouched.
        return;
    }
    dtp1->setDate(from);
    dtp2->setDate(to);
}
