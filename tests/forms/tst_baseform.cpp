/*
 * Tests the base forms' keyboard handling, title panel, closing, registration and button glyphs.
 * EntryWindow builds a shown, active TfrmBase with two line edits and a grid, in which Enter, Tab
 * and their modifiers are pressed and the focused widget is checked by object name. The dialog and
 * entry-form tests build TfrmDialog and TfrmTransaksi, add fields to their data panels, and check
 * first focus, tab order, Esc, Ctrl+S and Batal. Closing tests hold forms in QPointer and deliver
 * deferred deletes, so a null pointer proves the window freed itself. cleanup delivers leftover
 * deferred deletes after each test.
 */
#include "BaseForm.h"
#include "DialogUnit.h"
#include "MenuUtama.h"
#include "TransaksiForm.h"
#include "WindowRegistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// The base forms: keys, titles, closing, window state and the entry form's
// buttons.
class tst_BaseForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void enterMovesFocus_data();
    void enterMovesFocus();
    void enterInListGridActsAsTab();
    void enterPressesAButtonAndCtrlEnterBreaksAMemoLine();
    void tabLeavesAMemo_data();
    void tabLeavesAMemo();
    void dialogOpensOnItsFirstFieldWithButtonsLast_data();
    void dialogOpensOnItsFirstFieldWithButtonsLast();
    void escClosesAndFreesTheWindow();
    void escInDialogCancels();
    void registeredWithOwnerUntilDestroyed();
    void title_data();
    void title();
    void titleFromAction();
    void windowStateKeptWhileAChildIsMaximised();
    void destroyResetsCursor();
    void ctrlSOnlyWithUsableSaveButton_data();
    void ctrlSOnlyWithUsableSaveButton();
    void batalClosesEvenAfterEntry();
    void buttonGlyphs();
};

namespace {

// A window with two edits and a grid, shown and focused as a user would have it.
struct EntryWindow
{
    // A QPointer, so a test and the destructor can tell when the form has already deleted itself.
    QPointer<TfrmBase> form;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QTableView *grid = nullptr;
    // The destructor deletes the form in its body, before this member is destroyed, so the grid
    // never holds a freed model.
    QStandardItemModel model{3, 3};

    EntryWindow()
    {
        form = CreateForm<TfrmBase>();
        first = new QLineEdit(form);
        first->setObjectName(QStringLiteral("first"));
        second = new QLineEdit(form);
        second->setObjectName(QStringLiteral("second"));
        grid = new QTableView(form);
        grid->setModel(&model);
        // Created and laid out as first, second, grid, which is the focus order the key tests
        // expect.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(grid)})
            form->FormLayout()->addWidget(w);
        form->show();
        form->activateWindow();
        // Key clicks and focusWidget only behave as for a user once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    // If the form already deleted itself, the pointer is null and this deletes nothing.
    ~EntryWindow() { delete form.data(); }
};

} // namespace

void tst_BaseForm::cleanup()
{
    // Frees windows that closed through deleteLater during the test, so none lingers into the next
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_BaseForm::enterMovesFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    QTest::newRow("Enter moves to the next control") << "first" << int(Qt::Key_Return) << 0 << "second";
    // Keypad Enter carries KeypadModifier and must act like Return.
    QTest::newRow("keypad Enter too") << "first" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "second";
    QTest::newRow("Shift+Enter moves back") << "second" << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                            << "first";
    // With Ctrl the form leaves the key alone and focus stays on first.
    QTest::newRow("Ctrl+Enter is not touched") << "first" << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                               << "first";
}

void tst_BaseForm::enterMovesFocus()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    EntryWindow w;
    auto *start = w.form->findChild<QLineEdit *>(from);
    start->setFocus();
    // The data columns store ints; they are cast back to Qt's key and modifier types here.
    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void tst_BaseForm::enterInListGridActsAsTab()
{
    EntryWindow w;
    w.grid->setFocus();
    // In the grid Enter moves the current cell from row 1 column 0 to row 1 column 1 while the
    // grid keeps focus.
    w.grid->setCurrentIndex(w.model.index(1, 0));
    QTest::keyClick(w.grid, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.grid);
    QCOMPARE(w.grid->currentIndex(), w.model.index(1, 1));
}

void tst_BaseForm::enterPressesAButtonAndCtrlEnterBreaksAMemoLine()
{
    EntryWindow w;
    auto *memo = new QPlainTextEdit(w.form);
    auto *button = new QPushButton(QStringLiteral("Simpan"), w.form);
    w.form->FormLayout()->addWidget(memo);
    w.form->FormLayout()->addWidget(button);
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Lets the layout show the new widgets; a hidden widget cannot take focus.
    QCoreApplication::processEvents(); // the layout shows what it was given
    memo->setFocus();
    QTest::keyClicks(memo, "Jl. Merdeka 1");
    // Ctrl+Return breaks the line inside the memo, giving "\n" in its text.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, "Bandung");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Jl. Merdeka 1\nBandung"));
    QCOMPARE(QApplication::focusWidget(), memo);
    // A plain Enter leaves the memo without clicking the button it lands on.
    QTest::keyClick(memo, Qt::Key_Return); // a plain Enter moves on
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(clicks, 0);
    // Enter on a focused button clicks it once and keeps focus there.
    QTest::keyClick(button, Qt::Key_Return); // and presses the focused button
    QCOMPARE(clicks, 1);
    QCOMPARE(QApplication::focusWidget(), button);
}

void tst_BaseForm::tabLeavesAMemo_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focused");
    // Tab goes to "after", Backtab back to "second", and Ctrl+Tab types a tab into the memo and
    // stays.
    QTest::newRow("Tab moves on") << int(Qt::Key_Tab) << 0 << "Jl. Merdeka" << "after";
    QTest::newRow("Shift+Tab moves back") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Jl. Merdeka" << "second";
    QTest::newRow("Ctrl+Tab puts a tab in") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Jl. Merdeka\t"
                                            << "memo";
}

void tst_BaseForm::tabLeavesAMemo()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, focused);
    EntryWindow w;
    for (const char *name : {"memo", "after"}) {
        QWidget *e = QLatin1String(name) == QLatin1String("memo") ? static_cast<QWidget *>(new QPlainTextEdit(w.form))
                                                                  : new QLineEdit(w.form);
        e->setObjectName(QLatin1String(name));
        // Both are placed before the grid, but made after it, hence the explicit tab order below.
        w.form->FormLayout()->insertWidget(w.form->FormLayout()->indexOf(w.grid), e);
    }
    QWidget::setTabOrder(w.second, w.form->findChild<QWidget *>("memo"));
    QWidget::setTabOrder(w.form->findChild<QWidget *>("memo"), w.form->findChild<QWidget *>("after"));
    QCoreApplication::processEvents();
    auto *memo = w.form->findChild<QPlainTextEdit *>("memo");
    memo->setFocus();
    QTest::keyClicks(memo, "Jl. Merdeka");
    QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(memo->toPlainText(), text);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void tst_BaseForm::dialogOpensOnItsFirstFieldWithButtonsLast_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("OK/Cancel dialog") << true;
    QTest::newRow("entry form") << false;
}

// The dialog's own fields are made after its buttons, as every dialog of the
// program makes them; still the focus starts in the first field and Tab and
// Enter go through the fields before the buttons.
void tst_BaseForm::dialogOpensOnItsFirstFieldWithButtonsLast()
{
    QFETCH(bool, dialog);
    QPointer<TfrmBase> form;
    QWidget *area = nullptr;
    QStringList buttons;
    if (dialog) {
        auto *d = CreateForm<TfrmDialog>();
        // Each form's data area and the buttons that must follow its fields in tab order.
        area = d->pnlData;
        buttons = QStringList{"btnOK", "btnBatal"};
        form = d;
    } else {
        auto *t = CreateForm<TfrmTransaksi>();
        area = t->pnlTrans;
        buttons = QStringList{"btnSimpan", "btnBatal"};
        form = t;
    }
    // The fields are made after the form's buttons, so creation order alone would put the buttons
    // first.
    auto *rows = new QFormLayout(area);
    for (const char *name : {"edtNama", "edtAlamat"}) {
        auto *edit = new QLineEdit(area);
        edit->setObjectName(QLatin1String(name));
        rows->addRow(QLatin1String(name), edit);
    }
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtNama"));
    QStringList order;
    // Three Tabs from edtNama must reach edtAlamat and then the two buttons in order.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList{"edtAlamat"} + buttons);
    delete form.data();
}

void tst_BaseForm::escClosesAndFreesTheWindow()
{
    EntryWindow w;
    int clicks = 0;
    // Esc works through a click of btnClose, counted once; after deferred deletes the form is
    // gone.
    connect(w.form->btnClose, &QToolButton::clicked, [&] { ++clicks; });
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Escape);
    QCOMPARE(clicks, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.form.isNull());
}

void tst_BaseForm::escInDialogCancels()
{
    QPointer<TfrmDialog> dlg = CreateForm<TfrmDialog>();
    QSignalSpy finished(dlg.data(), &QDialog::finished);
    dlg->open();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // A dialog shows no title panel.
    QVERIFY(dlg->pnlTitle->isHidden());
    // Esc cancels even with the OK button focused: finished fires once with Rejected, and the
    // dialog deletes itself.
    QTest::keyClick(dlg->btnOK, Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dlg.isNull());
}

void tst_BaseForm::registeredWithOwnerUntilDestroyed()
{
    auto *shown = CreateForm<TfrmBase>();
    // Made with no owner; OwnerOf confirms it, and the checks below treat it as the pick window.
    auto *pick = CreateForm<TfrmBase>(nullptr, nullptr);
    // With true only the owned form is found: once shown is deleted, only the false search still
    // finds the pick window.
    QVERIFY(IsFormOpen(QStringLiteral("TfrmBase"), qApp, true));
    QCOMPARE(TWindowRegistry::OwnerOf(pick), nullptr);
    delete shown;
    QVERIFY(!IsFormOpen(QStringLiteral("TfrmBase"), qApp, true));
    QVERIFY(IsFormOpen(QStringLiteral("TfrmBase"), qApp, false)); // the pick window
    delete pick;
    QVERIFY(!IsFormOpen(QStringLiteral("TfrmBase"), qApp, false));
}

void tst_BaseForm::title_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("height");
    // With an image list the caption gets nine leading spaces and the panel is 36 high; without
    // one, three spaces and 30.
    QTest::newRow("with image list") << "Data Karyawan" << true << "         Data Karyawan"
                                     << "         Data Karyawan" << 36;
    QTest::newRow("without image list") << "Data Karyawan" << false << "   Data Karyawan" << "   Data Karyawan"
                                        << 30;
    // Caption doubles "&" so it is not taken as a mnemonic; the shown text keeps a single one.
    QTest::newRow("ampersand shows as itself") << "Tunjangan & Potongan" << false
                                               << "   Tunjangan && Potongan" << "   Tunjangan & Potongan" << 30;
}

void tst_BaseForm::title()
{
    QFETCH(QString, caption);
    QFETCH(bool, withImages);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, height);
    std::unique_ptr<TfrmBase> form(CreateForm<TfrmBase>());
    TImageList images(QSize(32, 32));
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);
    // Index 0 selects the red image added above.
    form->SetJudul(form->pnlTitle, caption, withImages ? &images : nullptr, 0);
    QCOMPARE(form->pnlTitle->Caption(), text);
    QCOMPARE(form->pnlTitle->ShownText(), shown);
    QCOMPARE(form->pnlTitle->height(), height);
    auto *picture = form->pnlTitle->findChild<QLabel *>(QStringLiteral("imgJudul"));
    QCOMPARE(picture != nullptr, withImages);
    if (picture) {
        // The picture sits 2 pixels in from the corner at its 32 by 32 size, and its centre pixel
        // is the red of the list.
        QCOMPARE(picture->geometry(), QRect(2, 2, 32, 32));
        QCOMPARE(picture->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    }
}

void tst_BaseForm::titleFromAction()
{
    std::unique_ptr<TfrmBase> form(CreateForm<TfrmBase>());
    form->setWindowTitle(QStringLiteral("Data Shift"));
    TImageList images(QSize(32, 32));
    QAction action(QStringLiteral("Shift"));
    // Index -1 sets no particular picture, yet the action carries an image list, so the title gets
    // the nine-space padding.
    SetActionImage(&action, &images, -1);
    form->SetJudulAction(&action);
    QCOMPARE(form->FMenuAction.data(), &action);
    // The caption comes from the window title "Data Shift", not from the action's text "Shift".
    QCOMPARE(form->pnlTitle->Caption(), QStringLiteral("         Data Shift"));
    // The panel keeps the program's colours.
    QCOMPARE(form->pnlTitle->Color(), QColor(47, 48, 48));
    QCOMPARE(form->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
}

void tst_BaseForm::windowStateKeptWhileAChildIsMaximised()
{
    TfrmMenuUtama main;
    auto *first = CreateForm<TfrmBase>();
    // Alone, a form maximises as asked.
    first->SetWindowState(Qt::WindowMaximized);
    QCOMPARE(first->windowState(), Qt::WindowStates(Qt::WindowMaximized));
    main.AddMdiChild(first);

    auto *second = CreateForm<TfrmBase>();
    second->SetWindowState(Qt::WindowMaximized);
    // With the first form added as an MDI child of the main window, the same call leaves the
    // second form unmaximised.
    QCOMPARE(second->windowState(), Qt::WindowStates(Qt::WindowNoState));
    delete second;
}

void tst_BaseForm::destroyResetsCursor()
{
    auto *form = CreateForm<TfrmBase>();
    // Two nested override cursors; destroying the form must clear both, leaving none.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    delete form;
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_BaseForm::ctrlSOnlyWithUsableSaveButton_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("clicks");
    // Ctrl+S clicks Simpan only when the button is enabled and visible.
    QTest::newRow("enabled and visible: saves") << true << false << 1;
    QTest::newRow("disabled: nothing") << false << false << 0;
    QTest::newRow("hidden: nothing") << true << true << 0;
}

void tst_BaseForm::ctrlSOnlyWithUsableSaveButton()
{
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    QFETCH(int, clicks);
    QPointer<TfrmTransaksi> form = CreateForm<TfrmTransaksi>();
    auto *edit = new QLineEdit(form->pnlTrans);
    (new QVBoxLayout(form->pnlTrans))->addWidget(edit);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    edit->setFocus();
    // Focusing a field in the data panel marks the form as entered before Ctrl+S is tried.
    QVERIFY(form->FEntered);
    form->btnSimpan->setEnabled(enabled);
    form->btnSimpan->setHidden(hidden);
    int saved = 0;
    connect(form->btnSimpan, &QPushButton::clicked, [&] { ++saved; });
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved, clicks);
    delete form.data();
}

void tst_BaseForm::batalClosesEvenAfterEntry()
{
    QPointer<TfrmTransaksi> form = CreateForm<TfrmTransaksi>();
    QSignalSpy finished(form.data(), &QDialog::finished);
    form->open();
    // Even with FEntered set, Batal rejects the form and the form deletes itself.
    form->FEntered = true;
    form->btnBatal->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
}

void tst_BaseForm::buttonGlyphs()
{
    // The button image list must hold at least 25 glyphs.
    QVERIFY(ilBtn().Count() >= 25);
    std::unique_ptr<TfrmDialog> dlg(CreateForm<TfrmDialog>());
    QVERIFY(!dlg->btnOK->icon().isNull());
    QVERIFY(!dlg->btnBatal->icon().isNull());
    QVERIFY(!dlg->btnClose->icon().isNull());
    // The disabled look is the grey of the glyph.
    const QImage disabled = dlg->btnOK->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            const QColor c = disabled.pixelColor(x, y);
            if (c.alpha() == 255)
                QVERIFY(c.red() == c.green() && c.green() == c.blue());
        }
}

QTEST_MAIN(tst_BaseForm)
#include "tst_baseform.moc"
