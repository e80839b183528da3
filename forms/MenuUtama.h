#pragma once

#include "KyComponents.h"
#include "KyIcons.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <array>

class QAction;
class QTabWidget;
class QToolButton;
class QTimer;
class TStatusPanels;

/// One button of the ribbon: where it sits, its action and what it opens.
struct TRibbonItem
{
    const char *Page;
    const char *Toolbar;  // "" for the toolbar without caption
    const char *Caption;
    const char *Action;   // the action's objectName
    const char *Category;
    int MenuId;           // the right its window tests; 0: none
    NIcon Icon;
};
/// The ribbon in screen order: pages, toolbars and buttons.
extern const std::array<TRibbonItem, 30> RibbonItems;
/// The pages in order.
extern const std::array<const char *, 4> RibbonPages;

/// The MDI area of the main window, with the background picture scaled to
/// cover it behind the child windows.
class TBackgroundArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit TBackgroundArea(QWidget *parent = nullptr);
    void SetPicture(const QPixmap &picture);
    QPixmap Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

/// The main window: the MDI parent of every list window, the ribbon with every
/// function of the program as an action, the status bar with connection state,
/// server date and time and the logged-in user, the connect loop and login of
/// its first showing, the relay of the timed download cycle and the mouse
/// wheel over list grids turned into Up/Down keys.
///
/// Every handler is a plain public method (timers included), so tests drive
/// them directly. What an action opens comes from ShowRoutines.
class TfrmMenuUtama : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMenuUtama(QWidget *parent = nullptr);
    ~TfrmMenuUtama() override;

    QTabWidget *pagerMenu = nullptr;
    TBackgroundArea *mdiMain = nullptr;
    TStatusPanels *statMain = nullptr;
    QTimer *tmrMain = nullptr;
    QTimer *tmr1 = nullptr;
    QObject *actlstn = nullptr;
    TImageList ilMain{QSize(32, 32)};

    QAction *actLogin = nullptr;
    QAction *actLogout = nullptr;
    QAction *actUserLevel = nullptr;
    QAction *actUser = nullptr;
    QAction *actGantiPassword = nullptr;
    QAction *actSetting = nullptr;
    QAction *actSettingDB = nullptr;
    QAction *actKeluar = nullptr;
    QAction *actKaryawan = nullptr;
    QAction *actAmbilScanFinger = nullptr;

    /// Set to 1 by the download window at every hand-over of its cycle.
    int FSiklusAmbilFinger = 0;
    /// 1 while the download window was opened from the ribbon.
    int FAmbilFingerManual = 0;
    /// How long the first showing waits for the database server to answer
    /// (seconds) before it asks to change the settings.
    int FTungguServer = 30;

    /// The action of that objectName ("_User"), or nullptr.
    QAction *Action(const QString &name) const;
    QList<QAction *> Actions() const;

    /// Enables the actions for the login state and the user's rights and shows
    /// or clears the user in the status bar; logging out closes every other
    /// window and clears UserLogin.
    void UpdateMenuAccess(bool LoggedIn);
    /// The first showing: status panels, clock, connect loop, settings and login.
    void FormShowFirst();
    /// One tick of the clock: date, time and connection state in the status bar.
    void tmrMainTimer();
    /// One tick of the download relay.
    void tmr1Timer();

    /// Runs the handler of an action by name.
    void ExecuteAction(const QString &name);
    void actLoginExecute();
    void actLogoutExecute();
    void actSettingExecute();
    void actKeluarExecute();
    void actAmbilScanFingerExecute();

    /// Shows a window as an MDI child, maximised when the window asked for it.
    QMdiSubWindow *AddMdiChild(QWidget *form);
    /// True once the first showing found no connection and ended the program.
    bool Terminated() const { return m_terminated; }
    /// The buttons of one ribbon page, left to right.
    QList<QToolButton *> RibbonButtons(int Page) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbon();
    void applyCompanyCaption();
    /// The ribbon by keys: Alt+letter opens a page on its first button, Left
    /// and Right move along the buttons, Up goes to the page tabs and Down
    /// back to the buttons, Enter presses, Esc returns to the open window.
    bool ribbonKey(QObject *watched, QEvent *event);
    void focusRibbonButton(int Index);
    void leaveRibbon();

    bool m_firstShown = false;
    bool m_terminated = false;
    QHash<QString, QAction *> m_actions;
};

/// The program's main window.
extern TfrmMenuUtama *frmMenuUtama;
