#pragma once

#include "BaseForm.h"

#include <QString>

class DataSet;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TKyReport;
class TKyStoredProc;

/// The ancestor of report windows. The user picks a report from the menu of
/// "Pilih Laporan", sets a date range on the roll-out option panel at the left
/// and previews the report embedded in the window ("Pratinjau", Ctrl+P) or
/// opens the designer on its template ("Layout", Ctrl+Shift+F12).
///
/// A descendant adds one item per report to pmLaporan (each calls
/// SetNamaLaporan and remembers its choice) and redefines
/// actPrepareDatasetExecute: it calls this one first (report variables and the
/// "Company" data set), then SetSQLLaporan, SetFileLaporan and SetAliasLaporan
/// for the chosen report. Database errors of that preparation reach the
/// program's error handler; the actions and the cursor are restored in every
/// case.
///
/// The designer writes the shared template file, so Layout is refused to a
/// user without the print right of the window's menu id (IdMenu).
class TfrmLap : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmLap(QWidget *parent = nullptr, QObject *owner = qApp);
    ~TfrmLap() override;

    QFrame *pnlData = nullptr;
    QWidget *pnlOption = nullptr;
    QToolButton *btnPilihan = nullptr;
    QWidget *pnlOptTanggal = nullptr;
    QLabel *lblDari = nullptr;
    QDateEdit *dtp1 = nullptr;
    QLabel *lblSampai = nullptr;
    QDateEdit *dtp2 = nullptr;
    QToolButton *btnPrevMonth = nullptr;
    QToolButton *btnThisMonth = nullptr;
    QToolButton *btnNextMonth = nullptr;
    QToolButton *btnPrevDay = nullptr;
    QToolButton *btnToday = nullptr;
    QToolButton *btnNextDay = nullptr;
    QWidget *pnlOptButton = nullptr;
    QToolButton *btnOptCetak = nullptr;
    QToolButton *btnOptLayout = nullptr;
    QMenu *pmLaporan = nullptr;

    // The actions (objectNames "_Cetak", "_Layout", "_PrepareDataset", "_ThisMonth", ...).
    QAction *actCetak = nullptr;
    QAction *actLayout = nullptr;
    QAction *actPrepareDataset = nullptr;
    QAction *actThisMonth = nullptr;
    QAction *actPrevMonth = nullptr;
    QAction *actNextMonth = nullptr;
    QAction *actToday = nullptr;
    QAction *actPrevDay = nullptr;
    QAction *actNextDay = nullptr;

    /// Closes the report query, gives it the statement, opens it and makes it
    /// the report's master data set.
    void SetSQLLaporan(const QString &SQL);
    /// Remembers the chosen report and shows "<name without hot-key
    /// ampersands> :: <window title>" in the title panel.
    void SetNamaLaporan(const QString &Nama);
    void SetAliasLaporan(const QString &Alias);
    void SetFileLaporan(const QString &FileName);

    QString NamaLaporan() const { return FNamaLaporan; }
    TKyReport *Laporan() const { return FLaporan; }
    /// The menu id whose print right the designer needs: FIdMenu when a
    /// descendant set it, else that of the ribbon action the window was
    /// titled with or opened from.
    int IdMenu() const;

public Q_SLOTS:
    /// Closes an open embedded preview or designer; only otherwise the window.
    void btnCloseClick() override;

protected:
    void FormCreate() override;
    /// Remembers the title panel's text as the window's title.
    virtual void FormShow();
    void FormDestroy() override;
    virtual void pnlDataResize();
    virtual void btnPilihanClick();
    /// "Pratinjau": prepares the chosen report and previews it in pnlData;
    /// "Data tidak ditemukan" when it has no rows.
    virtual void actCetakExecute();
    /// "Layout": prepares the chosen report and opens the designer on its template.
    virtual void actLayoutExecute();
    /// The report variables and the "Company" data set of the report forms.
    virtual void actPrepareDatasetExecute();
    /// The six date actions, told apart by Sender; they only move the range.
    virtual void actThisMonthExecute(QAction *Sender);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int FIdMenu = 0;
    TKyReport *FLaporan = nullptr;
    DataSet *qryLaporan = nullptr;
    /// For descendants whose reports come from stored procedures.
    TKyStoredProc *spLaporan = nullptr;
    QString FNamaLaporan;
    QString FJudul;
    DataSet *qryCompany = nullptr;

private:
    void BuildOptionPanel();
    QAction *MakeAction(const char *name, const QString &caption, const QString &hint, int image);
    /// Runs a report action with the hourglass and the action disabled, both
    /// restored also when it fails.
    template<typename F>
    void RunGuarded(QAction *Action, F &&Body);
    void PrepareMaster();
    void FreeLaporan();

    bool m_shown = false;
};
