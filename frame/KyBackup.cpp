// Backup and restore of the database through the server's command-line tools.
//
// The tools get an argument list (no shell), their password through an
// option file readable by its owner only (never on a command line, where any
// user could read it), and their work files in a private temporary folder.
// Their exit codes are read: a failed dump or load is reported, never passed
// off as success.

#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kDumpName = QStringLiteral("backupdatabase.sql");

/// A private folder for one backup or restore, with the client option file.
class ToolSession
{
public:
    ToolSession(const QString &Host, const QString &User, const QString &Password, int Port)
        : m_dir(tempRoot() + QStringLiteral("/kybackup-XXXXXX"))
    {
        if (!m_dir.isValid())
            throw std::runtime_error(m_dir.errorString().toStdString());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_options = m_dir.filePath(QStringLiteral("client.cnf"));
        QFile f(m_options);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(f.errorString().toStdString());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // "localhost" would make the tools take the system's socket and ignore the port.
        const bool local = Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
        QByteArray text = "[client]\n";
        text += "host=" + quoted(local ? QStringLiteral("127.0.0.1") : Host) + "\n";
        text += "port=" + QByteArray::number(Port) + "\n";
        text += "user=" + quoted(User) + "\n";
        text += "password=" + quoted(Password) + "\n";
        text += "protocol=TCP\n";
        f.write(text);
    }

    QString Folder() const { return m_dir.path(); }
    QString DumpFile() const { return m_dir.filePath(kDumpName); }

    /// Runs a tool with the option file first; the event loop keeps running.
    /// Throws the tool's own error text when it cannot start or fails.
    void Run(const QString &tool, const QStringList &args, const QString &stdinFile = QString()) const
    {
        QProcess p;
        p.setProgram(tool);
        p.setArguments(QStringList{QStringLiteral("--defaults-extra-file=") + m_options} + args);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardOutputFile(QProcess::nullDevice());
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        p.start();
        if (!p.waitForStarted(-1))
            throw std::runtime_error(QString(tool + QStringLiteral(": ") + p.errorString()).toStdString());
        WaitForProcess(p);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            if (err.isEmpty())
                err = QStringLiteral("exit code %1").arg(p.exitCode());
            throw std::runtime_error(QString(tool + QStringLiteral(": ") + err).toStdString());
        }
    }

private:
    static QString tempRoot()
    {
        const QString temp = GetEnvVar(QStringLiteral("TEMP"));
        return temp.isEmpty() ? QDir::tempPath() : temp;
    }

    static QByteArray quoted(const QString &v)
    {
        QByteArray b = v.toUtf8();
        b.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + b + '"';
    }

    QTemporaryDir m_dir;
    QString m_options;
};

QString quoteIdentifier(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace

bool TKyDB::BackupDatabase(const QString &FileName, const QString &Host, const QString &User,
                           const QString &Password, const QString &Database, int Port, bool Pack)
{
    ToolSession session(Host, User, Password, Port);
    const QString dump = Pack ? session.DumpFile() : FileName;
    session.Run(QStringLiteral("mysqldump"),
                {Database, QStringLiteral("--routines"), QStringLiteral("--quick"),
                 QStringLiteral("--single-transaction"), QStringLiteral("--skip-comments"),
                 QStringLiteral("--result-file=") + dump});
    if (Pack)
        PackBackupFiles({dump}, FileName + QStringLiteral(".kwb"));
    return true; // the private folder and the dump in it go with the session
}

bool TKyDB::RestoreDatabase(const QString &FileName, const QString &Host, const QString &User,
                            const QString &Password, const QString &Database, int Port)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext != QLatin1String("sql") && ext != QLatin1String("kwb"))
        return false;

    ToolSession session(Host, User, Password, Port);
    const QString dump = session.DumpFile();
    if (ext == QLatin1String("sql")) {
        if (!QFile::copy(FileName, dump))
            throw std::runtime_error(QStringLiteral("%1: cannot be read").arg(FileName).toStdString());
    } else {
        UnpackBackupFiles(FileName, session.Folder());
    }
    // Nothing is dropped before there is a dump to load.
    const QFileInfo info(dump);
    if (!info.exists() || info.size() == 0)
        throw std::runtime_error(
            QStringLiteral("%1: no database dump (%2) to restore").arg(FileName, kDumpName).toStdString());

    const QString db = quoteIdentifier(Database);
    session.Run(QStringLiteral("mysql"), {QStringLiteral("-e"), QStringLiteral("drop database if exists ") + db});
    session.Run(QStringLiteral("mysql"), {QStringLiteral("-e"), QStringLiteral("create database if not exists ") + db});
    session.Run(QStringLiteral("mysql"), {QStringLiteral("--database=") + Database}, dump);
    return true;
}
