#pragma once

#include "BaseForm.h"

class DataSet;
class DBComboBox;
class DBEdit;
class QGroupBox;
class QPushButton;

/// The attendance rules (the row of att_rules with the highest id): the scan
/// windows around the scheduled start and end, the lateness tolerance, which
/// scan of a window counts, and how work on a day off counts. The row is in
/// edit from the start (a new one when the table is empty); "Simpan" saves it
/// and the dialog stays open. A tolerance above the arrival window's end is
/// cut to that end when saved.
class TfrmPengaturanPresensi : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmPengaturanPresensi(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 8;

    DataSet *qryRules = nullptr;
    QGroupBox *grpRules = nullptr;
    DBEdit *edtScanMasukAwal = nullptr;
    DBEdit *edtScanMasukAkhir = nullptr;
    DBEdit *edtScanPulangAwal = nullptr;
    DBEdit *edtScanPulangAkhir = nullptr;
    DBEdit *edtToleransiTerlambat = nullptr;
    DBComboBox *cbxScanMasukDianggap = nullptr;
    DBComboBox *cbxScanPulangDianggap = nullptr;
    DBComboBox *cbxMasukLibur = nullptr;
    QPushButton *btnSimpan = nullptr;

    void btnSimpanClick();

protected:
    void FormCreate() override;
    void qryRulesBeforePost();
};

/// Opens the rules dialog modally (menu id 8); false when the user may not.
bool TampilPengaturanPresensi();
