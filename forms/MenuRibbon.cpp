// The ribbon of the main window: four pages of captioned toolbars whose
// buttons show the program's thirty actions.
#include "BaseForm.h"
#include "KyGuard.h"
#include "MenuUtama.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// P1 to P4 are the page keys. Each RibbonItems entry finds its page by matching its Page text to
// one of these, so the same pointer or spelling must be used in both places.
const char *const P1 = "Akses Pengguna";
const char *const P2 = "Presensi";
const char *const P3 = "Penggajian";
const char *const P4 = "Mesin Finger";
// C1 to C5 are stored on each action as its "Category" property and are not used anywhere else in
// this file.
const char *const C1 = "1. Pengguna";
const char *const C3 = "3. Presensi";
const char *const C4 = "4. Penggajian";
const char *const C5 = "5. Proses";
// The page tabs as shown, with the letter Alt opens them by.
const char *const PageMnemonics[] = {"&Akses Pengguna", "&Presensi", "Pen&ggajian", "&Mesin Finger"};
} // namespace

// The tab order follows this array. PageMnemonics[i] supplies the tab text for RibbonPages[i], so
// the two arrays must keep the same order and both hold four entries.
const std::array<const char *, 4> RibbonPages{P1, P2, P3, P4};

// A new captioned group starts each time an entry's Page/Toolbar pair differs from the entry
// before it. Buttons of one toolbar must therefore stay adjacent, or the same caption appears as a
// second group. Action names key m_actions, so each name must be unique. Entries with MenuId 0 are
// left out of the rights loop in UpdateMenuAccess.
const std::array<TRibbonItem, 30> RibbonItems{{
    {P1, "Login User", "Login", "_Login", C1, 0, NIcon::Login},
    {P1, "Login User", "Logout", "_Logout", C1, 0, NIcon::Logout},
    {P1, "Data Pengguna", "Level Pengguna", "_UserLevel", C1, 2, NIcon::Key},
    {P1, "Data Pengguna", "Pengguna", "_User", C1, 1, NIcon::Users},
    {P1, "Data Pengguna", "Ganti Password", "_GantiPassword", C1, 0, NIcon::Lock},
    {P1, "Pengaturan", "Program", "_Setting", C1, 3, NIcon::Gear},
    {P1, "Pengaturan", "Database", "_SettingDB", C1, 0, NIcon::Database},
    {P1, "", "Keluar", "_Keluar", C1, 0, NIcon::Exit},
    {P2, "Master", "Departement", "_Departement", C3, 5, NIcon::Building},
    {P2, "Master", "Jabatan", "_Jabatan", C3, 4, NIcon::Badge},
    {P2, "Master", "Kehadiran", "_Kehadiran", C3, 6, NIcon::Attendance},
    {P2, "Master", "Shift", "_Shift", C3, 7, NIcon::Shift},
    {P2, "Master", "Karyawan", "_Karyawan", C3, 4, NIcon::User},
    {P2, "Pengaturan", "Cuti", "_Cuti", C3, 20, NIcon::Leave},
    {P2, "Pengaturan", "Rules", "_PengaturanPresensi", C3, 8, NIcon::Gear},
    {P2, "Pengaturan", "Data Device", "_DataDevice", C3, 9, NIcon::Device},
    {P2, "Presensi", "Libur Nasional", "_HariLiburNasional", C3, 22, NIcon::Holiday},
    {P2, "Presensi", "Jadwal Karyawan", "_JadwalKaryawan", C3, 10, NIcon::Schedule},
    {P2, "Presensi", "Data Scan", "_DataScan", C3, 12, NIcon::Scan},
    {P2, "Presensi", "Data Presensi", "_DataPresensi", C3, 12, NIcon::Clock},
    {P2, "Presensi", "Laporan Presensi", "_LaporanPresensi", C3, 13, NIcon::Report},
    {P3, "Penggajian", "Item Gaji", "_ItemGaji", C4, 14, NIcon::Sheet},
    {P3, "Penggajian", "Gaji Pokok", "_GajiPokok", C4, 24, NIcon::Money},
    {P3, "Penggajian", "Tunjangan", "_Tunjangan", C3, 18, NIcon::Plus},
    {P3, "Penggajian", "Potongan", "_Potongan", C3, 19, NIcon::Minus},
    {P3, "Penggajian", "Hitungan Per Shift", "_hitunganpershift", C4, 23, NIcon::Shift},
    {P3, "Penggajian", "Periode Gaji", "_PeriodeGaji", C4, 24, NIcon::Period},
    {P3, "Penggajian", "Gaji Karyawan", "_GajiKaryawan", C4, 15, NIcon::Payroll},
    {P4, "Data Finger Spot", "Ambil Dari Alat Finger", "_AmbilScanFinger", C5, 21, NIcon::Finger},
    {P4, "Data Finger Spot", "Ambil Dari File", "_AmbilDariFile", C5, 26, NIcon::FileImport},
}};

namespace {

// Builds object names from captions, for example "Data Pengguna" becomes "DataPengguna", which
// gives "tbDataPengguna" and "pgAksesPengguna".
QString noSpaces(const QString &s)
{
    QString out = s;
    return out.remove(QLatin1Char(' '));
}

// One captioned group of the ribbon: a toolbar with its caption under it.
QToolBar *addGroup(QHBoxLayout *row, QWidget *page, const QString &caption, int groupNo)
{
    // groupNo counts across all pages, so the frames are named grp1 to grp9 for the current table.
    auto *group = new QFrame(page);
    group->setObjectName(QStringLiteral("grp%1").arg(groupNo));
    auto *v = new QVBoxLayout(group);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(0);
    auto *bar = new QToolBar(group);
    // Every toolbar with an empty caption is named tbKeluar. The caption label's name is derived
    // from this one.
    bar->setObjectName(caption.isEmpty() ? QStringLiteral("tbKeluar") : QStringLiteral("tb") + noSpaces(caption));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    bar->setMovable(false);
    // Stretch 1 gives the toolbar the spare height, which keeps the caption at the bottom of the
    // group.
    v->addWidget(bar, 1);
    auto *label = new QLabel(caption, group);
    label->setObjectName(bar->objectName() + QStringLiteral("Caption"));
    label->setAlignment(Qt::AlignCenter);
    // These dynamic properties are what the QLabel[ribbonCaption="true"] and
    // QFrame[ribbonSeparator="true"] selectors in buildRibbon's style sheet match.
    label->setProperty("ribbonCaption", true);
    v->addWidget(label);
    // row->count() counts the items already in the row. A page's first group therefore gets no
    // separator, and each later group is preceded by a vertical line.
    if (row->count() > 0) {
        auto *line = new QFrame(page);
        line->setFrameShape(QFrame::VLine);
        line->setProperty("ribbonSeparator", true);
        row->addWidget(line);
    }
    row->addWidget(group);
    return bar;
}

} // namespace

// Creates pagerMenu, its four pages, the groups and the 30 actions, and fills m_actions. It must
// run after actlstn exists and before the constructor lays out pagerMenu.
void TfrmMenuUtama::buildRibbon()
{
    pagerMenu = new QTabWidget(this);
    pagerMenu->setObjectName(QStringLiteral("pagerMenu"));
    pagerMenu->setDocumentMode(true);
    // A fixed vertical policy keeps the ribbon at its size-hint height, so the MDI area below
    // takes all the remaining height.
    pagerMenu->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every selector is prefixed with #pagerMenu, so these rules reach only the tab widget and
    // what it contains.
    pagerMenu->setStyleSheet(QStringLiteral(
        "QTabWidget#pagerMenu QTabBar::tab { padding: 5px 16px; font-weight: bold; color: #29475f; }"
        "QTabWidget#pagerMenu QTabBar::tab:selected { background: #f4f6f8; border: 1px solid #c3ccd5;"
        "  border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; }"
        "QTabWidget#pagerMenu > QWidget { background: #f4f6f8; }"
        "QTabWidget#pagerMenu QToolBar { border: none; background: transparent; spacing: 2px; }"
        "QTabWidget#pagerMenu QToolButton { min-width: 64px; padding: 2px 4px; color: #1f2d3a; }"
        "QTabWidget#pagerMenu QToolButton:disabled { color: #a3adb8; }"
        "QTabWidget#pagerMenu QToolButton:hover { background: #dde8f3; border: 1px solid #a9c3dc; border-radius: 3px; }"
        "QTabWidget#pagerMenu QToolButton:focus { background: #dde8f3; border: 2px solid #1d5fa8; border-radius: 3px; }"
        "QTabWidget#pagerMenu QTabBar::tab:focus { text-decoration: underline; border: 2px solid #1d5fa8; }"
        "QTabWidget#pagerMenu QLabel[ribbonCaption=\"true\"] { color: #5b6b7a; font-size: 8pt; }"
        "QTabWidget#pagerMenu QFrame[ribbonSeparator=\"true\"] { color: #c9d1d9; }"));

    const QColor ink(33, 103, 160); // reads on the light ribbon and the dark title panels
    // Maps each page caption to its row layout. The item loop looks up rows by item.Page text.
    QHash<QString, QHBoxLayout *> pageRows;
    int pageNo = 0;
    for (const char *name : RibbonPages) {
        const QString caption = QString::fromUtf8(name);
        auto *page = new QWidget(pagerMenu);
        page->setObjectName(QStringLiteral("pg") + noSpaces(caption));
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(4, 4, 4, 2);
        row->setSpacing(4);
        pageRows.insert(caption, row);
        // pageNo walks PageMnemonics in step with RibbonPages, so tab i gets mnemonic text i.
        pagerMenu->addTab(page, QString::fromUtf8(PageMnemonics[pageNo++]));
    }

    QToolBar *bar = nullptr;
    QString lastKey;
    int groupNo = 0;
    for (const TRibbonItem &item : RibbonItems) {
        const QString page = QString::fromUtf8(item.Page);
        const QString toolbar = QString::fromUtf8(item.Toolbar);
        const QString key = page + QLatin1Char('/') + toolbar;
        // Precondition: item.Page must be one of RibbonPages. The row is used without a null
        // check.
        QHBoxLayout *row = pageRows.value(page);
        // The key joins page and toolbar, for example "Presensi/Master". Items 9 to 13 share that
        // key and form one group. "Presensi/Pengaturan" then starts the next group. With the
        // current table this gives nine groups.
        if (key != lastKey) {
            bar = addGroup(row, row->parentWidget(), toolbar, ++groupNo);
            lastKey = key;
        }
        const QString name = QString::fromLatin1(item.Action);
        // Actions are parented to actlstn, so that object owns them. The caption becomes the
        // button's text under the icon.
        auto *action = new QAction(QString::fromUtf8(item.Caption), actlstn);
        action->setObjectName(name);
        action->setProperty("Category", QString::fromUtf8(item.Category));
        action->setProperty("MenuId", item.MenuId);
        // Each icon is drawn at ilMain's size in the single ink colour and added to ilMain. The
        // index returned by Add is what links the action to its image.
        SetActionImage(action, &ilMain, ilMain.Add(DrawIcon(item.Icon, ilMain.Size(), ink)));
        addAction(action);
        // Action() and Actions() read this hash by objectName, so it must be filled before the
        // named lookups below.
        m_actions.insert(name, action);
        bar->addAction(action);
        // name is captured by value, so each button calls ExecuteAction with its own objectName.
        // The checked flag is ignored.
        GuardedConnect(action, &QAction::triggered, this, [this, name](bool) { ExecuteAction(name); });
    }
    // The trailing stretch packs the groups against the left edge of each page.
    for (QHBoxLayout *row : pageRows)
        row->addStretch();

    // The toolbars create a QToolButton for each added action, so the buttons can only be
    // collected once every action has been added.
    QList<QWidget *> buttons;
    for (QToolButton *b : pagerMenu->findChildren<QToolButton *>())
        buttons << b;
    LoadActionGlyphs(buttons);

    // These pointers are resolved by name after the loop. If one of these names is missing from
    // RibbonItems, the pointer is nullptr, yet UpdateMenuAccess uses actLogin, actLogout,
    // actGantiPassword, actSettingDB and actKeluar directly.
    actLogin = Action(QStringLiteral("_Login"));
    actLogout = Action(QStringLiteral("_Logout"));
    actUserLevel = Action(QStringLiteral("_UserLevel"));
    actUser = Action(QStringLiteral("_User"));
    actGantiPassword = Action(QStringLiteral("_GantiPassword"));
    actSetting = Action(QStringLiteral("_Setting"));
    actSettingDB = Action(QStringLiteral("_SettingDB"));
    actKeluar = Action(QStringLiteral("_Keluar"));
    actKaryawan = Action(QStringLiteral("_Karyawan"));
    actAmbilScanFinger = Action(QStringLiteral("_AmbilScanFinger"));
}

// --- the ribbon by keys ----------------------------------------------------------------------

QList<QToolButton *> TfrmMenuUtama::RibbonButtons(int Page) const
{
    // An out-of-range Page makes widget() return nullptr, which gives an empty list.
    QList<QToolButton *> out;
    QWidget *page = pagerMenu->widget(Page);
    if (!page)
        return out;
    // Groups in layout order, buttons in toolbar order.
    auto *row = static_cast<QHBoxLayout *>(page->layout());
    // The row holds separators, group frames and the stretch. The stretch has no widget and a
    // separator has no QToolBar child, so only group frames yield buttons.
    for (int i = 0; i < row->count(); ++i) {
        QWidget *group = row->itemAt(i)->widget();
        auto *bar = group ? group->findChild<QToolBar *>() : nullptr;
        if (!bar)
            continue;
        // bar->actions() keeps the order the actions were added, and widgetForAction maps each
        // action to its button.
        for (QAction *a : bar->actions())
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                out << b;
    }
    return out;
}

// Index wraps modulo the button count, and the double modulo also handles negatives. For example,
// with n = 5 and Index = -1 the search starts at 4. The search always moves forward, so End with a
// disabled last button wraps to the first enabled one. If no button is enabled, the page tabs take
// the focus.
void TfrmMenuUtama::focusRibbonButton(int Index)
{
    const QList<QToolButton *> buttons = RibbonButtons(pagerMenu->currentIndex());
    if (buttons.isEmpty())
        return;
    // The nearest enabled button from Index on, going the way Index went.
    const int n = int(buttons.size());
    for (int step = 0; step < n; ++step) {
        QToolButton *b = buttons.at(((Index + step) % n + n) % n);
        if (b->isEnabled()) {
            b->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    pagerMenu->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

// Gives the keys back to the active child: first its form, then the control the form last had
// focused. With no child window, the MDI area itself takes the focus.
void TfrmMenuUtama::leaveRibbon()
{
    if (QMdiSubWindow *sub = mdiMain->activeSubWindow()) {
        sub->widget()->setFocus(Qt::OtherFocusReason);
        if (QWidget *w = sub->widget()->focusWidget())
            w->setFocus(Qt::OtherFocusReason);
    } else {
        mdiMain->setFocus(Qt::OtherFocusReason);
    }
}

// Called by the application-wide eventFilter for key presses and shortcuts of every object.
// Returning true consumes the event.
bool TfrmMenuUtama::ribbonKey(QObject *watched, QEvent *event)
{
    QTabBar *tabs = pagerMenu->tabBar();
    // A Shortcut event on the tab bar is its Alt+letter mnemonic. Returning false lets the tab bar
    // switch the page itself. The zero-delay timer runs focusRibbonButton only after the switch,
    // so currentIndex is already the new page.
    if (event->type() == QEvent::Shortcut && watched == tabs) {
        // Alt+letter: the tab bar opens the page; its first button takes the keys.
        QTimer::singleShot(0, this, [this] { focusRibbonButton(0); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier other than the keypad flag lets the event through, so Tab, Alt and Ctrl
    // combinations keep their usual meaning. Keypad arrows and keypad Enter are still handled.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (watched == tabs) {
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusRibbonButton(0);
            return true;
        case Qt::Key_Escape:
            leaveRibbon();
            return true;
        default:
            return false;
        }
    }
    auto *button = qobject_cast<QToolButton *>(watched);
    // Only buttons on the visible page are handled. Tool buttons in child windows or on other
    // pages fall through.
    if (!button || !pagerMenu->currentWidget() || !pagerMenu->currentWidget()->isAncestorOf(button))
        return false;
    const QList<QToolButton *> buttons = RibbonButtons(pagerMenu->currentIndex());
    // at is -1 for a page button that no action maps to. In that case step(1) starts from index 0.
    const int at = int(buttons.indexOf(button));
    const int n = int(buttons.size());
    // The next enabled button that way, round the page's end.
    const auto step = [&](int way) {
        for (int i = 1; i < n; ++i) {
            QToolButton *b = buttons.at(((at + way * i) % n + n) % n);
            if (b->isEnabled()) {
                b->setFocus(way > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    };
    switch (key->key()) {
    case Qt::Key_Right:
        step(1);
        return true;
    case Qt::Key_Left:
        step(-1);
        return true;
    case Qt::Key_Home:
        focusRibbonButton(0);
        return true;
    case Qt::Key_End:
        focusRibbonButton(n - 1);
        return true;
    case Qt::Key_Up:
        tabs->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed even on a disabled button, so the key does not reach anything else.
        if (button->isEnabled())
            button->click();
        return true;
    case Qt::Key_Escape:
        leaveRibbon();
        return true;
    default:
        return false;
    }
}
