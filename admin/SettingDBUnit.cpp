/*
 * Edits, tests and saves the database connection, and runs administration tasks on it: creating
 * the database, filling sample data, backup, restore and changing the built-in server's password.
 * Each task that needs the server goes through connecting, which sets the connection from the
 * fields, writes to the status text and turns any error into a status line through errorReport.
 * The buttons start disabled and are enabled step by step: a test that connects enables save and
 * backup, and a missing database enables create and restore. Scripts are split on FDelimiter,
 * which is "$$" only while the procedures run. The backup folder is read from setting.ini and
 * written back only when the dialog is accepted.
 */
#include "SettingDBUnit.h"

#include "FileDialogService.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyScripts.h"
#include "LoginUnit.h"
#include "TypeUnit.h"

#include "dbconnection.h"
#include "dberror.h"
#include "inifile.h"
#include "sqlscriptsplitter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// Port used when builtin.ini has none, and one of the two ports IsServerDefault accepts.
constexpr int kBuiltinPort = 9393;
const QString kBackupSection = QStringLiteral("backup");
const QString kDirectoryKey = QStringLiteral("directory");
// The name written into applog when the version check has to create it.
const QString kAppLogName = QStringLiteral("tivoro");
// Version written into the first applog row when CekAppLog has to create the table.
const QString kAppVersion = QStringLiteral("3.1.1");

// A database name as an SQL identifier: in backquotes, backquotes doubled.
QString quoteIdent(const QString &name)
{
    // Example: a`b becomes `a``b`, which the server reads back as the name a`b.
    QString inner = name;
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

// Port, user and password show one "#" per character while they are masked.
void maskWithHash(QLineEdit *edit)
{
    // Password echo mode, with a style sheet that sets the mask character.
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
}

// A captioned edit in a row of a grid of fields.
QLineEdit *addLabelledEdit(QGridLayout *grid, int row, const QString &caption, const QString &name)
{
    // Label and edit are parented to the grid's widget; the buddy lets the label's mnemonic focus
    // the edit.
    auto *label = new QLabel(caption, grid->parentWidget());
    auto *edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(name);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Restores the cursor and re-enables a button however an action ends.
class ActionScope
{
public:
    // Disables the button on entry and re-enables it on exit only when reEnable is set, so a task
    // whose button must stay off can leave it disabled.
    ActionScope(QPushButton *button, bool reEnable) : m_button(button), m_reEnable(reEnable)
    {
        // Each set is paired with the restore in the destructor, so the wait cursor goes away on
        // every way out, exceptions included.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_button)
            m_button->setEnabled(false);
    }
    ~ActionScope()
    {
        if (m_button && m_reEnable)
            m_button->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    ActionScope(const ActionScope &) = delete;
    ActionScope &operator=(const ActionScope &) = delete;

private:
    QPushButton *m_button;
    bool m_reEnable;
};
} // namespace

QString SettingDBErrorLine(int Code, const QString &Message)
{
    // Codes 2002 and 2003 share one line. Any other code, including 0 for errors that are not
    // database errors, shows the message and the code.
    switch (Code) {
    case 18:
        return QStringLiteral("Tidak dapat terkonesi dengan database");
    case 1049:
        return QStringLiteral("Server terhubung tetapi database tidak ditemukan");
    case 2002: // the MariaDB client reports a refused TCP connection with 2002
    case 2003:
        return QStringLiteral("Tidak dapat terkoneksi ke server");
    default:
        return QStringLiteral("Terjadi kesalahan \r\nPesan : ") + Message + QStringLiteral("\r\n")
               + QStringLiteral("Kode : ") + QString::number(Code);
    }
}

QString BackupTargetName(const QString &Dir, const QString &Server, const QString &Port, const QString &Database,
                         const QDateTime &When)
{
    // Slashes inside a part become '_', so a value such as a/b cannot add a folder level to the
    // path.
    const auto part = [](QString s) {
        s.replace(QLatin1Char('/'), QLatin1Char('_'));
        s.replace(QLatin1Char('\\'), QLatin1Char('_'));
        return s;
    };
    QString folder = Dir;
    // Trailing slashes are removed, but a one-character folder such as / is kept. Example: Dir
    // D:/bak//, server srv, port 9393 and database kw give D:/bak/srv_9393_kw_, then the time
    // stamp and .sql.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + part(Server) + QLatin1Char('_') + part(Port) + QLatin1Char('_')
           + part(Database) + QLatin1Char('_') + FormatDT(QStringLiteral("yyyymmdd_HHnn"), When)
           + QStringLiteral(".sql");
}

bool IsServerDefault(const QString &User, int Port, const QString &Password, const QString &BuiltinPassword)
{
    // All three must match. Examples: "", 0, "" gives true; root, 9393, the built-in password
    // gives true; root, 3306 gives false.
    return (User.isEmpty() || User == QLatin1String("root")) && (Port == 0 || Port == kBuiltinPort)
           && (Password.isEmpty() || Password == BuiltinPassword);
}

QString BuiltinDBValue(const QString &Key, const QString &Default)
{
    // Reads builtin.ini next to the program when KyDB is not set; a missing key gives Default.
    const IniFile ini(KyDB ? KyDB->BuiltinFile() : AppPath + QStringLiteral("builtin.ini"));
    return ini.ReadString(QStringLiteral("database"), Key, Default);
}

bool ListensOnNetwork(const QString &BindAddress, bool SkipNetworking)
{
    // skip_networking set means no network clients, whatever the bind address says.
    if (SkipNetworking)
        return false;
    static const QStringList loopback{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                                      QStringLiteral("::1")};
    const QStringList addresses = BindAddress.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &a : addresses)
        if (!loopback.contains(a.trimmed(), Qt::CaseInsensitive) && !a.trimmed().startsWith(QLatin1String("127.")))
            return true;
    // An empty bind address, or one like "," that leaves no parts, counts as listening on the
    // network.
    return addresses.isEmpty();
}

QString BuatDatabaseMessage(bool OnNetwork, const QString &ComputerName)
{
    if (OnNetwork)
        return QStringLiteral("Database berhasil dibuat.\r\nAgar komputer lain bisa terkoneksi dengan database "
                              "ini,\r\nsetting Nama Server diisi dengan ")
               + ComputerName;
    // The server serves this computer only: the clerk is told what that means
    // and whom to ask, in words without program options or machine names.
    Q_UNUSED(ComputerName);
    return QStringLiteral("Database berhasil dibuat.\r\nSaat ini database hanya dapat dipakai dari komputer "
                          "ini.\r\nAgar komputer lain juga bisa memakainya, hubungi petugas IT untuk membuka "
                          "akses jaringan pada server database.");
}

// --- TfrmSettingDB ---------------------------------------------------------------------------

TfrmSettingDB::TfrmSettingDB(QWidget *parent) : TfrmDialog(parent)
{
    setObjectName(QStringLiteral("frmSettingDB"));
    setWindowTitle(QStringLiteral("Setting Database"));
    resize(640, 520);

    // Two equal columns: fields and notes on the left, status text and task buttons on the right.
    auto *outer = new QHBoxLayout(pnlData);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);

    auto *grpKoneksi = new QGroupBox(QStringLiteral(" Koneksi "), pnlData);
    auto *grid = new QGridLayout(grpKoneksi);
    const auto addField = [&](int row, const QString &caption, const QString &name) {
        return addLabelledEdit(grid, row, caption, name);
    };
    edtServer = addField(0, QStringLiteral("Nama Server"), QStringLiteral("edtServer"));
    edtDatabase = addField(1, QStringLiteral("Nama Database"), QStringLiteral("edtDatabase"));
    // A database name is an identifier: it can be typed neither as a tool's
    // option ("--all-databases") nor with characters a statement would read.
    edtDatabase->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_$]{0,64}")), edtDatabase));
    edtPort = addField(2, QStringLiteral("Port"), QStringLiteral("edtPort"));
    // Digits only, but an empty text is accepted; portValue then refuses it.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort));
    edtUsername = addField(3, QStringLiteral("Username"), QStringLiteral("edtUsername"));
    maskWithHash(edtUsername);
    edtPassword = addField(4, QStringLiteral("Password"), QStringLiteral("edtPassword"));
    maskWithHash(edtPassword);
    chkServerDefault =
        new QCheckBox(QStringLiteral("Menggunakan server bawaan dari aplikasi (Direkomendasikan)"), grpKoneksi);
    chkServerDefault->setObjectName(QStringLiteral("chkServerDefault"));
    grid->addWidget(chkServerDefault, 5, 0, 1, 2);
    left->addWidget(grpKoneksi);

    auto *grpBackup = new QGroupBox(QStringLiteral(" Backup "), pnlData);
    auto *backupRow = new QHBoxLayout(grpBackup);
    backupRow->addWidget(new QLabel(QStringLiteral("Directory"), grpBackup));
    edtDirBackup = new QLineEdit(grpBackup);
    edtDirBackup->setObjectName(QStringLiteral("edtDirBackup"));
    backupRow->addWidget(edtDirBackup, 1);
    btnDirBackup = new QPushButton(QStringLiteral("..."), grpBackup);
    btnDirBackup->setObjectName(QStringLiteral("btnDirBackup"));
    btnDirBackup->setFixedWidth(28);
    backupRow->addWidget(btnDirBackup);
    left->addWidget(grpBackup);

    auto *grpPassword = new QGroupBox(QStringLiteral(" Password Server Bawaan "), pnlData);
    auto *passwordGrid = new QGridLayout(grpPassword);
    edtPasswordBaru =
        addLabelledEdit(passwordGrid, 0, QStringLiteral("Password Baru"), QStringLiteral("edtPasswordBaru"));
    maskWithHash(edtPasswordBaru);
    edtUlangiPassword =
        addLabelledEdit(passwordGrid, 1, QStringLiteral("Ulangi Password"), QStringLiteral("edtUlangiPassword"));
    maskWithHash(edtUlangiPassword);
    btnGantiPassword = new QPushButton(QStringLiteral("Ganti Password"), grpPassword);
    btnGantiPassword->setObjectName(QStringLiteral("btnGantiPassword"));
    // Not an auto-default button, so Enter in a field does not change the server's password.
    btnGantiPassword->setAutoDefault(false);
    passwordGrid->addWidget(btnGantiPassword, 2, 1, Qt::AlignRight);
    left->addWidget(grpPassword);

    auto *grpKeterangan = new QGroupBox(QStringLiteral(" Keterangan "), pnlData);
    auto *ketLayout = new QVBoxLayout(grpKeterangan);
    mmoKeterangan = new QPlainTextEdit(grpKeterangan);
    mmoKeterangan->setObjectName(QStringLiteral("mmoKeterangan"));
    mmoKeterangan->setReadOnly(true);
    mmoKeterangan->setPlainText(
        QStringLiteral("Jika menggunakan server bawaan dari aplikasi, Username, Password dan Port tidak perlu "
                       "diubah.\nNama Server diisi \"localhost\" jika aplikasi dijalankan di komputer server, "
                       "dan diisi nama komputer server jika dijalankan di komputer client."));
    ketLayout->addWidget(mmoKeterangan);
    left->addWidget(grpKeterangan, 1);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto *grpStatus = new QGroupBox(QStringLiteral("Status "), pnlData);
    auto *statusLayout = new QVBoxLayout(grpStatus);
    mmoStatus = new QPlainTextEdit(grpStatus);
    mmoStatus->setObjectName(QStringLiteral("mmoStatus"));
    mmoStatus->setReadOnly(true);
    statusLayout->addWidget(mmoStatus);
    // The two texts are only read: Tab and Enter go from the fields to the buttons.
    mmoKeterangan->setFocusPolicy(Qt::ClickFocus);
    mmoStatus->setFocusPolicy(Qt::ClickFocus);
    right->addWidget(grpStatus, 1);

    const auto addButton = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, pnlData);
        b->setObjectName(name);
        // Same for every task button: Enter in a field never starts a task.
        b->setAutoDefault(false);
        right->addWidget(b);
        return b;
    };
    btnTestKoneksi = addButton(QStringLiteral("Test Koneksi"), QStringLiteral("btnTestKoneksi"));
    btnBuatDatabase = addButton(QStringLiteral("Buat Database"), QStringLiteral("btnBuatDatabase"));
    btnIsiMaster = addButton(QStringLiteral("Isi data contoh Master"), QStringLiteral("btnIsiMaster"));
    btnBackup = addButton(QStringLiteral("Backup data"), QStringLiteral("btnBackup"));
    btnRestore = addButton(QStringLiteral("Restore data"), QStringLiteral("btnRestore"));

    btnOK->setText(QStringLiteral("Simpan"));

    // The scripts as the program carries them, and the processor's delimiter.
    FDelimiter = QStringLiteral(";");
    // The scripts are copied once per dialog; runScript splits them when a task runs.
    FSQLCreateDatabase = mmoSQLCreateDatabase();
    FSQLCreateProcedure = mmoSQLCreateProcedure();
    FSQLKosongkan = mmoSQLKosongkan();
    FSQLIsiMaster = mmoSQLIsiMaster();
    FSQLIsiProses = mmoSQLIsiProses();

    // The backup folder from setting.ini; the user's documents folder by default.
    const QString defaultDir = DefaultBackupFolder();
    const IniFile ini(KyDB ? KyDB->SettingFile() : AppPath + QStringLiteral("setting.ini"));
    // A missing setting.ini, or a missing key in it, gives the default folder.
    edtDirBackup->setText(ini.Existed() ? ini.ReadString(kBackupSection, kDirectoryKey, defaultDir) : defaultDir);

    // At first only the test and the field buttons work; the other tasks wait until a connection
    // or an error enables them.
    for (QPushButton *b : {btnBuatDatabase, btnIsiMaster, btnOK, btnBackup, btnRestore})
        b->setEnabled(false);

    // Connected to clicked, not toggled, so setChecked in LoadFromConnection does not run the
    // handler.
    GuardedConnect(chkServerDefault, &QCheckBox::clicked, this, [this](bool) { chkServerDefaultClick(); });
    GuardedConnect(btnTestKoneksi, &QPushButton::clicked, this, [this](bool) { btnTestKoneksiClick(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
    GuardedConnect(btnBuatDatabase, &QPushButton::clicked, this, [this](bool) { btnBuatDatabaseClick(); });
    GuardedConnect(btnIsiMaster, &QPushButton::clicked, this, [this](bool) { btnIsiMasterClick(); });
    GuardedConnect(btnBackup, &QPushButton::clicked, this, [this](bool) { btnBackupClick(); });
    GuardedConnect(btnRestore, &QPushButton::clicked, this, [this](bool) { btnRestoreClick(); });
    GuardedConnect(btnDirBackup, &QPushButton::clicked, this, [this](bool) { btnDirBackupClick(); });
    GuardedConnect(btnGantiPassword, &QPushButton::clicked, this, [this](bool) { btnGantiPasswordClick(); });
}

void TfrmSettingDB::FormCreate()
{
    TfrmDialog::FormCreate();
    SetGlyph(btnOK, 7);
}

void TfrmSettingDB::LoadFromConnection()
{
    const DbConnection *c = KyDB ? KyDB->FDBCon : nullptr;
    const QString host = c ? c->HostName() : QString();
    const QString database = c ? c->Database() : QString();
    // An empty host shows localhost, and an empty database name shows builtin.ini's name or its
    // default.
    edtServer->setText(host.isEmpty() ? QStringLiteral("localhost") : host);
    edtDatabase->setText(database.isEmpty() ? BuiltinDBValue(QStringLiteral("databasename"),
                                                             QStringLiteral("kw_lumor_umum"))
                                            : database);
    const int port = c ? c->Port() : 0;
    // No connection shows port 0, which IsServerDefault accepts.
    edtPort->setText(QString::number(port));
    edtUsername->setText(c ? c->User() : QString());
    edtPassword->setText(c ? c->Password() : QString());
    // Checked when the stored user, port and password are empty or match the built-in server.
    chkServerDefault->setChecked(
        IsServerDefault(edtUsername->text(), port, edtPassword->text(), BuiltinDBValue(QStringLiteral("password"))));
    // setChecked does not emit clicked, so the handler is called here to fill the fields and set
    // what is enabled.
    chkServerDefaultClick();
}

void TfrmSettingDB::chkServerDefaultClick()
{
    const bool builtin = chkServerDefault->isChecked();
    // Checking fills port, user and password from builtin.ini; unchecking leaves whatever they
    // hold for the user to change.
    if (builtin) {
        edtPort->setText(BuiltinDBValue(QStringLiteral("port"), QString::number(kBuiltinPort)));
        edtUsername->setText(QStringLiteral("root"));
        edtPassword->setText(BuiltinDBValue(QStringLiteral("password")));
    }
    for (QLineEdit *e : {edtPort, edtUsername, edtPassword})
        e->setEnabled(!builtin);
    // The built-in password can be changed only while the built-in server is chosen.
    for (QWidget *w : std::initializer_list<QWidget *>{edtPasswordBaru, edtUlangiPassword, btnGantiPassword})
        w->setEnabled(builtin);
}

QStringList TfrmSettingDB::StatusLines() const
{
    // One entry per line; addStatus turns \r\n into \n so no entry keeps a \r.
    return mmoStatus->toPlainText().split(QLatin1Char('\n'));
}

void TfrmSettingDB::addStatus(const QString &line)
{
    QString text = line;
    // The messages use \r\n; converting keeps one status line per message line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mmoStatus->appendPlainText(text);
}

void TfrmSettingDB::appendStatus(const QString &text)
{
    // Extends the last line instead of starting a new one. Example: the connecting line followed
    // by " Database terhubung." on the same line.
    QTextCursor cursor = mmoStatus->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QLatin1Char(' ') + text);
    mmoStatus->setTextCursor(cursor);
}

int TfrmSettingDB::portValue() const
{
    bool ok = false;
    // Blanks around the number are ignored; empty or non-numeric text throws, and inside
    // connecting that becomes a status line.
    const int port = edtPort->text().trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' bukan bilangan bulat yang sah").arg(edtPort->text()).toStdString());
    return port;
}

void TfrmSettingDB::connecting(QPushButton *Button, const QString &Database, bool ThreeDots, bool ReEnable,
                               const std::function<void(bool)> &Body)
{
    {
        // Scoped to the inner block, so the cursor is restored and the button re-enabled before
        // the closing blank line.
        ActionScope scope(Button, ReEnable);
        try {
            // The two texts differ only in their count of dots.
            addStatus(ThreeDots ? QStringLiteral("Mencoba terkoneksi dengan database...")
                                : QStringLiteral("Mencoba terkoneksi dengan database...."));
            // Without KyDB the connection counts as failed, and Body still runs with false.
            const bool connected = KyDB && KyDB->SetConnection(edtServer->text(), edtUsername->text(),
                                                               edtPassword->text(), Database, portValue());
            if (connected)
                appendStatus(QStringLiteral("Database terhubung."));
            // Body runs inside the try, so its errors also end up as status lines.
            Body(connected);
        } catch (const EAbort &) {
            // The user stopped the action; nothing to report.
        } catch (const std::exception &e) {
            // EAbort is caught first and never gets here, so a task the user stopped reports
            // nothing.
            errorReport(e);
        }
    }
    // A blank line closes each task's report and separates it from the next.
    addStatus(QString());
}

void TfrmSettingDB::errorReport(const std::exception &E)
{
    // Any error disables create, save and sample data until a later step enables them again.
    btnBuatDatabase->setEnabled(false);
    btnOK->setEnabled(false);
    btnIsiMaster->setEnabled(false);
    const auto *db = dynamic_cast<const EDatabaseError *>(&E);
    // Errors that are not database errors report code 0 and their own text.
    const int code = db ? db->ErrorCode() : 0;
    const QString message = db ? db->Message() : QString::fromUtf8(E.what());
    addStatus(SettingDBErrorLine(code, message));
    // 1049 is the code SettingDBErrorLine reports as a reachable server without the database, so
    // creating or restoring it is offered.
    if (code == 1049) {
        btnBuatDatabase->setEnabled(true);
        btnRestore->setEnabled(true);
    }
}

void TfrmSettingDB::runScript(const QString &Script)
{
    // The script is split on the current FDelimiter, so scripts with procedures must run while it
    // is "$$".
    const QList<SqlScriptStatement> statements = SqlScriptSplitter::Split(Script, FDelimiter);
    for (const SqlScriptStatement &st : statements) {
        try {
            // Statements run one at a time, in script order.
            KyDB->FDBCon->Exec(st.Text);
        } catch (const EDatabaseError &e) {
            addStatus(QStringLiteral("Pesan kesalahan : ") + e.Message() + QStringLiteral("\r\n") + st.Text);
            // Rethrown, so no later statement runs while the ones already run stay applied; the
            // caller's connecting reports the error.
            throw;
        }
    }
}

QString TfrmSettingDB::wrapForeignKeys(const QString &Script)
{
    // Foreign key checks are off while the script runs, so it can empty or fill tables in any
    // order.
    return QStringLiteral("SET FOREIGN_KEY_CHECKS=0;\r\n") + Script + QStringLiteral("\r\nSET FOREIGN_KEY_CHECKS=1;");
}

void TfrmSettingDB::btnTestKoneksiClick()
{
    // Backup and restore stay off unless this test connects.
    btnBackup->setEnabled(false);
    btnRestore->setEnabled(false);
    connecting(btnTestKoneksi, edtDatabase->text(), false, true, [this](bool connected) {
        if (connected) {
            btnOK->setEnabled(true);
            btnBackup->setEnabled(true);
            // Restore is offered only to the user with id 1.
            btnRestore->setEnabled(UserLogin.IdUser == 1);
        } else {
            // A failed test also withdraws the sample data button.
            btnIsiMaster->setEnabled(false);
        }
    });
    focusNextStep();
}

void TfrmSettingDB::focusNextStep()
{
    // Focus goes to the next useful step: save when connected, create when the database is
    // missing, else the first field.
    if (btnOK->isEnabled())
        btnOK->setFocus(Qt::OtherFocusReason);
    else if (btnBuatDatabase->isEnabled())
        btnBuatDatabase->setFocus(Qt::OtherFocusReason);
    else if (QWidget *first = FirstField())
        first->setFocus(Qt::OtherFocusReason);
}

void TfrmSettingDB::btnOKClick()
{
    // accept runs only after connecting has closed its scope and written its blank line.
    bool saved = false;
    connecting(btnOK, edtDatabase->text(), false, true, [&](bool connected) {
        if (!connected)
            return;
        // The setting is saved only after the fields have connected.
        KyDB->SaveDBSetting(QString(), QStringLiteral("database"));
        SeedHakAkses(1);
        addStatus(QStringLiteral("Setting disimpan"));
        InfoMsg(QStringLiteral("Setting disimpan"));
        saved = true;
    });
    // An error or a failed connection leaves the dialog open with the status shown.
    if (saved)
        accept();
}

void TfrmSettingDB::done(int r)
{
    // Only a dialog closed with OK keeps the backup folder.
    if (r == QDialog::Accepted) {
        // Written to setting.ini next to the program when KyDB is not set.
        IniFile ini(KyDB ? KyDB->SettingFile() : AppPath + QStringLiteral("setting.ini"));
        ini.WriteString(kBackupSection, kDirectoryKey, edtDirBackup->text());
        // A failed save warns, but the dialog still closes with its result.
        if (!ini.Save())
            WarningMsg(ini.FileName() + QStringLiteral(": ") + ini.ErrorString());
    }
    TfrmDialog::done(r);
}

void TfrmSettingDB::btnBuatDatabaseClick()
{
    // Save stays off until the new database exists and the connection works in it.
    btnOK->setEnabled(false);
    // Connects to the mysql database, since the one to create may not exist yet; ReEnable false
    // keeps the button off after a success.
    connecting(btnBuatDatabase, QStringLiteral("mysql"), false, false, [this](bool connected) {
        if (!connected)
            return;
        const QString name = edtDatabase->text();
        // The creation script drops every table it creates: an existing
        // database is only re-created when the user says so.
        const QString existing = KyDB->GetData(
            QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :name"),
            QVariantMap{{QStringLiteral("name"), name}}, ftString).toString();
        // An empty result means no schema of that name exists, and no question is asked.
        if (!existing.isEmpty()
            && !ConfirmMsg(QStringLiteral("Database ") + name
                           + QStringLiteral(" sudah ada. Semua tabelnya akan dihapus dan dibuat ulang.\r\n"
                                            "Anda yakin melanjutkan proses?"))) {
            addStatus(QStringLiteral("Pembuatan database dibatalkan"));
            // Cancelling re-enables the button, which connecting's scope leaves disabled.
            btnBuatDatabase->setEnabled(true);
            return;
        }
        addStatus(QStringLiteral("Mencoba membuat database..."));
        // The name is quoted as an identifier wherever it enters a statement; USE makes the
        // creation script run in the new database.
        runScript(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdent(name)
                  + QStringLiteral(" CHARACTER SET 'utf8' COLLATE 'utf8_general_ci';\r\nUSE ") + quoteIdent(name)
                  + QStringLiteral(";\r\n") + FSQLCreateDatabase);
        // The connection now works in the new database; a reconnect must
        // come back to it, not to "mysql".
        KyDB->FDBCon->SetDatabase(name);
        // Procedure bodies contain ';', so the script marks its statements with "$$".
        FDelimiter = QStringLiteral("$$");
        {
            // The guard puts ";" back even when a procedure fails, so later scripts split
            // correctly.
            const auto restore = qScopeGuard([this] { FDelimiter = QStringLiteral(";"); });
            runScript(FSQLCreateProcedure);
        }
        // The version table is checked after the procedures and before the tables are emptied.
        CekAppLog();
        runScript(wrapForeignKeys(FSQLKosongkan));
        SeedHakAkses(1);
        appendStatus(QStringLiteral("Database berhasil dibuat"));
        // Other computers reach the server only when it listens on the network.
        const QVariantList listen = KyDB->GetData(QStringLiteral("select @@bind_address, @@skip_networking"),
                                                  ftString).toList();
        // The query gives two values, in order: the bind address, then skip_networking as a
        // number.
        InfoMsg(BuatDatabaseMessage(ListensOnNetwork(listen.value(0).toString(), listen.value(1).toInt() != 0),
                                    GetComputerNameEnv()));
        // After a creation, saving and sample data become the next steps.
        btnBuatDatabase->setEnabled(false);
        btnOK->setEnabled(true);
        btnIsiMaster->setEnabled(true);
    });
    focusNextStep();
}

void TfrmSettingDB::CekAppLog()
{
    // The probe's result is not used; it only shows whether applog exists.
    try {
        KyDB->GetData(QStringLiteral("select aupdate, aver from applog where aid = 1"), ftString);
        return;
    } catch (const EDatabaseError &e) {
        // Only 1146 goes on to create the table; any other database error reaches the caller.
        if (e.ErrorCode() != 1146)
            throw;
    }
    // The version table is missing: create it with its first row. A failure
    // here only means the version record stays missing; the database itself
    // works without it, so it is not reported.
    try {
        KyDB->ExecSQL(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `applog` (\n"
            "  `aid` int(10) unsigned NOT NULL AUTO_INCREMENT,\n"
            "  `aname` varchar(20) NOT NULL DEFAULT '',\n"
            "  `aver` varchar(10) NOT NULL DEFAULT '',\n"
            "  `adate` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
            "  `alog` text DEFAULT NULL,\n"
            "  `aupdate` timestamp NULL DEFAULT NULL,\n"
            "  `h` char(32) DEFAULT NULL,\n"
            "  PRIMARY KEY (`aid`) USING BTREE,\n"
            "  KEY `adate` (`adate`) USING BTREE\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8"));
        // When row 1 already exists, only its update time and hash are refreshed.
        KyDB->ExecSQL(QStringLiteral("INSERT INTO `applog` (`aid`, `aname`, `aver`, `aupdate`, `h`) VALUES (1, ")
                      + QuoteStr(kAppLogName) + QStringLiteral(", ") + QuoteStr(kAppVersion)
                      + QStringLiteral(", CURRENT_TIMESTAMP, md5(concat(") + QuoteStr(kAppLogName)
                      + QStringLiteral(", '|', ") + QuoteStr(kAppVersion)
                      + QStringLiteral(", '|', CURRENT_TIME))) ON DUPLICATE KEY UPDATE "
                                       "`aupdate` = VALUES(`aupdate`), `h` = VALUES(`h`)"));
    } catch (const EDatabaseError &) {
    }
}

void TfrmSettingDB::btnIsiMasterClick()
{
    // The true picks the three-dot connecting text.
    connecting(btnIsiMaster, edtDatabase->text(), true, true, [this](bool connected) {
        if (!connected)
            return;
        addStatus(QStringLiteral("Mengosongkan data...."));
        // Existing data is emptied first, so the samples land in empty tables.
        runScript(wrapForeignKeys(FSQLKosongkan));
        addStatus(QStringLiteral("Mengisi contoh data master..."));
        runScript(wrapForeignKeys(FSQLIsiMaster));
        appendStatus(QStringLiteral("Selesai"));
        InfoMsg(QStringLiteral("Pengisian contoh data master selesai"));
    });
}

void TfrmSettingDB::btnBackupClick()
{
    // Does nothing, and writes no status, without a live connection.
    if (!KyDB || !KyDB->Connected())
        return;
    // Button off and wait cursor on until the backup returns or throws.
    ActionScope scope(btnBackup, true);
    addStatus(QStringLiteral("Mencoba proses backup database...."));
    // The file name uses the server's time, not this computer's.
    const QString target = BackupTargetName(edtDirBackup->text(), edtServer->text(), edtPort->text(),
                                            edtDatabase->text(), KyDB->ServerTime());
    KyDB->BackupDatabase(target, edtServer->text(), edtUsername->text(), edtPassword->text(), edtDatabase->text(),
                         portValue(), true);
    appendStatus(QStringLiteral("Selesai"));
    // Where the archive went, so the user can find it to copy it away.
    addStatus(QStringLiteral("File backup: ") + QDir::toNativeSeparators(target + QStringLiteral(".kwb")));
}

void TfrmSettingDB::btnRestoreClick()
{
    if (!ConfirmMsg(QStringLiteral("Proses ini akan mengganti isi database dengan isi file backup.\r\n"
                                   "Data yang sudah ditimpa tidak dapat dikembalikan\r\n"
                                   "Sebaiknya lakukan proses backup terlebih dahulu\r\n"
                                   "Anda yakin melanjutkan proses?")))
        return;
    const QString file = AskOpenFile(this, QStringLiteral("Buka File Backup"),
                                     QStringLiteral("Backup Database (*.kwb *.sql)"), edtDirBackup->text());
    // An empty name means the file dialog was cancelled; nothing runs.
    if (file.isEmpty())
        return;
    ActionScope scope(btnRestore, true);
    addStatus(QStringLiteral("Mencoba proses restore database...."));
    // The restore brings an older release's backup up to date itself; it
    // can be followed and cancelled. The box goes with this step, also when
    // the restore fails.
    QProgressDialog progress(QStringLiteral("Restore database dari file backup..."), QStringLiteral("Batal"), 0, 100,
                             this);
    progress.setObjectName(QStringLiteral("dlgProgressRestore"));
    progress.setWindowTitle(QStringLiteral("Restore data"));
    // Window-modal, so the progress box blocks this dialog only.
    progress.setWindowModality(Qt::WindowModal);
    // Shows at once instead of after the default delay.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QStringList notes;
    // A false result means the file is not a database backup; it is reported by file name, without
    // its folder.
    if (!KyDB->RestoreDatabase(file, edtServer->text(), edtUsername->text(), edtPassword->text(),
                               edtDatabase->text(), portValue(), &notes,
                               [&progress](int done) {
                                   // Returning false asks the restore to stop.
                                   progress.setValue(done);
                                   return !progress.wasCanceled();
                               }))
        throw std::runtime_error(
            QStringLiteral("File %1 bukan file backup database").arg(QFileInfo(file).fileName()).toStdString());
    // Closed before the notes and the final message are shown.
    progress.close();
    appendStatus(QStringLiteral("Selesai"));
    // Each note from the restore gets its own status line.
    for (const QString &note : std::as_const(notes))
        addStatus(note);
    InfoMsg(QStringLiteral("Restore database %1 selesai.").arg(edtDatabase->text()));
}

void TfrmSettingDB::btnDirBackupClick()
{
    const QString folder = AskDirectory(this, QStringLiteral("Directory"), edtDirBackup->text());
    // A cancelled folder dialog keeps the current folder.
    if (!folder.isEmpty())
        edtDirBackup->setText(folder);
}

void TfrmSettingDB::btnGantiPasswordClick()
{
    const QString password = edtPasswordBaru->text();
    // The checks run before any connection, so a rejected password never reaches the server.
    if (password.isEmpty()) {
        WarningMsg(QStringLiteral("Password baru belum diisi"));
        return;
    }
    // The settings file is read back trimmed: a blank at either end would
    // lock the program out of its own server.
    if (password != password.trimmed()) {
        // Example: " abc" is refused, since it would be read back as "abc".
        WarningMsg(QStringLiteral("Password tidak boleh diawali atau diakhiri spasi"));
        return;
    }
    if (password != edtUlangiPassword->text()) {
        WarningMsg(QStringLiteral("Password baru dan ulangannya tidak sama"));
        return;
    }
    // Connects to the mysql database, where the accounts are kept.
    connecting(btnGantiPassword, QStringLiteral("mysql"), false, true, [&](bool connected) {
        if (!connected)
            return;
        addStatus(QStringLiteral("Mengganti password server bawaan..."));
        // The user and password fields are those the connection was just made with.
        const QString user = edtUsername->text();
        const QString old = edtPassword->text();
        // Every host the account is defined for: this computer and, for a
        // server on the network, any other computer.
        const QStringList hostNames =
            KyDB->GetData(
                    QStringLiteral("SELECT GROUP_CONCAT(Host SEPARATOR '\\n') FROM mysql.user WHERE User = :user"),
                    QVariantMap{{QStringLiteral("user"), user}}, ftString)
                .toString()
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sets the same value on every host entry of the account; with no host rows, no ALTER USER
        // runs.
        const auto setPassword = [&](const QString &value) {
            for (const QString &host : hostNames)
                KyDB->ExecSQL(QStringLiteral("ALTER USER ") + QuoteStr(user) + QLatin1Char('@') + QuoteStr(host)
                              + QStringLiteral(" IDENTIFIED BY ") + QuoteStr(value));
        };
        setPassword(password);
        // The server is changed first, then the program's copy in the built-in settings.
        try {
            KyDB->SaveBuiltinPassword(password);
        } catch (...) {
            // The program could not keep the new password: the server goes
            // back to the old one, so nobody is locked out.
            setPassword(old);
            // Rethrown after the rollback, so connecting reports why the change failed.
            throw;
        }
        // The password field takes the new value, so Simpan saves it and later tasks connect with
        // it.
        edtPassword->setText(password);
        edtPasswordBaru->clear();
        edtUlangiPassword->clear();
        appendStatus(QStringLiteral("Selesai"));
        InfoMsg(QStringLiteral("Password server bawaan sudah diganti.\r\nKlik Simpan agar aplikasi memakai password "
                               "baru.\r\nKomputer lain mengisi password ini dengan menghapus centang server bawaan."));
    });
}

bool TampilSettingDB()
{
    auto *form = CreateForm<TfrmSettingDB>();
    // The fields are filled from the current connection before the dialog shows.
    form->LoadFromConnection();
    return form->exec() == QDialog::Accepted;
}
