/*
 * Builds the shared base window: a dark title panel with a close button, a table of button images
 * made on first use, and keyboard handling that sees each key meant for the window before its
 * focused control does. TfrmBase installs itself as an application-wide event filter in its
 * constructor and removes it in runFormDestroy; in between, eventFilter passes key presses aimed
 * at the window or its controls to the virtual FormKeyPress. The hooks run in a fixed order:
 * FormCreate once through RunFormCreate (from CreateForm or the first showing), FirstShow on the
 * first showing, FormClose from closeEvent, and FormDestroy at most once, from an accepted close
 * or from the destructor. TOpeningAction and TFocusReturn are scoped guards that save state when
 * made and put it back when destroyed. Free helpers recognise push buttons, list grids and open
 * cell editors.
 */
#include "BaseForm.h"

#include "KyGuard.h"
#include "KyIcons.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The list is filled once, on the first call, by the initialiser of a function-local static. An
// image's index is its position in the order array, so reordering that array changes the meaning
// of every index passed to SetGlyph.
const TImageList &ilBtn()
{
    static const TImageList list = [] {
        TImageList l(QSize(16, 16));
        const QColor ink(45, 62, 80);
        const NIcon order[] = {NIcon::Close, NIcon::Add, NIcon::Edit, NIcon::Delete, NIcon::Refresh,
                               NIcon::Filter, NIcon::Print, NIcon::Save, NIcon::Ok, NIcon::Cancel,
                               NIcon::Export, NIcon::Search, NIcon::Layout, NIcon::First, NIcon::Prior,
                               NIcon::Next, NIcon::Last, NIcon::Calendar, NIcon::User, NIcon::Folder,
                               NIcon::Sheet, NIcon::Import, NIcon::Lock, NIcon::Info, NIcon::Key};
        for (NIcon icon : order) {
            QColor c = ink;
            // Close is drawn white, Add, Ok and Save green, Delete and Cancel red, and every other
            // icon in the ink colour.
            if (icon == NIcon::Close)
                c = Qt::white; // on the dark title panel
            else if (icon == NIcon::Add || icon == NIcon::Ok || icon == NIcon::Save)
                c = QColor(34, 128, 62);
            else if (icon == NIcon::Delete || icon == NIcon::Cancel)
                c = QColor(186, 45, 45);
            l.Add(DrawIcon(icon, l.Size(), c));
        }
        return l;
    }();
    return list;
}

// --- TTitlePanel ---------------------------------------------------------------------

TTitlePanel::TTitlePanel(QWidget *parent) : QWidget(parent), m_color(palette().color(QPalette::Window))
{
    // paintEvent fills the whole rectangle itself, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTitlePanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

// Follows the mnemonic rule that paintEvent draws with: "&&" gives one ampersand and a single "&"
// is dropped; for example "A&&B&C" comes out as "A&BC".
QString TTitlePanel::ShownText() const
{
    QString out;
    for (qsizetype i = 0; i < m_caption.size(); ++i) {
        if (m_caption.at(i) == QLatin1Char('&')) {
            // The comma expression appends one ampersand and skips the second character of the
            // pair.
            if (i + 1 < m_caption.size() && m_caption.at(i + 1) == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += m_caption.at(i);
    }
    return out;
}

void TTitlePanel::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TTitlePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // TextShowMnemonic makes the painter apply the same ampersand rule as ShownText; the text is
    // inset by 2 pixels on each side.
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, m_caption);
}

// --- TOpeningAction ---------------------------------------------------------------------

namespace {
// One slot shared by the whole process, holding the action whose routine is making windows now;
// the QPointer turns null if that action is deleted.
QPointer<QAction> &openingAction()
{
    static QPointer<QAction> action;
    return action;
}

// The editable multi-line text control a key goes to, or null.
QWidget *EditableMemo(QWidget *Widget)
{
    // A read-only memo counts as no memo, so its keys get the ordinary window handling.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(Widget))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto *rich = qobject_cast<QTextEdit *>(Widget))
        return rich->isReadOnly() ? nullptr : rich;
    return nullptr;
}

bool IsEnterKey(const QKeyEvent *Key)
{
    return Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
}

// Ctrl+Tab without Alt or Shift.
bool IsCtrlTab(const QKeyEvent *Key)
{
    // The keypad modifier is masked off so that only Control may be held; Alt or Shift alongside
    // it fail the test.
    return Key->key() == Qt::Key_Tab && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Ctrl+Enter without Alt or Shift.
bool IsCtrlEnter(const QKeyEvent *Key)
{
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    return IsEnterKey(Key) && mods == Qt::ControlModifier;
}
} // namespace

// The old value is saved before it is overwritten, so nested guards restore in reverse order: with
// outer A and inner B, the slot is back at A once B's guard ends.
TOpeningAction::TOpeningAction(QAction *Action) : m_previous(openingAction())
{
    openingAction() = Action;
}

TOpeningAction::~TOpeningAction()
{
    openingAction() = m_previous;
}

QAction *TfrmBase::OpeningAction()
{
    return openingAction();
}

// The active window and focused widget are captured when the guard is made; the QPointers turn
// null if either is deleted before the guard ends.
TFocusReturn::TFocusReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget())
{
}

TFocusReturn::~TFocusReturn()
{
    // Nothing is restored when the window is gone or hidden.
    if (!m_window || !m_window->isVisible())
        return;
    m_window->activateWindow();
    // The control gets the focus back only if it can still take it: visible and enabled.
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

bool IsPressButton(const QWidget *Widget)
{
    return qobject_cast<const QPushButton *>(Widget) || qobject_cast<const QToolButton *>(Widget);
}

// --- TfrmBase ---------------------------------------------------------------------------

TfrmBase::TfrmBase(QWidget *parent, QObject *owner) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBase"));
    // With this attribute Qt deletes the window after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(700, 503);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    pnlTitle = new TTitlePanel(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(30);
    QFont tf(QStringLiteral("Tahoma"));
    tf.setPointSize(10);
    tf.setBold(true);
    pnlTitle->setFont(tf);
    m_layout->addWidget(pnlTitle);

    auto *titleRow = new QHBoxLayout(pnlTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addStretch();
    pnlClose = new QWidget(pnlTitle);
    pnlClose->setObjectName(QStringLiteral("pnlClose"));
    pnlClose->setFixedWidth(22);
    titleRow->addWidget(pnlClose);
    auto *closeRow = new QVBoxLayout(pnlClose);
    closeRow->setContentsMargins(0, 0, 0, 0);
    btnClose = new QToolButton(pnlClose);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoRaise(true);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setToolTip(QStringLiteral("Tutup"));
    closeRow->addWidget(btnClose, 0, Qt::AlignCenter);
    // btnCloseClick is virtual, so a descendant's override decides what the close button does.
    GuardedConnect(btnClose, &QToolButton::clicked, this, [this](bool) { btnCloseClick(); });

    TWindowRegistry::Register(this, owner);
    // An application-wide filter sees key events before the focused control, which is what lets
    // FormKeyPress take Enter and Esc first.
    qApp->installEventFilter(this);
    // Read in the constructor because the TOpeningAction guard may have ended by the time the
    // window shows.
    m_openedFrom = OpeningAction();
}

TfrmBase::~TfrmBase()
{
    // In a destructor the virtual FormDestroy resolves to TfrmBase's own version; closeEvent
    // therefore runs it earlier, while descendants' overrides can still run, and m_destroyed makes
    // this call a no-op.
    runFormDestroy();
}

void TfrmBase::RunFormCreate()
{
    // Both CreateForm and showEvent call this, so the flag keeps FormCreate to a single run.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TfrmBase::FormCreate()
{
    // Index 0 of ilBtn is the close image.
    SetGlyph(btnClose, 0);
    pnlTitle->SetColor(KyTitleColor);
    // White caption text on the dark title colour.
    QPalette pal = pnlTitle->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pnlTitle->setPalette(pal);
}

void TfrmBase::FormClose(QCloseEvent *)
{
    // The window frees itself once closed (WA_DeleteOnClose).
}

void TfrmBase::FormDestroy()
{
    // A window closed while an hourglass showed must not leave it behind.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TfrmBase::runFormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The filter goes before FormDestroy so that no key reaches a window that is being torn down.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TfrmBase::closeEvent(QCloseEvent *event)
{
    // FormClose may ignore the event to keep the window open; nothing further happens then.
    Guarded(this, [&] { FormClose(event); });
    if (!event->isAccepted())
        return;
    // The base class can still refuse the close, so acceptance is checked again after it.
    QDialog::closeEvent(event);
    // Destroy runs here, while the object is still whole, for windows that Qt will delete after
    // this close.
    if (event->isAccepted() && testAttribute(Qt::WA_DeleteOnClose))
        runFormDestroy();
}

void TfrmBase::showEvent(QShowEvent *event)
{
    // Covers windows not made through CreateForm; for the others the m_created flag makes it a
    // no-op.
    RunFormCreate();
    if (!m_firstShown) {
        m_firstShown = true;
        Guarded(this, [this] { FirstShow(); });
    }
    QDialog::showEvent(event);
}

void TfrmBase::FirstShow()
{
    // Only a visible title panel whose caption is blank is titled here.
    if (!pnlTitle->isHidden() && pnlTitle->Caption().trimmed().isEmpty()) {
        // The action's caption and image are used only when no menu action was set and the window
        // was opened from one; otherwise the window title goes in without an image.
        if (!FMenuAction && m_openedFrom)
            SetJudulAction(m_openedFrom);
        else
            SetJudul(pnlTitle, windowTitle(), nullptr, 0);
    }

    const QList<QWidget *> trailing = TrailingButtons();
    if (!trailing.isEmpty()) {
        // A widget counts as trailing when it is one of the buttons or lies inside one.
        auto inTrailing = [&](QWidget *w) {
            for (QWidget *b : trailing)
                if (b == w || b->isAncestorOf(w))
                    return true;
            return false;
        };
        QWidget *last = nullptr;
        // Walks the whole focus chain and keeps the last tab-focusable control of this window
        // outside the trailing buttons. For example, with OK and Cancel made before fields E1 and
        // E2, the chain OK, Cancel, E1, E2 gives last = E2 and then the order E2, OK, Cancel.
        for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && isAncestorOf(w) && !inTrailing(w))
                last = w;
        for (QWidget *b : trailing) {
            if (last)
                setTabOrder(last, b);
            last = b;
        }
    }

    // A window that focused a field itself keeps it; the focus moves only from nothing, from the
    // window itself or from a button.
    QWidget *focused = focusWidget();
    if (!focused || focused == this || IsPressButton(focused))
        if (QWidget *first = FirstField())
            first->setFocus(Qt::TabFocusReason);
}

QWidget *TfrmBase::FirstField() const
{
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !isAncestorOf(w) || IsPressButton(w))
            continue;
        // isVisibleTo checks visibility relative to the window, so this works before the window is
        // on screen.
        if (w->isVisibleTo(this))
            return w;
    }
    return nullptr;
}

void TfrmBase::btnCloseClick()
{
    CloseForm();
}

void TfrmBase::CloseForm()
{
    // An MDI child closes its frame so the sub-window goes away together with the form.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

bool TfrmBase::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing a shortcut; that press then reaches FormKeyPress below.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        // Ctrl+Enter in a memo makes a line break and Ctrl+Tab a tab: no
        // shortcut of the window (the pick action's, the MDI area's window
        // switch) takes them away from the memo.
        auto *target = static_cast<QWidget *>(watched);
        if ((target == this || isAncestorOf(target)) && EditableMemo(target)
            && (IsCtrlEnter(static_cast<QKeyEvent *>(event)) || IsCtrlTab(static_cast<QKeyEvent *>(event)))) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    // Only keys meant for this window: the window itself or a control in it.
    if (target != this && !isAncestorOf(target))
        return QDialog::eventFilter(watched, event);
    bool taken = false;
    // Guarded runs the handler through a wrapper bound to this window.
    Guarded(this, [&] { taken = FormKeyPress(target, static_cast<QKeyEvent *>(event)); });
    // Returning true stops the key there, so the focused control never sees it.
    return taken || QDialog::eventFilter(watched, event);
}

bool TfrmBase::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    const int key = Key->key();
    // Masking the keypad modifier makes numpad Enter behave the same as Return.
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    if (IsCtrlEnter(Key) || IsCtrlTab(Key)) {
        if (QWidget *memo = EditableMemo(Target)) {
            const QString text = IsCtrlTab(Key) ? QStringLiteral("\t") : QStringLiteral("\n");
            if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
                plain->insertPlainText(text);
            else
                static_cast<QTextEdit *>(memo)->insertPlainText(text);
            return true;
        }
        // Outside a memo these keys are not taken, so window shortcuts can still use them.
        return false;
    }
    // Tab and Shift+Tab leave a memo as they leave any other field; no tab
    // character goes into the data.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier))
        && EditableMemo(Target)) {
        // Shift+Tab usually arrives as Key_Backtab; both it and Shift+Tab move backwards.
        focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // Only a plain Enter presses a button; Shift+Enter on a button moves back instead.
        if (mods == Qt::NoModifier && IsPressButton(Target)) {
            // A focused button takes Enter itself: it is pressed.
            if (Target->isEnabled())
                static_cast<QAbstractButton *>(Target)->click();
            // The key is taken even when the button is disabled, so Enter on it never moves the
            // focus on.
            return true;
        }
        if (QWidget *grid = ListGridOf(Target)) {
            // A synthetic plain Tab lets the grid's own key handling move to its next cell.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &tab);
        } else {
            focusNextPrevChild(!(mods & Qt::ShiftModifier));
        }
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Clicking the button runs whatever btnCloseClick a descendant defines.
        btnClose->click();
        return true;
    }
    return false;
}

void TfrmBase::SetJudul(TTitlePanel *Panel, const QString &Caption, const TImageList *ImageList, int ImageIndex)
{
    if (!Panel)
        return;
    // Doubling keeps ampersands literal under the panel's mnemonic drawing; for example "A&B"
    // becomes "A&&B".
    const QString text = DoubleAmpersand(Caption);
    if (ImageList) {
        // Nine blanks leave room at the left for the 32-pixel picture placed at x = 2.
        Panel->SetCaption(QString(9, QLatin1Char(' ')) + text);
        Panel->setFixedHeight(36);
        // An existing label is reused, so repeated calls never stack several pictures.
        auto *picture = Panel->findChild<QLabel *>(QStringLiteral("imgJudul"), Qt::FindDirectChildrenOnly);
        if (!picture) {
            picture = new QLabel(Panel);
            picture->setObjectName(QStringLiteral("imgJudul"));
        }
        picture->setGeometry(2, 2, 32, 32);
        QImage canvas(32, 32, QImage::Format_RGB32);
        // The canvas starts in the title colour so transparent parts of the image blend with the
        // panel; a null image leaves a plain square.
        canvas.fill(KyTitleColor);
        QPainter p(&canvas);
        const QImage image = ImageList->Image(ImageIndex);
        if (!image.isNull())
            p.drawImage(QRect(0, 0, 32, 32), image);
        p.end();
        picture->setPixmap(QPixmap::fromImage(canvas));
        picture->show();
    } else {
        Panel->SetCaption(QString(3, QLatin1Char(' ')) + text);
        Panel->setFixedHeight(30);
    }
}

void TfrmBase::SetJudulAction(QAction *Action)
{
    if (!Action)
        return;
    FMenuAction = Action;
    SetJudul(pnlTitle, windowTitle(), ActionImageList(Action), ActionImageIndex(Action));
}

void TfrmBase::SetGlyph(QAbstractButton *Button, int Index)
{
    // A null button is ignored.
    if (Button)
        LoadGlyph(Button, &ilBtn(), Index);
}

void TfrmBase::SetWindowState(Qt::WindowStates State)
{
    if (windowState() == State)
        return;
    // A maximised MDI child blocks the change; only the first MDI area found under the main window
    // is checked.
    if (QWidget *main = TWindowRegistry::MainForm()) {
        if (auto *area = main->findChild<QMdiArea *>()) {
            for (QMdiSubWindow *sub : area->subWindowList())
                if (sub->isMaximized())
                    return;
        }
    }
    setWindowState(State);
}

QString TfrmBase::DoubleAmpersand(const QString &Text)
{
    QString out = Text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool IsListGrid(const QWidget *Widget)
{
    // qobject_cast returns null for a null widget, so null is simply not a grid; ListGridOf relies
    // on this for a parentless widget.
    return qobject_cast<const QTableView *>(Widget) && !Widget->property("KeepWheel").toBool();
}

QWidget *ListGridOf(QWidget *Widget)
{
    if (IsListGrid(Widget))
        return Widget;
    if (Widget && IsListGrid(Widget->parentWidget())) {
        auto *view = static_cast<QTableView *>(Widget->parentWidget());
        // Only the viewport stands for its view; headers and other children of the view do not.
        if (view->viewport() == Widget)
            return view;
    }
    return nullptr;
}

bool CommitCellEditor(QAbstractItemView *View)
{
    if (!View)
        return false;
    const QModelIndex cell = View->currentIndex();
    QWidget *editor = cell.isValid() ? View->indexWidget(cell) : nullptr;
    QAbstractItemDelegate *delegate = cell.isValid() ? View->itemDelegateForIndex(cell) : nullptr;
    // False when the view has no current cell or no editor open on it.
    if (!editor || !delegate)
        return false;
    // The delegate's signals are the ones the view listens to: commitData writes the editor's
    // value to the model, and closeEditor with NoHint closes it without moving to another cell.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QAbstractItemView *CellEditorView(QWidget *Widget)
{
    // A cell editor is a child of the viewport, which is a child of the view, so the walk looks
    // two levels up from each ancestor.
    for (QWidget *w = Widget; w; w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        auto *view = parent ? qobject_cast<QAbstractItemView *>(parent->parentWidget()) : nullptr;
        if (view && view->viewport() == parent && w != view->viewport())
            return view->indexWidget(view->currentIndex()) == w ? view : nullptr;
    }
    return nullptr;
}
