#pragma once

#include "BaseForm.h"

#include <QAction>
#include <QMetaMethod>
#include <QPointer>

#include <vector>

class DataField;
class DataSet;
class DataSetModel;
class EDatabaseError;
class GridFooter;
class ListGrid;
class TKyReport;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

/// The question before a row is deleted.
inline const QString MsgYakinHapus = QStringLiteral("Yakin ingin menghapus data?");
inline const QString MsgBatalkanPerubahan = QStringLiteral("Perubahan data belum disimpan. Batalkan perubahan?");

/// An action of a window's action list. Hook actions (_OnGetTotal, _OnDelete,
/// ...) have no handler of their own: a descendant connects one to triggered
/// (with GuardedConnect). Execute runs the handlers whatever the enabled state,
/// as window code does when it calls an action; shortcuts, buttons and menus go
/// through the enabled state as usual.
class TKyAction : public QAction
{
    Q_OBJECT
public:
    TKyAction(const QString &name, const QString &caption, QObject *parent);
    bool HasHandler() const { return isSignalConnected(QMetaMethod::fromSignal(&QAction::triggered)); }
    void Execute() { Q_EMIT triggered(isChecked()); }
};

/// A tool button that shows an action: its caption, glyph, enabled state and
/// also its visibility (which a plain default action does not carry over).
QToolButton *ActionToolButton(QWidget *Parent, const QString &Name, QAction *Action, Qt::ToolButtonStyle Style);

/// The ancestor of every list window: the list query qryDaftar shown in the
/// grid dbgDaftar with its footer, the incremental search box, the actions
/// refresh, add, edit, delete, print, report layout and pick, enabled by the
/// user's rights on the window's menu id (SetHakAkses), the list report shown
/// inside pnlData, and the lookup mode in which the window serves as a modal
/// picker (see DataRoutines.h for the show and pick routines).
///
/// A descendant sets its SQL on qryDaftar and calls SetHakAkses in its
/// FormCreate (after this one's), hides the fields it does not show, and puts
/// its own logic into the virtual handlers (calling these first where it
/// extends them) or into the hook actions. Its constructor takes
/// (QWidget *parent, QObject *owner), as CreateForm and the routines pass them.
class TfrmData : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmData(QWidget *parent = nullptr, QObject *owner = qApp);
    ~TfrmData() override;

    DataSet *qryDaftar = nullptr;     // parameter marker '~'
    DataSetModel *dsDaftar = nullptr; // what the grid shows of qryDaftar
    QWidget *pnlData = nullptr;
    QFrame *pnlBottom = nullptr;
    QFrame *pnlCari = nullptr;
    QLabel *lblKeyword = nullptr;
    QLineEdit *edtKeyword = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnPilih = nullptr;
    QFrame *pnlButton = nullptr;
    QToolButton *btnTambah = nullptr;
    QToolButton *btnUbah = nullptr;
    QToolButton *btnHapus = nullptr;
    QToolButton *btnCetak = nullptr;
    QWidget *pnlGrid = nullptr;
    ListGrid *dbgDaftar = nullptr;
    GridFooter *ftrDaftar = nullptr;
    QMenu *pmDaftar = nullptr;
    QObject *actDaftar = nullptr; // holds the actions below
    QTimer *tmrCari = nullptr;
    /// Reads the list again once a search has settled (the search itself
    /// filters the rows held).
    QTimer *tmrBacaUlang = nullptr;

    TKyAction *actRefresh = nullptr;         // "_Refresh"
    TKyAction *actInsert = nullptr;          // "_Insert"
    TKyAction *actEdit = nullptr;            // "_Edit"
    TKyAction *actDelete = nullptr;          // "_Delete"
    TKyAction *actCetak = nullptr;           // "_Cetak"
    TKyAction *actLayout = nullptr;          // "_Layout"
    TKyAction *actPilih = nullptr;           // "_Pilih"
    TKyAction *actOnGetTotal = nullptr;      // "_OnGetTotal"
    TKyAction *actOnDelete = nullptr;        // "_OnDelete" (hook)
    TKyAction *actOnPrepareReport = nullptr; // "_OnPrepareReport"

    // The list report (none until SetLaporan), the menu id and the user's rights on it.
    TKyReport *FLaporan = nullptr;
    int FIdMenu = 0;
    bool FTambah = false;
    bool FStatus = false;
    bool FUbah = false;
    bool FCetak = false;
    bool FHapus = false;
    QString FFilter;
    QString FSQLAwal;

    void SetHakAkses(int IdMenu);
    void SetModePilih(bool On);
    /// Sets up the list report the first time a file name is given; Data
    /// defaults to the list query.
    void SetLaporan(const QString &FileName, const QString &Alias, DataSet *Data = nullptr);
    /// The filter expression of the list query ("statusaktif = 'aktif'").
    void SetFilter(const QString &Filter);
    void SetFooter(const QStringList &FieldNames, const QStringList &Texts, const QList<Qt::Alignment> &Alignments,
                   bool Simple);
    void FreeLaporan();

    /// Opens the list (first row) and whatever else the window shows; the show
    /// and pick routines call it once the window is made.
    virtual void OpenData();
    /// Where the focus goes when a pick routine starts with a new row.
    virtual void FocusFirstEntry() {}
    /// Moves to the row of the filtered list that best matches the search
    /// text: a shown column equal to it (letter case aside), else one that
    /// starts with it, else the first row holding it anywhere.
    void GotoBestMatch();

    /// The enabling rules of the actions, run on every change of the list.
    virtual void UpdateActions();

    // Handlers of the actions; a descendant's override calls these first.
    virtual void actRefreshExecute();
    virtual void actInsertExecute();
    virtual void actEditExecute();
    virtual void actDeleteExecute();
    virtual void actCetakExecute();
    virtual void actLayoutExecute();
    virtual void actPilihExecute();
    virtual void actOnGetTotalExecute();
    /// The list report's preparation: the list variables and "Company".
    virtual void actOnPrepareReportExecute(TKyReport *Sender);
    virtual void tmrCariTimer();
    virtual void tmrBacaUlangTimer();

    void btnCloseClick() override;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;
    virtual void FormShow();
    virtual void FormMouseWheel(QWheelEvent *Event, bool &Handled);
    virtual void pnlDataResize();

    virtual void qryDaftarAfterOpen();
    virtual void qryDaftarAfterRefresh();
    virtual bool qryDaftarFilterRecord();
    virtual void qryDaftarAfterPost();
    virtual void qryDaftarAfterDelete();
    virtual void qryDaftarPostError(const EDatabaseError &E);
    virtual void dsDaftarStateChange();
    virtual void dsDaftarDataChange(DataField *Field);
    virtual void dbgDaftarTitleClick(int Column);
    virtual void dbgDaftarDblClick();
    virtual void dbgDaftarColumnMoved(int FromIndex, int ToIndex);
    virtual void edtKeywordChange();
    virtual void edtKeywordKeyUp();
    virtual void pmDaftarPopup(const QPoint &Pos);

    /// Whether the list query edits or inserts a row.
    bool Editing() const;
    /// The row layout under the title: descendants add side panels to it
    /// (index 0 is the left side).
    QHBoxLayout *BodyLayout() const { return m_body; }
    /// The layout inside pnlData: the grid, and panels beside it.
    QHBoxLayout *DataLayout() const { return m_dataRow; }
    /// The "Company" data set of the window's reports, opened at first use.
    DataSet *CompanyData();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TKyAction *MakeAction(const QString &name, const QString &caption, const QKeySequence &shortcut, int image);
    void ForgetSearchTexts();
    bool SearchTextsReady() const;
    /// Makes the search texts of the rows read up to upTo (taking those made
    /// on another thread, waiting for them when they are still on their way).
    void MakeSearchTexts(int upTo);

    QHBoxLayout *m_body = nullptr;
    QHBoxLayout *m_dataRow = nullptr;
    QString m_needle;   // the search text, upper-cased (a to z)
    QString m_rowMatchesOf;          // the search text m_rowMatches were found for
    std::vector<char> m_rowMatches;  // per row read: whether its text holds m_rowMatchesOf
    QString m_searched; // the search text as the last search ran
    /// The search texts of the rows read, upper-cased, one after another in
    /// the order of DataSet::FilterRow: made on another thread after each
    /// read (DataSet::MakeRowTextsAside) and taken while the window is idle
    /// (tmrTeksCari), or when a search needs them first; dropped whenever rows
    /// are read or written.
    QString m_rowTexts;
    std::vector<qsizetype> m_rowTextEnds; // where each row's text ends
    quint64 m_rowTextsOf = 0; // the read (DataSet::Generation) they belong to
    QTimer *tmrTeksCari = nullptr;
    bool m_modePilih = false;
    bool m_shown = false;
    DataSet *m_company = nullptr;
};
