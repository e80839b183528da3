#pragma once

#include "DataRoutines.h"
#include "KyTransaction.h"

#include <QComboBox>
#include <functional>
#include <memory>

class DataSet;
class DBComboBox;
class FieldLink;
class QLabel;
class QGridLayout;

/// The department pick (Cari: the search text) the shifts window chooses a
/// shift's department with. The departments' window unit lives in the master
/// library, which the program plugs in here at start-up; while none is
/// plugged in, the pick button picks nothing.
using TPilihDepartemenRoutine = std::function<TPilihan(const QString &Cari)>;
void SetPilihDepartemenRoutine(TPilihDepartemenRoutine Routine);
TPilihDepartemenRoutine PilihDepartemenRoutine();

/// A list of texts over an enum column whose values are stored in lower case
/// ("scan awal") and shown capitalised ("Scan Awal"): the item matching the
/// field without regard to case shows, and a picked item is written in lower
/// case.
void ShowStoredLowerCase(DBComboBox *Combo);

/// Lays the detail controls of a window out in rows: the caption on the left,
/// the control (and an optional extra, such as a pick button or a unit) on
/// the right. Controls stay children of Panel, so the detail form's
/// browse/edit switch reaches them.
class TFieldRows
{
public:
    explicit TFieldRows(QWidget *Panel);
    QLabel *Add(const QString &Name, const QString &Caption, QWidget *Control, QWidget *Extra = nullptr);
    /// What is left of the panel's height stays empty.
    void Finish();

private:
    QWidget *m_panel;
    QGridLayout *m_grid;
    int m_row = 0;
};

/// The department lookup of the attendance windows: its items are the rows
/// (iddepartemen, namadepartemen) of the window's department list, which is
/// read again from the server whenever the list drops down, so that a
/// department added while the window is open can be chosen. Refilling keeps
/// the chosen department and emits no change.
class TDepartemenCombo : public QComboBox
{
    Q_OBJECT
public:
    TDepartemenCombo(DataSet *List, QWidget *Parent);
    /// Fills the items from the list as it is (opened when closed).
    void Isi();
    /// Reads the list again from the server, then fills the items.
    void Muat();
    void showPopup() override;

private:
    DataSet *m_list;
};

/// A line written in two statements (the day's lines it replaces deleted,
/// then the line itself by the data set's post) runs in one transaction, so
/// that a refused post changes nothing: Mulai before the delete, Selesai once
/// the post has written the line, Batal when the post failed.
class TTransaksiBaris
{
public:
    void Mulai();
    void Selesai();
    void Batal();
    bool Aktif() const { return m_transaksi != nullptr; }

private:
    std::unique_ptr<TKyTransaction> m_transaksi;
};
