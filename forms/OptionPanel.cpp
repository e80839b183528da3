/*
 * Builds and drives the date-range option panel that a list form hosts beside its list.
 * MoveDateRange computes each new range from the enum value. BuildOptionPanel creates the actions,
 * the two date pickers and the buttons, and must run first because every other method goes through
 * the pointers it sets, m_form included. InitOptionPanel seeds the range with the current month.
 * Each of the six date actions funnels into actThisMonthExecute, which writes both pickers and
 * then executes actFilter so the window can reload. UpdateReprint and CheckReprintRight gate
 * _Reprint on the form's FCetak flag and its qryDaftar list.
 */
#include "OptionPanel.h"

#include "DataForm.h"
#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "ShowRoutines.h"
#include "datacontrols.h"
#include "dataset.h"
#include "rolloutpanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Month moves use only the month of Start, and day moves shift Start itself; Today is read only by
// ThisMonth and Today. Example: PrevMonth with Start 15 Mar 2024 gives 1 Feb 2024 to 29 Feb 2024,
// and NextDay from 31 Dec 2023 gives 1 Jan 2024 for both ends.
QPair<QDate, QDate> MoveDateRange(NRangeMove Move, const QDate &Start, const QDate &Today)
{
    // The last day comes from stepping to the first of the next month and back one day, so month
    // lengths and leap years come from QDate: 1 Feb 2024 goes to 1 Mar 2024 and back to 29 Feb
    // 2024.
    auto month = [](const QDate &d) {
        const QDate first(d.year(), d.month(), 1);
        return QPair<QDate, QDate>(first, first.addMonths(1).addDays(-1));
    };
    switch (Move) {
    case NRangeMove::ThisMonth:
        return month(Today);
    case NRangeMove::PrevMonth:
        // Anchoring on day 1 before addMonths makes the step a plain month shift whatever day
        // Start falls on.
        return month(QDate(Start.year(), Start.month(), 1).addMonths(-1));
    case NRangeMove::NextMonth:
        return month(QDate(Start.year(), Start.month(), 1).addMonths(1));
    case NRangeMove::Today:
        return {Today, Today};
    case NRangeMove::PrevDay:
        return {Start.addDays(-1), Start.addDays(-1)};
    case NRangeMove::NextDay:
        return {Start.addDays(1), Start.addDays(1)};
    }
    // Reached only for a value outside the listed cases; the range then collapses to Start alone.
    return {Start, Start};
}

// The button expands horizontally so buttons sharing a grid row split its width; with text false
// only the icon shows.
static QToolButton *ActionButton(QWidget *parent, const char *name, QAction *action, bool text)
{
    QToolButton *b = ActionToolButton(parent, QLatin1String(name), action,
                                      text ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

void TOptionPanelParts::BuildOptionPanel(TfrmData *Form)
{
    m_form = Form;
    // Each action gets a tooltip only for a non-empty hint and an image only for a non-negative
    // index; adding it to the form lets its shortcut reach the form.
    auto make = [Form](const char *name, const QString &caption, const QString &hint, int image) {
        auto *a = new TKyAction(QLatin1String(name), caption, Form->actDaftar);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        if (image >= 0)
            SetActionImage(a, &ilBtn(), image);
        Form->addAction(a);
        return a;
    };
    actThisMonth = make("_ThisMonth", QStringLiteral("Bulan ini"), QString(), 17);
    actPrevMonth = make("_PrevMonth", QString(), QStringLiteral("Bulan sebelumnya"), 14);
    actNextMonth = make("_NextMonth", QString(), QStringLiteral("Bulan berikutnya"), 15);
    actToday = make("_Today", QStringLiteral("Hari ini"), QString(), 17);
    actPrevDay = make("_PrevDay", QString(), QStringLiteral("Hari sebelumnya"), 14);
    actNextDay = make("_NextDay", QString(), QStringLiteral("Hari berikutnya"), 15);
    actFilter = make("_Filter", QStringLiteral("Filter"), QStringLiteral("Filter data"), 5);
    actReprint = make("_Reprint", QStringLiteral("Cetak Nota"), QString(), 6);
    actLayoutNota = make("_LayoutNota", QStringLiteral("Layout"), QStringLiteral("Atur Layout Laporan"), 12);
    // With WidgetWithChildrenShortcut, Ctrl+Shift+F11 fires only while focus is inside this form,
    // so several open forms do not compete for it.
    actLayoutNota->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    actLayoutNota->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // While it stays hidden, UpdateReprint keeps it disabled as well.
    actReprint->setVisible(false);
    // The lambda captures the action itself so the shared handler can tell which of the six was
    // triggered.
    for (TKyAction *a : {actThisMonth, actPrevMonth, actNextMonth, actToday, actPrevDay, actNextDay})
        GuardedConnect(a, &QAction::triggered, Form, [this, a](bool) { actThisMonthExecute(a); });

    pnlOption = new RollOutPanel(Form);
    pnlOption->setObjectName(QStringLiteral("pnlOption"));
    pnlOption->SetCaption(QStringLiteral("Klik untuk menyembunyikan/menampilkan pilihan >>>"));
    pnlOption->SetWidths(265, 22);
    auto *col = new QVBoxLayout(pnlOption->Content());
    col->setContentsMargins(4, 4, 4, 4);

    pnlOptTanggal = new QFrame(pnlOption->Content());
    pnlOptTanggal->setObjectName(QStringLiteral("pnlOptTanggal"));
    auto *grid = new QGridLayout(pnlOptTanggal);
    grid->setContentsMargins(0, 0, 0, 0);
    lblDari = new QLabel(QStringLiteral("Dari"), pnlOptTanggal);
    lblDari->setObjectName(QStringLiteral("lblDari"));
    lblSampai = new QLabel(QStringLiteral("Sampai"), pnlOptTanggal);
    lblSampai->setObjectName(QStringLiteral("lblSampai"));
    // The Indonesian locale supplies the month names for the pickers' "dd MMMM yyyy" format,
    // whatever the system locale is.
    const QLocale names(QLocale::Indonesian, QLocale::Indonesia);
    dtp1 = new DatePicker(pnlOptTanggal);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new DatePicker(pnlOptTanggal);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (DatePicker *d : {dtp1, dtp2})
        d->SetLongDateFormat(QStringLiteral("dd MMMM yyyy"), names);
    grid->addWidget(lblDari, 0, 0);
    // The pickers span columns 1 to 3 so they line up with the three button columns below them.
    grid->addWidget(dtp1, 0, 1, 1, 3);
    grid->addWidget(lblSampai, 1, 0);
    grid->addWidget(dtp2, 1, 1, 1, 3);
    btnPrevMonth = ActionButton(pnlOptTanggal, "btnPrevMonth", actPrevMonth, false);
    btnThisMonth = ActionButton(pnlOptTanggal, "btnThisMonth", actThisMonth, true);
    btnNextMonth = ActionButton(pnlOptTanggal, "btnNextMonth", actNextMonth, false);
    btnPrevDay = ActionButton(pnlOptTanggal, "btnPrevDay", actPrevDay, false);
    btnToday = ActionButton(pnlOptTanggal, "btnToday", actToday, true);
    btnNextDay = ActionButton(pnlOptTanggal, "btnNextDay", actNextDay, false);
    btnFilter = ActionButton(pnlOptTanggal, "btnFilter", actFilter, true);
    grid->addWidget(btnPrevMonth, 2, 1);
    grid->addWidget(btnThisMonth, 2, 2);
    grid->addWidget(btnNextMonth, 2, 3);
    grid->addWidget(btnPrevDay, 3, 1);
    grid->addWidget(btnToday, 3, 2);
    grid->addWidget(btnNextDay, 3, 3);
    grid->addWidget(btnFilter, 4, 1, 1, 3);
    col->addWidget(pnlOptTanggal);

    pnlOptButton = new QFrame(pnlOption->Content());
    pnlOptButton->setObjectName(QStringLiteral("pnlOptButton"));
    auto *buttons = new QVBoxLayout(pnlOptButton);
    buttons->setContentsMargins(0, 8, 0, 0);
    // The record buttons reuse the form's own actions, so their enabling and their handlers stay
    // the form's.
    btnOptTambah = ActionButton(pnlOptButton, "btnOptTambah", Form->actInsert, true);
    btnOptUbah = ActionButton(pnlOptButton, "btnOptUbah", Form->actEdit, true);
    btnOptHapus = ActionButton(pnlOptButton, "btnOptHapus", Form->actDelete, true);
    btnOptReprint = ActionButton(pnlOptButton, "btnOptReprint", actReprint, true);
    btnOptCetak = ActionButton(pnlOptButton, "btnOptCetak", Form->actCetak, true);
    for (QToolButton *b : {btnOptTambah, btnOptUbah, btnOptHapus, btnOptReprint, btnOptCetak})
        buttons->addWidget(b);
    col->addWidget(pnlOptButton);
    col->addStretch(1);

    // The form's own button panel is hidden because these buttons carry the same actions.
    Form->pnlButton->hide();
}

void TOptionPanelParts::InitOptionPanel()
{
    // Without a KyDB connection the range falls back to the workstation's date.
    const QDate today = KyDB ? KyDB->ServerTime().date() : QDate::currentDate();
    const auto range = MoveDateRange(NRangeMove::ThisMonth, today, today);
    dtp1->SetDateSilently(range.first);
    dtp2->SetDateSilently(range.second);
    // Glyphs are loaded only when the panel is visible at this point.
    if (!pnlOption->isHidden())
        LoadActionGlyphs({btnPrevMonth, btnThisMonth, btnNextMonth, btnPrevDay, btnToday, btnNextDay, btnFilter,
                          btnOptTambah, btnOptUbah, btnOptHapus, btnOptReprint, btnOptCetak});
}

void TOptionPanelParts::actThisMonthExecute(TKyAction *Sender)
{
    // Any sender not matched below, actThisMonth included, keeps ThisMonth.
    NRangeMove move = NRangeMove::ThisMonth;
    if (Sender == actPrevMonth)
        move = NRangeMove::PrevMonth;
    else if (Sender == actNextMonth)
        move = NRangeMove::NextMonth;
    else if (Sender == actToday)
        move = NRangeMove::Today;
    else if (Sender == actPrevDay)
        move = NRangeMove::PrevDay;
    else if (Sender == actNextDay)
        move = NRangeMove::NextDay;
    // "This month" and "today" follow the workstation's calendar.
    const auto range = MoveDateRange(move, dtp1->date(), QDate::currentDate());
    // The pickers are written before actFilter runs, so the filter handler reads the new range
    // from dtp1 and dtp2.
    dtp1->SetDateSilently(range.first);
    dtp2->SetDateSilently(range.second);
    actFilter->Execute();
}

void TOptionPanelParts::UpdateReprint()
{
    DataSet *list = m_form->qryDaftar;
    // All four conditions must hold: a hidden _Reprint, a false FCetak, a closed list or an empty
    // one each leaves it disabled.
    actReprint->setEnabled(actReprint->isVisible() && m_form->FCetak && list->Active() && !list->IsEmpty());
}

void TOptionPanelParts::CheckReprintRight()
{
    // Only the FCetak flag is checked here; no menu id plays a part.
    if (!m_form->FCetak)
        ErrorMsg(MsgTidakBerhak, true);
}

void TOptionPanelParts::SetRangeVariables(TKyReport *Report)
{
    // Both ends are passed at midnight, so the end is 00:00 of dtp2's day.
    Report->SetRangeVariables(m_form->windowTitle(), QDateTime(dtp1->date(), QTime(0, 0)),
                              QDateTime(dtp2->date(), QTime(0, 0)));
}
