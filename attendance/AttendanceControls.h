#pragma once

#include "DataRoutines.h"

#include <functional>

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
