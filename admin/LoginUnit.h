#pragma once

#include "DialogUnit.h"
#include "TypeUnit.h"

#include <QSqlRecord>

class DataSet;
class QLineEdit;
class QSqlQuery;

/// The rights of a level as the login reads them from its rows (the server's
/// order): each row adds the rights whose column holds 1 to its menu id; a row
/// with a menu id above the last menu stops the reading, one without a menu id
/// (a level without rights) or below 1 adds nothing.
class TLoginRights
{
public:
    TLoginRights() { ClearHakAkses(m_hak); }
    /// Adds one row; false once the reading has stopped.
    bool AddRow(const QSqlRecord &Row);
    const THakAkses &Hak() const { return m_hak; }

private:
    THakAkses m_hak{};
    bool m_stopped = false;
};

/// The login dialog: checks the user name and password against the active
/// users (both sent as bound values, never written into the statement), loads
/// the rights of the user's level into UserLogin, brings the schema up to date
/// and, when employees' registration certificates are due, opens the reminder.
/// Wrong name, wrong password and an inactive user get the same message.
class TfrmLogin : public TfrmDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QLineEdit *edtUsername = nullptr;
    QLineEdit *edtPassword = nullptr;
    /// Counts the certificates that are due after a login.
    DataSet *qrySTRExp = nullptr;

    void btnOKClick();

protected:
    /// Enter in the password logs in at once (one Enter, not one to reach OK
    /// and a second to press it).
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;
};

/// Shows the login dialog (an open one is reused); true when the user logged in.
bool TampilLogin();

/// The schema's history (JalankanUpgrade, frame/KyUpgrade.h), which every
/// successful login runs; the user logged in gets the rights that its
/// once-only rights step gave to the user's level.
void UpgradeDatabase();

/// The password-change dialog of the logged-in user; the new password is sent
/// as a bound value.
class TfrmGantiPassword : public TfrmDialog
{
    Q_OBJECT
public:
    explicit TfrmGantiPassword(QWidget *parent = nullptr);

    QLineEdit *edtPwdLama = nullptr;
    QLineEdit *edtPwdBaru = nullptr;
    QLineEdit *edtRePwd = nullptr;

    void btnOKClick();

protected:
    void FormCreate() override;
};

/// Shows the password-change dialog; true when the password was changed.
bool TampilGantiPassword();
