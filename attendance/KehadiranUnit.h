#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "dataset.h"

class DBCheckBox;
class DBEdit;

/// The attendance codes (table att_kehadiran): a name and three flags (paid,
/// belongs to scheduled lines, offered by the schedule editor). Codes 1 to 6
/// are built in: code 1 ("Masuk") cannot be changed at all, codes 2 to 6 keep
/// their names but their flags may change, and none of them can be deleted.
class TfrmKehadiran : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmKehadiran(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 6;

    DBEdit *edtKehadiran = nullptr;
    DBCheckBox *chkDigaji = nullptr;
    DBCheckBox *chkAdaJadwal = nullptr;
    DBCheckBox *chkDijadwalkan = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarAfterPost() override;
    void dsDaftarStateChange() override;
    void qryDaftarBeforePost() override;
    void qryDaftarBeforeEdit();
    void qryDaftarBeforeDelete();

private:
    int IdKehadiran() const;
    DataSetState m_lastState = DataSetState::Inactive;
};

bool TampilKehadiran();
/// The code pick: idKehadiran, kehadiran and digaji, all as texts.
TPilihan PilihKehadiran(const QString &Cari);
