#pragma once

#include "BaseForm.h"

class DataSet;
class DataSetModel;
class QTableView;

/// Fills the work table strexptemp (a temporary table of the program's one
/// connection) with every employee, active or not, and the days until the
/// registration certificate expires (2000 for employees without a date), then
/// points Query at the rows due within 180 days, or already expired, and
/// refreshes it to its first row.
void CariSTRExp(DataSet *Query);

/// The reminder of registration certificates that expire within 180 days or
/// have expired: a read-only list, sorted by employee code, opened after a
/// login while such certificates exist. It is a plain top-level window,
/// centred on the desktop, under the employee menu's rights.
class TfrmSTRExp : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSTRExp(QWidget *parent = nullptr);

    QToolButton *btnCari = nullptr;
    DataSet *qryDaftar = nullptr;
    DataSetModel *mdlDaftar = nullptr;
    QTableView *dbg1 = nullptr;

    /// CariSTRExp on the window's query, with the grid's columns and order.
    void Cari();

protected:
    void FormCreate() override;
};

/// Opens (or reuses) the reminder window and fills it; a user without the
/// right to open the employee menu gets the refusal and nothing opens.
void TampilSTRExp();
