#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

#include <QHash>
#include <QList>

/// What tells one small code list from another: its table, the statements
/// that read and write it, its columns and captions, the field that must be
/// filled and the menu whose rights it follows.
struct TDaftarKecil
{
    /// A column of the list; Edit names its edit box in the detail panel
    /// (none: shown in the list only). The detail row has the column's caption.
    struct Kolom
    {
        QString Field;
        QString Label;
        QString Edit;
    };

    QString ObjectName;
    QString Title;
    QString Table;
    QString Select;
    QString Insert;
    QString Modify;
    QString Delete;
    /// Empty for a table without a key (rows written back by all their values).
    QString Key;
    QList<Kolom> Columns;
    /// Fields read but not shown in the list.
    QStringList Hidden;
    /// The field that must not be empty and its name in the warning.
    QString Required;
    QString RequiredLabel;
    int IdMenu = 0;
    /// The cursor goes to the first edit box when an edit or insert starts.
    bool FocusOnEdit = true;
};

/// A small code list with a detail panel: everything comes from its
/// TDaftarKecil. The windows below are such lists under their own names.
class TfrmDaftarKecil : public TfrmDataDtl
{
    Q_OBJECT
public:
    TfrmDaftarKecil(const TDaftarKecil &Daftar, QWidget *parent, QObject *owner);

    /// The edit box of a field, null when it has none.
    DBEdit *EditOf(const QString &Field) const { return FEdits.value(Field); }

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;

private:
    const TDaftarKecil FDaftar;
    TColumnDefaults FDefaults;
    QHash<QString, DBEdit *> FEdits;
    DBEdit *FFirstEdit = nullptr;
    bool FWasEditing = false;
};

/// The employee grades ("I A" to "II C" at the start). Opened only as a pick
/// list, under the employees' menu id; a grade that employees hold is kept by
/// the server's foreign key.
class TfrmGolongan : public TfrmDaftarKecil
{
    Q_OBJECT
public:
    explicit TfrmGolongan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *const edtNama;
};

/// The employee statuses ("Tetap", "Kontrak", ...). Opened only as a pick
/// list, under the employees' menu id. Deleting a status deletes its leave
/// types with it (the server's cascade); one that employees hold is kept.
class TfrmStatusKaryawan : public TfrmDaftarKecil
{
    Q_OBJECT
public:
    explicit TfrmStatusKaryawan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *const edtNama;
};

/// The education levels: a short name ("S1") and its description
/// ("Sarjana"), which the table requires. Opened only as a pick list, under
/// the employees' menu id; a level that employees hold is kept by the server's
/// foreign key.
class TfrmPendidikan : public TfrmDaftarKecil
{
    Q_OBJECT
public:
    explicit TfrmPendidikan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *const edtNama;
    DBEdit *const edtKeterangan;
};

/// The national holidays: a date and its description. The table has no key:
/// a row is written back and deleted by all its column values, and the list
/// shows one row per date.
class TfrmLiburNasional : public TfrmDaftarKecil
{
    Q_OBJECT
public:
    explicit TfrmLiburNasional(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *const edtTanggal;
    DBEdit *const edtKeterangan;

protected:
    void FormCreate() override;
};

/// Picks a grade; the result holds `idgolongan` and `nama`.
TPilihan PilihGolongan(const QString &Cari);
/// Picks a status; the result holds `idstatuskaryawan` and `nama`.
TPilihan PilihStatusKaryawan(const QString &Cari);
/// Picks an education level; the result holds `idpddkn`, `nama` and `keterangan`.
TPilihan PilihPendidikan(const QString &Cari);
/// The national holidays window under menu 22, one instance in the main window.
bool TampilLiburNasional();
