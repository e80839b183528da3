#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "PilihKaryawan.h"
#include "dataset.h"

#include <functional>

class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;


/// The program's users (table `user`): login name, display name, user level,
/// an optional employee, the active flag and the password, stored as the MD5
/// digest of the typed text. The password field shows only while a row is
/// edited and never shows a stored value: a new user always gets the typed
/// password, an existing one only when "Ganti Password" is ticked. The user
/// who is logged in and the built-in user 1 can be neither edited nor deleted
/// here.
class TfrmDataUser : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmDataUser(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 1;

    DataSet *qryUserLevel = nullptr;
    QLabel *lblUsername = nullptr;
    DBEdit *edtUsername = nullptr;
    DBCheckBox *chkAktif = nullptr;
    QLabel *lblNama = nullptr;
    DBEdit *edtNama = nullptr;
    QLabel *lblKaryawan = nullptr;
    QToolButton *btnCariKaryawan = nullptr;
    DBEdit *edtKaryawan = nullptr;
    QLabel *lblLevelAkses = nullptr;
    QToolButton *btnCariUserLevel = nullptr;
    DBLookupComboBox *cbxLevelAkses = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QCheckBox *chkGantiPassword = nullptr;

    void chkGantiPasswordClick();
    void btnCariKaryawanClick();
    void btnCariUserLevelClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;
    void qryDaftarBeforePost() override;
    void qryDaftarBeforeEdit();
    void qryDaftarBeforeDelete();
    void qryDaftarNewRecord();

private:
    bool OwnRow() const;
    DataSetState m_lastState = DataSetState::Inactive;
};

bool TampilDataUser();
