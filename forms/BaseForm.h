#pragma once

class QAbstractItemView;

#include "KyComponents.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QAction;
class QCloseEvent;
class QKeyEvent;
class QToolButton;
class QVBoxLayout;

/// The dark colour of the title panels and button bars (red 47, green 48, blue 48).
inline const QColor KyTitleColor(47, 48, 48);

/// The button images every window shares, by index: 0 close, 1 add, 2 edit,
/// 3 delete, 4 refresh, 5 filter, 6 print, 7 save, 8 OK, 9 cancel, 10 export,
/// 11 search, 12 layout, 13-16 first/prior/next/last, 17 calendar, 18 user,
/// 19 folder, 20 sheet, 21 import, 22 lock, 23 info, 24 rights (key).
const TImageList &ilBtn();

/// A panel that shows one line of caption, drawn as the window titles are: an
/// ampersand written "&&" shows as one ampersand, a single "&" marks nothing.
class TTitlePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTitlePanel(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    /// The caption as it shows on screen.
    QString ShownText() const;
    void SetColor(const QColor &color);
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    QColor m_color;
};

/// The ancestor of every window but the main one: a dark title panel with the
/// window's caption and a close button, the shared keyboard behaviour (Enter
/// moves to the next control, Shift+Enter back, Enter in a list grid acts as
/// Tab for the grid, Tab and Shift+Tab leave a memo too while Ctrl+Enter and
/// Ctrl+Tab put a line break or a tab into it, Esc clicks the close button,
/// all seen before the focused control gets the key), and a window that frees
/// itself once closed.
///
/// Windows are made with CreateForm<T>(...), which runs the virtual FormCreate
/// once the object is complete (a descendant's FormCreate calls its ancestor's
/// first). Each window is listed in TWindowRegistry with its owner: the
/// application object for windows of show routines, nullptr for pick windows.
/// It shows as an MDI child (see TfrmMenuUtama::AddMdiChild) or as a modal
/// dialog through exec().
class TfrmBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBase(QWidget *parent = nullptr, QObject *owner = qApp);
    ~TfrmBase() override;

    TTitlePanel *pnlTitle = nullptr;
    QWidget *pnlClose = nullptr;
    QToolButton *btnClose = nullptr;
    /// The ribbon action the window was opened from (SetJudulAction).
    QPointer<QAction> FMenuAction;

    /// Runs FormCreate once; CreateForm and the first showing call it.
    void RunFormCreate();

    /// Writes a window title into a panel: the caption with its ampersands
    /// doubled; with an image list nine blanks before it, height 36 and the
    /// image ImageIndex in a 32 x 32 picture at (2, 2); without one, three blanks
    /// and height 30.
    void SetJudul(TTitlePanel *Panel, const QString &Caption, const TImageList *ImageList, int ImageIndex);
    /// Remembers the action and titles the window with its caption and image.
    void SetJudulAction(QAction *Action);
    /// Gives a button image Index of ilBtn, with its grey disabled half.
    void SetGlyph(QAbstractButton *Button, int Index);
    /// Sets the window state, unless the window has it already or some MDI child
    /// of the main window is maximised.
    void SetWindowState(Qt::WindowStates State);
    static QString DoubleAmpersand(const QString &Text);

    /// The vertical layout under the title panel; descendants add their panels.
    QVBoxLayout *FormLayout() const { return m_layout; }

    /// Closes the window, through its MDI frame when it is an MDI child.
    void CloseForm();

    /// The ribbon action whose routine runs now (see TOpeningAction), or null.
    static QAction *OpeningAction();
    /// The action that was running when this window was made, or null.
    QAction *OpenedFrom() const { return m_openedFrom; }

    /// The first control, in tab order, that takes typed input: the first
    /// focusable one that is not a push or tool button.
    QWidget *FirstField() const;

public Q_SLOTS:
    virtual void btnCloseClick();

protected:
    // Handlers a descendant redefines (calling the ancestor's where it extends it).
    virtual void FormCreate();
    virtual void FormClose(QCloseEvent *Event);
    virtual void FormDestroy();
    /// Sees every key pressed in the window before the focused control; returns
    /// true when it took the key.
    virtual bool FormKeyPress(QWidget *Target, QKeyEvent *Key);

    /// Buttons that close the tab order whatever the order they were made in
    /// (the OK and Cancel of a dialog, made before the dialog's own fields).
    virtual QList<QWidget *> TrailingButtons() const { return {}; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void runFormDestroy();
    /// The first showing: a window without a title of its own takes the one of
    /// the action it was opened from, the trailing buttons go to the end of the
    /// tab order and, unless the window chose a field itself, the focus goes to
    /// the first field instead of a button.
    void FirstShow();

    QVBoxLayout *m_layout = nullptr;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_firstShown = false;
    QPointer<QAction> m_openedFrom;
};

/// While it lives, the windows made are told that they are opened from Action
/// (the main window wraps the routine of a ribbon action in one); a window
/// without a menu id or title of its own takes the action's.
class TOpeningAction
{
public:
    explicit TOpeningAction(QAction *Action);
    ~TOpeningAction();
    TOpeningAction(const TOpeningAction &) = delete;
    TOpeningAction &operator=(const TOpeningAction &) = delete;

private:
    QPointer<QAction> m_previous;
};

/// Gives the focus back, when it ends, to the window and control that had it
/// when it began: a modal dialog made without a parent leaves no window
/// active once it closes, and the keyboard would reach nothing until a click.
class TFocusReturn
{
public:
    TFocusReturn();
    ~TFocusReturn();
    TFocusReturn(const TFocusReturn &) = delete;
    TFocusReturn &operator=(const TFocusReturn &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

/// A push or tool button: Enter presses it instead of moving on.
bool IsPressButton(const QWidget *Widget);

/// Makes a window and runs its FormCreate.
template<typename T, typename... Args>
T *CreateForm(Args &&...args)
{
    auto *form = new T(std::forward<Args>(args)...);
    form->RunFormCreate();
    return form;
}

/// True for a grid whose Enter and mouse wheel the program turns into keys: a
/// table view, unless it carries the property "KeepWheel" (grids that keep
/// their own scrolling).
bool IsListGrid(const QWidget *Widget);
/// The list grid a widget belongs to (itself or the view of its viewport).
QWidget *ListGridOf(QWidget *Widget);
/// Writes the cell being typed into (the open editor of the view's current
/// cell) to the model and closes the editor; false when none was open.
bool CommitCellEditor(QAbstractItemView *View);
/// The view whose cell editor a widget is (or lies in), or none.
QAbstractItemView *CellEditorView(QWidget *Widget);
