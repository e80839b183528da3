#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "LoginUnit.h"
#include "DataForm.h"
#include "MenuUtama.h"
#include "ProgramRoutines.h"
#include "TypeUnit.h"
#include "adminmasuk.h"
#include "dataset.h"
#include "datafield.h"
#include "StatusPanels.h"
#include "reportengine.h"
#include "rolloutpanel.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Every window of the ribbon and the dialogs reached from them, on a screen of
// 1366x768 less a 40 px panel: each window lies on the screen, and every
// caption and button in it is inside its window, not covered by the edge of a
// panel that cannot scroll, and shown whole. With KY_SHOTS set to a folder,
// each checked window is also saved there as a picture.

namespace {

const QSize kScreen(1366, 728);
const char *kDatabase = "ky_test_windowfit";

bool Internal(const QWidget *w)
{
    // Parts of Qt's own composite controls (line-edit clear buttons, tab
    // scrollers, calendar navigation, title bars) are not captions of ours.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->inherits("QLineEdit") || p->inherits("QTabBar") || p->inherits("QAbstractSpinBox")
            || p->inherits("QCalendarWidget") || p->inherits("QComboBox") || p->inherits("QScrollBar")
            || (p->inherits("QMdiSubWindow") && w->parentWidget() == p))
            return true;
    return w->objectName().startsWith(QLatin1String("qt_"));
}

QString Describe(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text().isEmpty() ? b->toolTip() : b->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

// The part of W that shows: clipped by every parent up to Top. Inside a
// scroll area the user scrolls to it: it shows whole when the area's own
// viewport does.
QRect ShownPart(const QWidget *w, const QWidget *top)
{
    QRect r = w->rect();
    QSize viewport; // of the innermost scroll area met
    const QWidget *cur = w;
    while (cur != top) {
        const QWidget *parent = cur->parentWidget();
        if (!parent)
            break;
        r.translate(cur->pos());
        if (auto *area = qobject_cast<const QScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent && area->widget() == cur) {
            r = parent->rect();
            viewport = r.size();
        }
        r = r.intersected(parent->rect());
        cur = parent;
    }
    if (viewport.isValid())
        return r.size() == viewport ? w->rect() : QRect();
    return r;
}

bool Captioned(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty();
    if (qobject_cast<const QAbstractButton *>(w))
        return true;
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return !g->title().isEmpty();
    return false;
}

// The width of the widest line of a caption ("&" marks no letter).
int TextWidth(const QWidget *w, QString text)
{
    text.remove(QLatin1Char('&')).remove(QLatin1Char('\r'));
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Whether W's own caption is wider than W (a label without wrapping, a
// button with a caption).
bool TextCut(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->wordWrap() || Qt::mightBeRichText(l->text()) || l->text().isEmpty())
            return false;
        return TextWidth(l, l->text()) + 2 * l->margin() + qMax(0, l->indent()) > l->contentsRect().width() + 1;
    }
    auto *b = qobject_cast<const QAbstractButton *>(w);
    if (!b || b->text().isEmpty())
        return false;
    if (auto *t = qobject_cast<const QToolButton *>(w); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return false;
    const QStyle *style = b->style();
    int need = TextWidth(b, b->text());
    if (qobject_cast<const QCheckBox *>(b))
        need += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    else if (qobject_cast<const QRadioButton *>(b))
        need += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    else if (auto *t = qobject_cast<const QToolButton *>(w); t && t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        need = qMax(need, b->iconSize().width()) + 4;
    else
        need += 4 + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    return b->width() < need;
}

// A list column whose shown texts do not fit (ends in "...").
QStringList CutColumns(const QAbstractItemView *view)
{
    QStringList out;
    auto *table = qobject_cast<const QTableView *>(view);
    if (!table || !view->model() || !view->isVisible())
        return out;
    const QAbstractItemModel *m = view->model();
    const int rows = qMin(m->rowCount(), 20);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (table->isColumnHidden(c) || table->columnWidth(c) <= 0)
            continue;
        for (int r = 0; r < rows; ++r) {
            const QString text = m->index(r, c).data(Qt::DisplayRole).toString();
            if (text.isEmpty() || m->index(r, c).data(Qt::CheckStateRole).isValid())
                continue;
            // The item delegate keeps a focus-frame margin and one pixel each side.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const int needed = view->fontMetrics().horizontalAdvance(text) + 2 * margin;
            // Codes, numbers and dates show whole; a long name may end in
            // "...", but never stops short without it (wrapped onto a line
            // that the row has no room for, or cut without an ellipsis).
            if (text.size() > 20) {
                const bool wraps = table->wordWrap() && table->rowHeight(r) < 2 * view->fontMetrics().lineSpacing();
                if (needed > table->columnWidth(c) && (wraps || (!table->wordWrap() && view->textElideMode() == Qt::ElideNone))) {
                    out << QStringLiteral("%1 column \"%2\" cuts \"%3\" without an ellipsis")
                               .arg(view->objectName(), m->headerData(c, Qt::Horizontal).toString(), text);
                    break;
                }
                continue;
            }
            if (needed > table->columnWidth(c)) {
                out << QStringLiteral("%1 column \"%2\" cuts \"%3\" (%4 of %5 px)")
                           .arg(view->objectName(), m->headerData(c, Qt::Horizontal).toString(), text)
                           .arg(table->columnWidth(c))
                           .arg(needed);
                break;
            }
        }
    }
    return out;
}

// Everything wrong with a shown top-level window.
QStringList Problems(QWidget *top)
{
    QStringList out;
    const QString name = top->windowTitle().isEmpty() ? top->objectName() : top->windowTitle();
    const QRect screen(QPoint(0, 0), kScreen);
    if (!screen.contains(top->frameGeometry()))
        out << QStringLiteral("%1: window %2x%3 at %4,%5 leaves the screen")
                   .arg(name)
                   .arg(top->frameGeometry().width())
                   .arg(top->frameGeometry().height())
                   .arg(top->frameGeometry().x())
                   .arg(top->frameGeometry().y());
    if (auto *bar = top->findChild<TStatusPanels *>(); bar && bar->isVisible()) {
        // Each panel's icon, then its text two pixels after it, with room
        // before the next panel's icon.
        QFont bold = bar->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int i = 0; i < TStatusPanels::PanelCount; ++i) {
            const QString text = bar->PanelText(i);
            const QRect panel = bar->PanelRect(i);
            const int need = 2 + bar->ilStat().Size().width() + 2 + metrics.horizontalAdvance(text) + 2;
            if (!text.isEmpty() && (need > panel.width() || panel.right() >= bar->width()))
                out << QStringLiteral("%1: status panel %2 \"%3\" needs %4 px, has %5")
                           .arg(name)
                           .arg(i)
                           .arg(text)
                           .arg(need)
                           .arg(panel.width());
        }
    }
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != top || Internal(w))
            continue;
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            for (const QString &cut : CutColumns(view))
                out << name + QStringLiteral(": ") + cut;
        if (auto *panel = qobject_cast<RollOutPanel *>(w); panel && !panel->Collapsed()) {
            // The option panel's buttons are in sight as the window opens:
            // none waits below the fold of the panel's scrolling part.
            if (auto *area = panel->findChild<QScrollArea *>()) {
                const QWidget *viewport = area->viewport();
                for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
                    if (!b->isVisible() || Internal(b) || !viewport->isAncestorOf(b)
                        || !(qobject_cast<QToolButton *>(b) || b->inherits("QPushButton")))
                        continue;
                    const QRect at(b->mapTo(viewport, QPoint(0, 0)), b->size());
                    if (!viewport->rect().contains(at))
                        out << QStringLiteral("%1: option panel %2 is out of sight (%3 px of %4 shown)")
                                   .arg(name, Describe(b))
                                   .arg(viewport->rect().intersected(at).height())
                                   .arg(b->height());
                }
            }
        }
        if (auto *panel = qobject_cast<RollOutPanel *>(w)) {
            QFont bold = panel->font();
            bold.setBold(true);
            const QWidget *bar = panel->CaptionBar();
            const QRect room = panel->Collapsed() ? QRect(0, 0, bar->height() - 8, bar->width())
                                                  : bar->rect().adjusted(4, 0, -4, 0);
            const QRect needed = QFontMetrics(bold).boundingRect(room, Qt::TextWordWrap, panel->Caption());
            if (needed.width() > room.width() || needed.height() > room.height())
                out << QStringLiteral("%1: roll-out caption \"%2\" is cut").arg(name, panel->Caption());
        }
        if (!Captioned(w))
            continue;
        const QRect shown = ShownPart(w, top);
        if (shown.size() != w->size())
            out << QStringLiteral("%1: %2 shows %3x%4 of %5x%6")
                       .arg(name, Describe(w))
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(w->width())
                       .arg(w->height());
        else if (TextCut(w))
            out << QStringLiteral("%1: %2 is cut").arg(name, Describe(w));
    }
    return out;
}

// The text cells of a rendered report whose text runs over the cell's border:
// a word wider than the cell, or more wrapped lines than its height holds.
QStringList OverrunCells(const RenderedReport &report)
{
    QStringList out;
    const double k = 10.0; // pixels per mm
    QImage canvas(64, 64, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(qRound(96 / 0.0254));
    canvas.setDotsPerMeterY(qRound(96 / 0.0254));
    QPainter p(&canvas);
    const double pointScale = k * 25.4 / canvas.logicalDpiY();
    for (const RenderedPage &page : report.Pages) {
        for (const RenderedItem &it : page.Items) {
            if (it.Kind != ReportObjectKind::Text || it.Text.trimmed().isEmpty())
                continue;
            const QRectF inner(it.Rect.left() * k + RenderedReport::PaddingX * k,
                               it.Rect.top() * k + RenderedReport::PaddingY * k,
                               it.Rect.width() * k - 2 * RenderedReport::PaddingX * k,
                               it.Rect.height() * k - 2 * RenderedReport::PaddingY * k);
            p.setFont(RenderedReport::FontOf(it.Style, pointScale));
            const QRectF need = p.boundingRect(inner, RenderedReport::AlignmentOf(it.Style, it.WordWrap), it.Text);
            if (need.width() > inner.width() + 1 || need.height() > inner.height() + 1)
                out << QStringLiteral("\"%1\" needs %2x%3 mm in a cell of %4x%5 mm")
                           .arg(it.Text)
                           .arg(need.width() / k + 2 * RenderedReport::PaddingX, 0, 'f', 1)
                           .arg(need.height() / k + 2 * RenderedReport::PaddingY, 0, 'f', 1)
                           .arg(it.Rect.width(), 0, 'f', 1)
                           .arg(it.Rect.height(), 0, 'f', 1);
        }
    }
    return out;
}

QString ShotName(const QWidget *top)
{
    QString n = top->windowTitle().isEmpty() ? top->objectName() : top->windowTitle();
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return n;
}

} // namespace

class tst_WindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void screenIsTheLaptops();
    void windowsFit_data();
    void windowsFit();
    void editedRowFits_data();
    void editedRowFits();
    void reportCellsFit_data();
    void reportCellsFit();

private:
    void check(QWidget *top);
    /// Stops watching for dialogs and gives the problems found (also as a warning).
    QStringList finish();
    void watchModal();
    void closeWindows();

    TfrmMenuUtama *m_main = nullptr;
    ScriptedMessages *m_msgs = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    QTimer m_watch;
    QStringList m_problems;
    QStringList m_seen;
};

void tst_WindowFit::initTestCase()
{
    RegisterProgramRoutines();
    TestDb::OpenKyDB(QLatin1String(kDatabase), TestDb::Schema::Full);
    UpgradeDatabase();
    // A few rows, so that list columns have texts to fit.
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO mst_karyawan (idkaryawan, nik, nama, tptlahir, alamat, statusaktif, iddevice) "
        "VALUES (901, '0001', 'Raden Ajeng Kartika Sari Dewi Purnama', 'Yogyakarta', 'Jl. Malioboro 1', "
        "'Aktif', 1), (902, '00000000000123', 'Budi', 'Solo', '', 'Aktif', 1)"));
    // Scans written on lines, in the month the server's clock shows (init).
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, jammasuk, jampulang) VALUES "
        "(901, '2026-09-15', 0, '2026-09-15 07:58:12', '2026-09-15 16:02:45'), "
        "(902, '2026-09-15', 0, '2026-09-15 07:45:00', NULL)"));
    m_watch.setInterval(30);
    connect(&m_watch, &QTimer::timeout, this, &tst_WindowFit::watchModal);
}

void tst_WindowFit::cleanupTestCase()
{
    TestDb::CloseKyDB(QLatin1String(kDatabase));
}

void tst_WindowFit::init()
{
    m_msgs = new ScriptedMessages;
    m_dialogs = new ScriptedDialogs;
    CompanyInfo.fill(QString());
    m_main = new TfrmMenuUtama;
    frmMenuUtama = m_main;
    m_main->setGeometry(QRect(QPoint(0, 0), kScreen));
    // The first showing connects and asks for the login: that dialog is
    // closed unanswered, and the user logged in here instead.
    m_watch.start();
    m_main->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    QTest::qWait(100);
    m_watch.stop();
    MasukSebagaiAdmin(m_main);
    // The longest date the status bar shows, and the connection state.
    KyDB->SetServerTime(QDateTime(QDate(2026, 9, 30), QTime(23, 59)));
    m_main->tmrMainTimer();
    m_problems.clear();
    m_seen.clear();
}

void tst_WindowFit::cleanup()
{
    m_watch.stop();
    closeWindows();
    m_main->hide();
    delete m_main;
    m_main = nullptr;
    frmMenuUtama = nullptr;
    delete m_dialogs;
    delete m_msgs;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_WindowFit::closeWindows()
{
    for (QMdiSubWindow *sub : m_main->mdiMain->subWindowList())
        sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_WindowFit::check(QWidget *top)
{
    QCoreApplication::processEvents();
    m_problems << Problems(top);
    const QString shots = qEnvironmentVariable("KY_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        top->grab().save(QDir(shots).filePath(tag + QLatin1Char('-') + ShotName(top) + QStringLiteral(".png")));
    }
}

QStringList tst_WindowFit::finish()
{
    m_watch.stop();
    if (!m_problems.isEmpty())
        qWarning().noquote() << m_problems.join(QLatin1Char('\n'));
    return m_problems;
}

// A modal window (a dialog's own loop is running): checked, then closed.
void tst_WindowFit::watchModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || m_seen.contains(modal->objectName() + modal->windowTitle()))
        return;
    m_seen << modal->objectName() + modal->windowTitle();
    check(modal);
    if (auto *d = qobject_cast<QDialog *>(modal))
        d->reject();
    else
        modal->close();
}

void tst_WindowFit::screenIsTheLaptops()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("a real display keeps its own size (pictures under Xvfb)");
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen);
}

// A ribbon action, then what is done in the window it opened (actions
// triggered or buttons clicked, by objectName); a dialog a step opens is
// checked and closed.
void tst_WindowFit::windowsFit_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("steps");
    for (const TRibbonItem &item : RibbonItems) {
        const QString action = QLatin1String(item.Action);
        if (action == QLatin1String("_Keluar") || action == QLatin1String("_Logout"))
            continue;
        QTest::newRow(item.Action) << action << QStringList();
    }
    QTest::newRow("employee being added") << "_Karyawan" << QStringList{"_Insert"};
    QTest::newRow("employee's extra positions") << "_Karyawan" << QStringList{"btnJabatanTambahan"};
    QTest::newRow("position pick list") << "_Karyawan" << QStringList{"_Insert", "btnJabatan"};
    QTest::newRow("employee pick list") << "_User" << QStringList{"_Insert", "btnCariKaryawan"};
    QTest::newRow("report designer") << "_Karyawan" << QStringList{"_Layout"};
    QTest::newRow("shift being added") << "_Shift" << QStringList{"_Insert"};
    QTest::newRow("schedule being added") << "_JadwalKaryawan" << QStringList{"_Insert"};
    QTest::newRow("scan list filtered") << "_DataScan" << QStringList{"_Filter"};
}

void tst_WindowFit::windowsFit()
{
    QFETCH(QString, action);
    QFETCH(QStringList, steps);
    m_watch.start();
    QAction *a = m_main->Action(action);
    QVERIFY(a);
    a->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = m_main->mdiMain->activeSubWindow();
    for (const QString &step : std::as_const(steps)) {
        QVERIFY2(sub, "the action opened no window");
        QWidget *form = sub->widget();
        if (auto *act = form->findChild<QAction *>(step))
            act->trigger();
        else if (auto *b = form->findChild<QAbstractButton *>(step))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QFAIL(qPrintable(QStringLiteral("no %1 in the window").arg(step)));
        QCoreApplication::processEvents();
    }
    check(m_main);
    QCOMPARE(finish(), QStringList());
}

// A list opened with fewer or shorter texts (a new database's first
// opening), where the user then saves a longer value: it shows whole.
void tst_WindowFit::editedRowFits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariantMap>("also"); // what the window requires besides
    QTest::newRow("employee's 16-digit NIK") << "_Karyawan" << "nik" << QVariant("3174012501900001")
                                             << QVariantMap{{"idjabatan", 1}};
    QTest::newRow("device's port") << "_DataDevice" << "port" << QVariant("14370") << QVariantMap();
    QTest::newRow("allowance in the millions") << "_Tunjangan" << "nilai" << QVariant(3000000) << QVariantMap();
}

void tst_WindowFit::editedRowFits()
{
    QFETCH(QString, action);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QVariantMap, also);
    m_watch.start();
    m_main->Action(action)->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = m_main->mdiMain->activeSubWindow();
    QVERIFY(sub);
    auto *form = qobject_cast<TfrmData *>(sub->widget());
    QVERIFY(form);
    DataSet *list = form->qryDaftar;
    QVERIFY(list->Active() && !list->IsEmpty());
    list->First();
    const QVariant old = list->FieldByName(field)->AsVariant();
    const auto save = [&](const QVariant &v) {
        try {
            list->Edit();
            list->FieldByName(field)->SetValue(v);
            for (auto it = also.cbegin(); it != also.cend(); ++it)
                if (list->FieldByName(it.key())->AsString().isEmpty())
                    list->FieldByName(it.key())->SetValue(it.value());
            list->Post();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    };
    save(value);
    QCoreApplication::processEvents();
    check(m_main);
    // The next test finds the row as it was.
    save(old);
    QCOMPARE(finish(), QStringList());
}

// A report's rows with the longest texts they hold in use: each text stays
// inside its cell.
void tst_WindowFit::reportCellsFit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("row");
    QTest::newRow("attendance: arrival on a swapped schedule")
        << "DataPresensi.fr3" << "DataPresensi"
        << QStringList{"nik", "nama", "tanggal", "kodeshift", "namashift", "jadwalmasuk", "jadwalpulang", "jammasuk",
                       "jampulang", "keteranganmasuk", "keteranganpulang", "dendaketrelambatan", "nilailembur",
                       "kehadiran", "keterangan"}
        << QVariantList{"3174012501900001", "Sari", QDate(2026, 12, 14), "P", "Pagi",
                        QDateTime(QDate(2026, 12, 14), QTime(7, 0)), QDateTime(QDate(2026, 12, 14), QTime(14, 0)),
                        QDateTime(QDate(2026, 12, 14), QTime(7, 12, 5)), QDateTime(QDate(2026, 12, 14), QTime(14, 3)),
                        "Terlambat", "Tepat Waktu", 25000, 0, "Masuk", "tukar jadwal"};
}

void tst_WindowFit::reportCellsFit()
{
    QFETCH(QString, file);
    QFETCH(QString, alias);
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, row);
    ReportEngine engine;
    // The templates as checked in.
    QVERIFY(engine.LoadTemplate(QFINDTESTDATA(QStringLiteral("../../reports/") + file)));
    engine.SetMasterDataSource(std::make_shared<MemoryDataSource>(alias, fields, QList<QVariantList>{row}), alias);
    engine.SetNow(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    const RenderedReport report = engine.Render();
    const QStringList overruns = OverrunCells(report);
    if (!overruns.isEmpty())
        qWarning().noquote() << overruns.join(QLatin1Char('\n'));
    QCOMPARE(overruns, QStringList());
}

// The offscreen platform's screen is made the size of the laptop's usable
// area before the application starts; under a real display the display's is
// taken.
int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen"))) {
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly))
            config.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                        "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                                        "\"dpr\": 1}]}")
                             .arg(kScreen.width())
                             .arg(kScreen.height())
                             .toUtf8());
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    TKyApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SetAppFolders(QCoreApplication::applicationDirPath());
    tst_WindowFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
