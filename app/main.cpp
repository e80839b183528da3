#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyIcons.h"
#include "MenuUtama.h"
#include "MessageService.h"
#include "ProgramRoutines.h"
#include "StartUp.h"
#include "TypeUnit.h"
#include "largepages.h"

#include <QIcon>
#include <QPixmap>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The heap on large pages where the system allows: the list windows hold
    // every row of their table.
    UseLargePages(argv);
    // An archive named on the command line is unpacked beside itself; the
    // program then ends without a window.
    if (argc > 1) {
        const QString argument = QString::fromLocal8Bit(argv[1]);
        if (IsArchiveArgument(argument)) {
            try {
                ExtractArchiveArgument(argument);
                return 0;
            } catch (const std::exception &e) {
                TKyApplication app(argc, argv);
                QCoreApplication::setApplicationName(QStringLiteral("Tivoro"));
                ErrorMsg(QString::fromUtf8(e.what()));
                return 1;
            }
        }
    }

    TKyApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tivoro"));
    // One language for the whole program: Indonesian numbers ("4.500.000",
    // decimal comma), month names and the texts of Qt's own dialogs.
    UseIndonesian();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(DrawIcon(NIcon::Finger, QSize(64, 64), QColor(33, 103, 160)))));
    SetAppFolders(QCoreApplication::applicationDirPath());
    // Work folders (with their option files) of a backup or restore that was
    // killed in the middle.
    RemoveLeftoverToolFolders();
    RegisterProgramRoutines();

    frmMenuUtama = new TfrmMenuUtama;
    KyDB = new TKyDB(&app);
    // KY_CHECK_INSTALL=1: report where the shipped files were looked for and
    // end without showing the window (exit status 1 when something is missing).
    if (qEnvironmentVariableIntValue("KY_CHECK_INSTALL") == 1) {
        const QStringList missing = MissingShippedFiles();
        QTextStream out(stdout);
        out << "report: " << ReportPath << "\nimages: " << ImagePath << "\nbuiltin: " << KyDB->BuiltinFile()
            << "\nsettings: " << KyDB->SettingFile() << "\n";
        for (const QString &m : missing)
            out << "missing: " << m << "\n";
        delete frmMenuUtama;
        return missing.isEmpty() ? 0 : 1;
    }
    frmMenuUtama->show();
    const int rc = app.exec();
    delete frmMenuUtama;
    delete KyDB;
    KyDB = nullptr;
    return rc;
}
