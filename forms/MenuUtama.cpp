/*
 * Builds the program's main window: the ribbon above an MDI area with a scaled background picture,
 * and a status bar below. The constructor wires two one-second timers and installs the window as
 * an application-wide event filter. The first show defers FormShowFirst, which loops until the
 * database connects or the user gives up, then loads settings and asks for a login.
 * UpdateMenuAccess enables actions from the login state and rights. ExecuteAction either runs one
 * of the window's own handlers or calls ShowRoutines::Run and brings the opened form to the front.
 * The event filter sends keys to the ribbon and turns the wheel over list grids into Up/Down keys.
 */
#include "MenuUtama.h"

#include "BaseForm.h"
#include "DataRoutines.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "ShowRoutines.h"
#include "StatusPanels.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "dbconnection.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

// The destructor resets this pointer only when it still points at the window being destroyed.
TfrmMenuUtama *frmMenuUtama = nullptr;

namespace {
// Put before the company name in the window title by applyCompanyCaption.
const QString CaptionPrefix = QStringLiteral("Manajemen Tivoro Vessa - ");
}

// --- TBackgroundArea --------------------------------------------------------------------

TBackgroundArea::TBackgroundArea(QWidget *parent) : QMdiArea(parent)
{
    // This colour shows while no picture is set, or when the picture file is missing.
    setBackground(QColor(58, 78, 96));
}

void TBackgroundArea::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The picture is drawn on the viewport, so the viewport is what needs repainting.
    viewport()->update();
}

void TBackgroundArea::paintEvent(QPaintEvent *event)
{
    // Without a picture, QMdiArea paints its normal background brush.
    if (m_picture.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter p(viewport());
    const QSize area = viewport()->size();
    // KeepAspectRatioByExpanding fills the whole area and centring crops the overflow. For
    // example, an 800x600 picture in a 1000x600 viewport scales to 1000x750 and is drawn at y =
    // -75, which cuts 75 pixels at the top and at the bottom. The scaling is redone on every
    // paint.
    const QPixmap scaled = m_picture.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled);
}

// --- TfrmMenuUtama ----------------------------------------------------------------------------

TfrmMenuUtama::TfrmMenuUtama(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenuUtama"));
    setWindowTitle(QStringLiteral("Tivoro - Menu Utama"));
    TWindowRegistry::SetMainForm(this);
    TWindowRegistry::Register(this, qApp);

    // actlstn must exist before buildRibbon, because every ribbon action is parented to it.
    actlstn = new QObject(this);
    actlstn->setObjectName(QStringLiteral("actlstn"));
    buildRibbon();

    mdiMain = new TBackgroundArea(this);
    mdiMain->setObjectName(QStringLiteral("mdiMain"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pagerMenu);
    // Stretch 1 gives the MDI area all the height the fixed-height ribbon leaves.
    layout->addWidget(mdiMain, 1);
    setCentralWidget(central);

    statMain = new TStatusPanels(this);
    setStatusBar(statMain);

    tmrMain = new QTimer(this);
    tmrMain->setObjectName(QStringLiteral("tmrMain"));
    tmrMain->setInterval(1000);
    connect(tmrMain, &QTimer::timeout, this, [this] { Guarded(tmrMain, [this] { tmrMainTimer(); }); });
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, [this] { Guarded(tmr1, [this] { tmr1Timer(); }); });
    // tmr1 ticks from construction on but acts only once FSiklusAmbilFinger is 1. tmrMain waits
    // for FormShowFirst to start it.
    tmr1->start();

    // Creation, as the window starts: first page active, minimum size,
    // Indonesian date names, the background picture.
    pagerMenu->setCurrentIndex(0);
    setMinimumSize(980, 680);
    SetIndonesianDateNames();
    const QString bg = ImagePath + QStringLiteral("bg.jpg");
    // With no ImagePath or no bg.jpg, the plain background colour stays.
    if (!ImagePath.isEmpty() && QFileInfo::exists(bg))
        mdiMain->SetPicture(QPixmap(bg));

    // The application-events hook: the mouse wheel over list grids.
    qApp->installEventFilter(this);
}

TfrmMenuUtama::~TfrmMenuUtama()
{
    // Removed first, so the application stops calling into a window that is being destroyed.
    qApp->removeEventFilter(this);
    LogoStream.reset();
    if (frmMenuUtama == this)
        frmMenuUtama = nullptr;
}

QAction *TfrmMenuUtama::Action(const QString &name) const
{
    return m_actions.value(name);
}

// Returns 30 entries in RibbonItems order, with nullptr for any name not found in m_actions.
QList<QAction *> TfrmMenuUtama::Actions() const
{
    QList<QAction *> out;
    for (const TRibbonItem &item : RibbonItems)
        out << m_actions.value(QString::fromLatin1(item.Action));
    return out;
}

void TfrmMenuUtama::UpdateMenuAccess(bool LoggedIn)
{
    if (!LoggedIn)
        CloseOtherForms(this);
    // A button of a window needs the open right of the window's menu: a level
    // sees the buttons it may not use disabled instead of refused after the
    // click (the show routines still test the right).
    for (const TRibbonItem &item : RibbonItems)
        if (item.MenuId > 0)
            if (QAction *a = Action(QString::fromLatin1(item.Action)))
                a->setEnabled(LoggedIn && CekHakAkses(item.MenuId, haStatus));
    // These actions have MenuId 0, so the loop above leaves them alone and their state depends
    // only on the login.
    actLogin->setEnabled(!LoggedIn);
    actLogout->setEnabled(LoggedIn);
    actGantiPassword->setEnabled(LoggedIn);
    // The database settings (backup, restore, a new database) belong to the
    // program's settings: the same right. Without a login they open only
    // while no database answers, as at the first start.
    actSettingDB->setEnabled(LoggedIn ? CekHakAkses(3, haStatus) : !(KyDB && KyDB->Connected()));
    actKeluar->setEnabled(true);
    if (LoggedIn) {
        statMain->SetPanelText(4, QStringLiteral("Login : ") + UserLogin.Nama);
        // A user with the settings right whose company name is still blank gets the settings
        // window right after login.
        if (CekHakAkses(3, haStatus) && CompanyInfo[cpNama].trimmed().isEmpty())
            actSettingExecute();
    } else {
        // Logging out resets the user and clears the rights held in UserLogin.Hak, so later
        // CekHakAkses calls see none.
        UserLogin = TUser();
        ClearHakAkses(UserLogin.Hak);
        statMain->SetPanelText(4, QStringLiteral("Login : "));
    }
}

void TfrmMenuUtama::FormShowFirst()
{
    // Disables everything before the connect loop. With no KyDB the clock shows an invalid
    // QDateTime, but the loop below still needs KyDB non-null.
    UpdateMenuAccess(false);
    const QDateTime now = KyDB ? KyDB->ServerTime() : QDateTime();
    statMain->SetPanelText(0, QStringLiteral("Terputus"));
    statMain->SetPanelText(1, QString());
    statMain->SetPanelText(2, FormatDT(QStringLiteral("dd mmmm yyyy"), now));
    statMain->SetPanelText(3, FormatDT(QStringLiteral("HH:nn"), now));
    statMain->SetPanelText(4, QStringLiteral("Login : "));
    tmrMain->start();
    // Maximising and an immediate repaint put the window on screen before the loop can block on
    // the server.
    setWindowState(windowState() | Qt::WindowMaximized);
    repaint();

    // Each pass reloads the "database" settings and tries once. The loop ends on a connection, on
    // a "no" answer, or when the settings dialog returns false.
    for (;;) {
        if (KyDB->LoadDBSetting(QStringLiteral("database"))) {
            // The window is painted and says what it waits for while the
            // server is asked whether it answers at all: a server that took
            // the connection and went silent would otherwise hold the
            // program before its first paint, without a word.
            const DbConnection *c = KyDB->FDBCon;
            const QString server = c->HostName() + QLatin1Char(':') + QString::number(c->Port());
            statMain->SetPanelText(1, QStringLiteral("Menghubungkan ke server database ") + server + QStringLiteral("..."));
            // The callback rewrites the panel only from 2 seconds on, so a quick answer leaves the
            // first message in place.
            const bool answers = c->WaitForServer(FTungguServer, [&](int seconds) {
                if (seconds >= 2)
                    statMain->SetPanelText(1, QStringLiteral("Menunggu jawaban server database %1 (%2 detik)")
                                                  .arg(server)
                                                  .arg(seconds));
            });
            // ConnectDB is tried only when the server answered. Otherwise the panel names the
            // silent server.
            if (answers) {
                statMain->SetPanelText(1, QString());
                // A failed attempt only leads to the question below.
                try {
                    KyDB->ConnectDB();
                } catch (...) {
                }
            } else {
                statMain->SetPanelText(1, QStringLiteral("Server database ") + server + QStringLiteral(" tidak menjawab"));
            }
        }
        if (KyDB->Connected())
            break;
        // Enter answers "Ya": the other answer ends the program.
        if (!ConfirmMsg(QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?"),
                        true))
            break;
        if (!ShowRoutines::Run(QStringLiteral("_SettingDB"), 0))
            break;
    }

    // IdUser 0 means no user is logged in yet, so the login dialog opens.
    if (KyDB->Connected()) {
        LoadSetting();
        statMain->SetPanelText(1, QString());
        applyCompanyCaption();
        if (UserLogin.IdUser == 0)
            actLoginExecute();
    } else {
        // Terminated() reports this flag. exit(0) ends the application's event loop.
        m_terminated = true;
        QCoreApplication::exit(0);
    }
}

void TfrmMenuUtama::tmrMainTimer()
{
    // Reads the server's time on every tick, so the status bar shows the server clock rather than
    // the local one.
    const QDateTime now = KyDB ? KyDB->ServerTime() : QDateTime();
    statMain->SetPanelText(2, FormatDT(QStringLiteral("dd mmmm yyyy"), now));
    statMain->SetPanelText(3, FormatDT(QStringLiteral("HH:nn"), now));
    statMain->SetPanelText(0, KyDB && KyDB->Connected() ? QStringLiteral("Terhubung") : QStringLiteral("Terputus"));
}

void TfrmMenuUtama::tmr1Timer()
{
    // Each hand-over sets the flag to 1, and the timer stops at the first tick that sees it. The
    // download is rerun only when the company setting cpHitungOtomatis is exactly "1".
    if (FSiklusAmbilFinger != 1)
        return;
    tmr1->stop();
    if (CompanyInfo[cpHitungOtomatis] == QLatin1String("1"))
        ShowRoutines::Run(QStringLiteral("_AmbilScanFinger"), 21);
}

// Five names have their own handlers. Every other name goes to ShowRoutines::Run with its action's
// MenuId. A name with no action does nothing.
void TfrmMenuUtama::ExecuteAction(const QString &name)
{
    if (name == QLatin1String("_Login"))
        actLoginExecute();
    else if (name == QLatin1String("_Logout"))
        actLogoutExecute();
    else if (name == QLatin1String("_Setting"))
        actSettingExecute();
    else if (name == QLatin1String("_Keluar"))
        actKeluarExecute();
    else if (name == QLatin1String("_AmbilScanFinger"))
        actAmbilScanFingerExecute();
    else if (QAction *a = Action(name)) {
        // The windows the routine makes know the action they come from.
        const TOpeningAction opening(a);
        if (!ShowRoutines::Run(name, a->property("MenuId").toInt()))
            return;
        // The window this button opened, new or open before, is the one in
        // front and takes the keys, however its routine showed it.
        const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::StackingOrder);
        for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
            auto *form = qobject_cast<TfrmBase *>((*it)->widget());
            if (form && form->OpenedFrom() == a) {
                BringToFront(form);
                break;
            }
        }
    }
}

void TfrmMenuUtama::actLoginExecute()
{
    UpdateMenuAccess(ShowRoutines::Run(QStringLiteral("_Login"), 0));
}

void TfrmMenuUtama::actLogoutExecute()
{
    if (ConfirmMsg(QStringLiteral("Anda yakin untuk logout?")))
        UpdateMenuAccess(false);
}

void TfrmMenuUtama::actSettingExecute()
{
    // The result of Run is ignored. The caption is refreshed because the company name may have
    // been changed in the dialog.
    ShowRoutines::Run(QStringLiteral("_Setting"), 3);
    applyCompanyCaption();
}

void TfrmMenuUtama::actKeluarExecute()
{
    close();
}

void TfrmMenuUtama::actAmbilScanFingerExecute()
{
    // Set before Run, so the download window can tell a ribbon start apart from the timed start in
    // tmr1Timer, which leaves this flag alone.
    FAmbilFingerManual = 1;
    ShowRoutines::Run(QStringLiteral("_AmbilScanFinger"), 21);
}

void TfrmMenuUtama::applyCompanyCaption()
{
    // An empty company name keeps whatever title the window already has.
    if (!CompanyInfo[cpNama].isEmpty())
        setWindowTitle(CaptionPrefix + CompanyInfo[cpNama]);
}

QMdiSubWindow *TfrmMenuUtama::AddMdiChild(QWidget *form)
{
    // The form's maximised state is read before addSubWindow wraps it, and the state is then
    // applied to the subwindow.
    const bool maximised = form->windowState() & Qt::WindowMaximized;
    QMdiSubWindow *sub = mdiMain->addSubWindow(form);
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    return sub;
}

void TfrmMenuUtama::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts FormShowFirst. Later shows, such as a restore from minimised, do
    // nothing.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // The connect loop's dialogs come once the window is on screen.
    QTimer::singleShot(0, this, [this] { Guarded(this, [this] { FormShowFirst(); }); });
}

void TfrmMenuUtama::closeEvent(QCloseEvent *event)
{
    // The close goes ahead only on a yes. "_Keluar" also reaches this confirmation through
    // close().
    bool yes = false;
    Guarded(this, [&] { yes = ConfirmMsg(QStringLiteral("Anda yakin ingin keluar dari aplikasi?")); });
    if (yes)
        event->accept();
    else
        event->ignore();
}

bool TfrmMenuUtama::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses and shortcuts of any object are offered to the ribbon first, and only consumed
    // ones stop here.
    if (pagerMenu && (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut)) {
        bool taken = false;
        Guarded(this, [&] { taken = ribbonKey(watched, event); });
        if (taken)
            return true;
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Only the vertical delta counts. A positive value maps to Up and a negative one to Down.
        // A single event sends one key whatever its size, so a delta of 240 still moves by one
        // row.
        const int delta = wheel->angleDelta().y();
        if (delta != 0) {
            // Widgets that ListGridOf finds no grid for keep their normal wheel handling.
            if (QWidget *grid = ListGridOf(static_cast<QWidget *>(watched))) {
                QKeyEvent key(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(grid, &key);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
