#pragma once

#include "DialogUnit.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Rules of the database settings dialog that need no window.

/// The status line the dialog shows for a failed connecting action, chosen by
/// the server error number the failure carries (0 when it carries none).
QString SettingDBErrorLine(int Code, const QString &Message);
/// The file a backup is written to (the archive adds ".kwb"): the folder, then
/// server, port, database and time joined by "_", then ".sql". Path separators
/// inside the typed server and database names become "_", so the name always
/// stays a file inside the chosen folder.
QString BackupTargetName(const QString &Dir, const QString &Server, const QString &Port, const QString &Database,
                         const QDateTime &When);
/// Whether connection values are those of the built-in server: user empty or
/// "root", port 0 or 9393, password empty or the built-in one.
bool IsServerDefault(const QString &User, int Port, const QString &Password, const QString &BuiltinPassword);
/// A value of the built-in server from the builtin.ini in use (section
/// "database"), or Default when the file or key is missing.
QString BuiltinDBValue(const QString &Key, const QString &Default = QString());
/// Whether a server with these settings accepts connections from other
/// computers: networking on and some bind address that is not a loopback one.
bool ListensOnNetwork(const QString &BindAddress, bool SkipNetworking);
/// The message after "Buat Database": how other computers reach the database,
/// or, for a server that listens on this computer only, what to do first.
QString BuatDatabaseMessage(bool OnNetwork, const QString &ComputerName);

/// The dialog in which the connection to the database server is set, tested
/// and saved, and in which the database is created from the carried scripts,
/// sample master data is loaded, and the database is backed up and restored.
/// Every action reconnects the data module's one connection with the values of
/// the fields and reports its steps as lines of the status box; failures never
/// close the dialog, they become status lines and set the buttons as the
/// connection-error report says.
///
/// The scripts run statement by statement ("procDB"): a failing statement adds
/// the line "Pesan kesalahan : " with the server's text and the statement, and
/// stops its script. "Buat Database" asks before it re-creates the tables of a
/// database that already exists.
class TfrmSettingDB : public TfrmDialog
{
    Q_OBJECT
public:
    explicit TfrmSettingDB(QWidget *parent = nullptr);

    QLineEdit *edtServer = nullptr;
    QLineEdit *edtDatabase = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtUsername = nullptr;
    QLineEdit *edtPassword = nullptr;
    QCheckBox *chkServerDefault = nullptr;
    QLineEdit *edtDirBackup = nullptr;
    QPushButton *btnDirBackup = nullptr;
    /// The built-in server's new password, typed twice, and its button.
    QLineEdit *edtPasswordBaru = nullptr;
    QLineEdit *edtUlangiPassword = nullptr;
    QPushButton *btnGantiPassword = nullptr;
    QPlainTextEdit *mmoStatus = nullptr;
    QPlainTextEdit *mmoKeterangan = nullptr;
    QPushButton *btnTestKoneksi = nullptr;
    QPushButton *btnBuatDatabase = nullptr;
    QPushButton *btnIsiMaster = nullptr;
    QPushButton *btnBackup = nullptr;
    QPushButton *btnRestore = nullptr;

    /// The private copies of the carried scripts the actions run.
    QString FSQLCreateDatabase;
    QString FSQLCreateProcedure;
    QString FSQLKosongkan;
    QString FSQLIsiMaster;
    QString FSQLIsiProses;
    /// The script processor's current delimiter.
    QString FDelimiter = QStringLiteral(";");

    /// Fills the fields from the data module's connection and ticks the
    /// built-in server box when its values are the built-in ones.
    void LoadFromConnection();
    /// The check box rule: ticked, port, user and password take the built-in
    /// values and are locked; not ticked, they are editable and keep their values.
    void chkServerDefaultClick();

    void btnTestKoneksiClick();
    void btnOKClick();
    void btnBuatDatabaseClick();
    void btnIsiMasterClick();
    void btnBackupClick();
    void btnRestoreClick();
    void btnDirBackupClick();
    /// Changes the built-in server's password: the account of the user field
    /// gets the new password on the server for every host it is defined for
    /// (this computer and the network), and builtin.ini of the user's
    /// configuration folder keeps it, so the built-in server box and
    /// ./run.sh use it from then on. Only with the built-in server box ticked.
    void btnGantiPasswordClick();
    /// Reads the version row of applog; only when the table is missing it is
    /// created with its first row.
    void CekAppLog();

    /// The status box, one entry per line.
    QStringList StatusLines() const;

    void done(int r) override;

protected:
    void FormCreate() override;

private:
    void addStatus(const QString &line);
    void appendStatus(const QString &text);
    int portValue() const;
    /// The steps every connecting action shares: hourglass, the clicked button
    /// disabled, the connecting line, the reconnect, the error report for any
    /// failure, the button enabled again (when ReEnable) and an empty line.
    void connecting(QPushButton *Button, const QString &Database, bool ThreeDots, bool ReEnable,
                    const std::function<void(bool)> &Body);
    void errorReport(const std::exception &E);
    /// After a connecting action the focus goes to the next safe step:
    /// "Simpan" once it may be pressed, else "Buat Database" when the server
    /// lacks the database, else back to the first field to correct the
    /// values. Never to "Cancel" or "Restore data", which one more Enter
    /// would press.
    void focusNextStep();
    /// Runs a script statement by statement at the current delimiter.
    void runScript(const QString &Script);
    static QString wrapForeignKeys(const QString &Script);
};

/// Shows the database settings dialog with the values of the data module's
/// connection; true when it was closed by a successful "Simpan".
bool TampilSettingDB();
