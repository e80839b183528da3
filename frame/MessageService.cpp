#include "MessageService.h"

#include "KyFunctions.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace {

class BoxMessageService : public IMessageService
{
public:
    bool Show(Kind kind, const QString &text) override { return ask(kind, text, false); }
    bool ConfirmYesDefault(const QString &text) override { return ask(Confirm, text, true); }

private:
    static bool ask(Kind kind, const QString &text, bool yesDefault)
    {
        QMessageBox *box = NewMessageBox(QApplication::activeWindow(), kind, text, yesDefault);
        box->exec();
        const bool yes = kind != Confirm || box->clickedButton() == box->button(QMessageBox::Yes);
        delete box;
        return yes;
    }
};

IMessageService *s_service = nullptr;

// The Indonesian texts of the standard buttons and of the file dialog Qt
// draws itself, by Qt's translation context and source text.
class IndonesianTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts = table();
        return texts.value(QByteArray(context) + '\x04' + sourceText);
    }

private:
    static QHash<QByteArray, QString> table()
    {
        struct Entry
        {
            const char *context;
            const char *source;
            const char *text;
        };
        static const Entry entries[] = {
            {"QPlatformTheme", "OK", "OK"},
            {"QPlatformTheme", "&Yes", "&Ya"},
            {"QPlatformTheme", "&No", "&Tidak"},
            {"QPlatformTheme", "Cancel", "Batal"},
            {"QPlatformTheme", "&Cancel", "&Batal"},
            {"QPlatformTheme", "Save", "Simpan"},
            {"QPlatformTheme", "&Save", "&Simpan"},
            {"QPlatformTheme", "Save All", "Simpan Semua"},
            {"QPlatformTheme", "Open", "Buka"},
            {"QPlatformTheme", "Close", "Tutup"},
            {"QPlatformTheme", "&Close", "&Tutup"},
            {"QPlatformTheme", "Discard", "Buang"},
            {"QPlatformTheme", "Don't Save", "Jangan Simpan"},
            {"QPlatformTheme", "Close without Saving", "Tutup tanpa Menyimpan"},
            {"QPlatformTheme", "Apply", "Terapkan"},
            {"QPlatformTheme", "Reset", "Atur Ulang"},
            {"QPlatformTheme", "Restore Defaults", "Kembalikan Semula"},
            {"QPlatformTheme", "Help", "Bantuan"},
            {"QPlatformTheme", "Yes to &All", "Ya untuk &Semua"},
            {"QPlatformTheme", "N&o to All", "&Tidak untuk Semua"},
            {"QPlatformTheme", "Abort", "Hentikan"},
            {"QPlatformTheme", "Retry", "Coba Lagi"},
            {"QPlatformTheme", "Ignore", "Abaikan"},
            {"QFileDialog", "Look in:", "Lihat di:"},
            {"QFileDialog", "File &name:", "&Nama file:"},
            {"QFileDialog", "File name:", "Nama file:"},
            {"QFileDialog", "Files of type:", "Jenis file:"},
            {"QFileDialog", "Directory:", "Folder:"},
            {"QFileDialog", "&Open", "&Buka"},
            {"QFileDialog", "&Save", "&Simpan"},
            {"QFileDialog", "&Choose", "&Pilih"},
            {"QFileDialog", "Open", "Buka"},
            {"QFileDialog", "Save As", "Simpan Sebagai"},
            {"QFileDialog", "Find Directory", "Pilih Folder"},
            {"QFileDialog", "Back", "Kembali"},
            {"QFileDialog", "Forward", "Maju"},
            {"QFileDialog", "Parent Directory", "Folder Induk"},
            {"QFileDialog", "Create New Folder", "Buat Folder Baru"},
            {"QFileDialog", "List View", "Tampilan Daftar"},
            {"QFileDialog", "Detail View", "Tampilan Rinci"},
            {"QFileDialog", "New Folder", "Folder Baru"},
            {"QFileDialog", "&New Folder", "Folder &Baru"},
            {"QFileDialog", "&Delete", "&Hapus"},
            {"QFileDialog", "&Rename", "&Ganti Nama"},
            {"QFileDialog", "Show &hidden files", "Tampilkan file &tersembunyi"},
            {"QFileDialog", "Recent Places", "Tempat Terakhir"},
            {"QFileDialog", "Sidebar", "Panel Samping"},
            {"QFileDialog", "Go back", "Kembali"},
            {"QFileDialog", "Go forward", "Maju"},
            {"QFileDialog", "Go to the parent directory", "Ke folder induk"},
            {"QFileDialog", "Create a New Folder", "Buat folder baru"},
            {"QFileDialog", "Change to list view mode", "Tampilkan sebagai daftar"},
            {"QFileDialog", "Change to detail view mode", "Tampilkan dengan rincian"},
            {"QFileDialog", "All Files (*)", "Semua File (*)"},
            {"QFileDialog", "All files (*)", "Semua file (*)"},
            {"QFileDialog", "Directories", "Folder"},
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 sudah ada.\nGanti file itu?"},
            {"QFileDialog", "Are you sure you want to delete '%1'?", "Yakin menghapus '%1'?"},
            {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
             "'%1' dilindungi dari penulisan.\nTetap hapus?"},
            {"QFileDialog", "Could not delete directory.", "Folder tidak dapat dihapus."},
            {"QFileDialog",
             "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\nFile tidak ditemukan.\nPeriksa lagi nama file yang diberikan."},
            {"QFileDialog",
             "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
             "%1\nFolder tidak ditemukan.\nPeriksa lagi nama folder yang diberikan."},
            {"QFileSystemModel", "Name", "Nama"},
            {"QFileSystemModel", "Size", "Ukuran"},
            {"QFileSystemModel", "Type", "Jenis"},
            {"QFileSystemModel", "Date Modified", "Tanggal Diubah"},
            {"QFileSystemModel", "My Computer", "Komputer"},
            {"QFileSystemModel", "Computer", "Komputer"},
            {"QAbstractFileIconProvider", "Folder", "Folder"},
            {"QAbstractFileIconProvider", "%1 File", "File %1"},
            {"QAbstractFileIconProvider", "File", "File"},
            {"QAbstractFileIconProvider", "Drive", "Drive"},
        };
        QHash<QByteArray, QString> out;
        for (const Entry &e : entries)
            out.insert(QByteArray(e.context) + '\x04' + e.source, QString::fromUtf8(e.text));
        return out;
    }
};

} // namespace

QMessageBox *NewMessageBox(QWidget *parent, IMessageService::Kind kind, const QString &text, bool yesDefault)
{
    static const QMessageBox::Icon icons[] = {QMessageBox::Question, QMessageBox::Information,
                                              QMessageBox::Warning, QMessageBox::Critical};
    auto *box = new QMessageBox(icons[kind], QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                                parent);
    if (kind == IMessageService::Confirm) {
        QPushButton *yes = box->addButton(QMessageBox::Yes);
        QPushButton *no = box->addButton(QMessageBox::No);
        yes->setText(QStringLiteral("&Ya"));
        no->setText(QStringLiteral("&Tidak"));
        box->setDefaultButton(yesDefault ? yes : no);
        box->setEscapeButton(no);
    } else {
        box->addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    return box;
}

void UseIndonesian()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    SetIndonesianDateNames();
    static IndonesianTexts own;
    static QTranslator qt;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The last one installed is asked first: Qt's own file, where the system
    // has it, before the program's list.
    QCoreApplication::installTranslator(&own);
    if (qt.load(QLocale(QLocale::Indonesian, QLocale::Indonesia), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
}

void SetMessageService(IMessageService *service)
{
    s_service = service;
}

IMessageService &MessageService()
{
    static BoxMessageService boxes;
    return s_service ? *s_service : boxes;
}
