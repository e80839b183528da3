#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

/// The national holidays: a date and its description. The table has no key:
/// a row is written back and deleted by all its column values, and the list
/// shows one row per date.
class TfrmLiburNasional : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmLiburNasional(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtTanggal = nullptr;
    DBEdit *edtKeterangan = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_liburnasional")};
};

/// The national holidays window under menu 22, one instance in the main window.
bool TampilLiburNasional();
