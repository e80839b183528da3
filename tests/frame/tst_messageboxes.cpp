#include "KyComponents.h"
#include "KyFunctions.h"
#include "MessageService.h"

#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The program's message boxes as the user answers them with the keys, and
// the Indonesian texts of the dialogs Qt draws itself.
class tst_MessageBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UseIndonesian(); }
    void confirmationKeys_data();
    void confirmationKeys();
    void noticesHaveOneOk_data();
    void noticesHaveOneOk();
    void qtButtonsInIndonesian_data();
    void qtButtonsInIndonesian();
    void fileDialogInIndonesian_data();
    void fileDialogInIndonesian();
    void numbersAndDatesInIndonesian_data();
    void numbersAndDatesInIndonesian();

private:
    /// Presses Key on the box that opens next; the box's button texts (without
    /// the mnemonic marks) are left in m_buttons.
    void pressOnNextBox(int key);
    QStringList m_buttons;
};

namespace {

QString shown(const QString &text)
{
    QString out = text;
    return out.remove(QLatin1Char('&'));
}

QStringList buttonTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList out;
    for (QAbstractButton *b : buttons)
        out << shown(b->text());
    out.sort();
    return out;
}

} // namespace

void tst_MessageBoxes::pressOnNextBox(int key)
{
    m_buttons.clear();
    QTimer::singleShot(0, this, [this, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        m_buttons = buttonTexts(box->buttons());
        box->grab().save(QDir::temp().filePath(QStringLiteral("frame-messagebox.png")));
        QTest::keyClick(box, Qt::Key(key));
    });
}

void tst_MessageBoxes::confirmationKeys_data()
{
    QTest::addColumn<bool>("yesDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter gives Tidak") << false << int(Qt::Key_Return) << false;
    QTest::newRow("Enter gives Ya where Tidak would end something") << true << int(Qt::Key_Return) << true;
    QTest::newRow("Esc gives Tidak") << true << int(Qt::Key_Escape) << false;
    QTest::newRow("Y gives Ya") << false << int(Qt::Key_Y) << true;
    QTest::newRow("T gives Tidak") << true << int(Qt::Key_T) << false;
}

void tst_MessageBoxes::confirmationKeys()
{
    QFETCH(bool, yesDefault);
    QFETCH(int, key);
    QFETCH(bool, answer);
    pressOnNextBox(key);
    QCOMPARE(ConfirmMsg(QStringLiteral("Lanjutkan?"), yesDefault), answer);
    QCOMPARE(m_buttons, (QStringList{"Tidak", "Ya"}));
}

void tst_MessageBoxes::noticesHaveOneOk_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("information") << int(IMessageService::Info);
    QTest::newRow("warning") << int(IMessageService::Warning);
    QTest::newRow("error") << int(IMessageService::Error);
}

void tst_MessageBoxes::noticesHaveOneOk()
{
    QFETCH(int, kind);
    pressOnNextBox(Qt::Key_Return);
    QVERIFY(MessageService().Show(IMessageService::Kind(kind), QStringLiteral("Selesai")));
    QCOMPARE(m_buttons, QStringList{"OK"});
}

void tst_MessageBoxes::qtButtonsInIndonesian_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("yes, no, cancel") << int(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel)
                                     << QStringList{"Batal", "Tidak", "Ya"};
    QTest::newRow("ok, cancel") << int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) << QStringList{"Batal", "OK"};
    QTest::newRow("save, discard") << int(QDialogButtonBox::Save | QDialogButtonBox::Discard)
                                   << QStringList{"Buang", "Simpan"};
    QTest::newRow("open, close") << int(QDialogButtonBox::Open | QDialogButtonBox::Close)
                                 << QStringList{"Buka", "Tutup"};
}

void tst_MessageBoxes::qtButtonsInIndonesian()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(buttons)};
    QCOMPARE(buttonTexts(box.buttons()), texts);
}

void tst_MessageBoxes::fileDialogInIndonesian_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open") << int(QFileDialog::AcceptOpen) << "Buka";
    QTest::newRow("save") << int(QFileDialog::AcceptSave) << "Simpan";
}

void tst_MessageBoxes::fileDialogInIndonesian()
{
    QFETCH(int, mode);
    QFETCH(QString, accept);
    QFileDialog dialog(nullptr, QStringLiteral("Pilih File"), QDir::tempPath(), QStringLiteral("Teks (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
    dialog.show();
    QStringList labels;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (!l->text().isEmpty())
            labels << shown(l->text());
    for (const QString &label : {"Lihat di:", "Nama file:", "Jenis file:"})
        QVERIFY2(labels.contains(label), qPrintable(labels.join(" | ")));
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QStringList expected{accept, "Batal"};
    expected.sort();
    QCOMPARE(buttonTexts(buttons->buttons()), expected);
    // No English left on the dialog's labels, buttons and tool tips.
    QStringList english;
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        const QString tip = w->toolTip();
        for (const char *word : {"Look in", "File name", "Files of type", "Open", "Save", "Cancel", "Back",
                                 "Forward", "Parent", "Create", "List View", "Detail View"})
            if (tip.contains(QLatin1String(word)))
                english << tip;
    }
    QCOMPARE(english, QStringList());
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("frame-filedialog-%1.png").arg(accept)));
    dialog.reject();
}

void tst_MessageBoxes::numbersAndDatesInIndonesian_data()
{
    // What a window shows through its fields' display formats, with no
    // locale of its own: the program's.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("money") << ",0." << QVariant(4500000.0) << "4.500.000";
    QTest::newRow("money as an exact decimal text") << ",0." << QVariant("4500000.4000") << "4.500.000";
    QTest::newRow("decimal comma") << "0.####" << QVariant(1234.5) << "1234,5";
    QTest::newRow("date with a month name") << "dd mmmm yyyy" << QVariant(QDate(2026, 12, 14)) << "14 Desember 2026";
    QTest::newRow("short month name") << "dd MMM yyyy" << QVariant(QDate(2026, 8, 5)) << "05 Agu 2026";
}

void tst_MessageBoxes::numbersAndDatesInIndonesian()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(FormatByDisplayFormat(format, value), shown);
    // Qt's own date texts (calendars, date boxes) agree.
    QCOMPARE(QLocale().monthName(12), QStringLiteral("Desember"));
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_messageboxes.moc"
