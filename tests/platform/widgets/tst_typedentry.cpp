/*
 * Tests the typed-entry parsers ParseTypedDate and ParseTypedTime directly, then the DatePicker
 * and TimeEdit editors through real key presses inside a Window that places each editor between
 * two line edits, so focus moves can be seen. Parser rows pass a fixed reference date so that
 * partial dates resolve the same way every time. Widget tests set a starting value silently, so
 * only the user's own typing counts as a change. Each editor is made on the heap and added to
 * Window's layout, which parents it to the top widget, so it is deleted with the Window.
 */
#include "datacontrols.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

/// Dates and times typed as digits, and the keys of the date and time
/// editors: the calendar keys, Up and Down moving between fields.
class tst_TypedEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseDate_data();
    void parseDate();
    void parseTime_data();
    void parseTime();
    void typedDate_data();
    void typedDate();
    void typedTime_data();
    void typedTime();
    void calendarKeys_data();
    void calendarKeys();
    void arrowsMoveBetweenFields_data();
    void arrowsMoveBetweenFields();
};

namespace {

/// A shown window with the editor under test between two line edits.
struct Window
{
    QWidget top;
    // Takes focus when Up leaves the editor backwards.
    QLineEdit before;
    // Takes focus when Tab or Down leaves the editor.
    QLineEdit after;
    // Key clicks go to the focused widget, so the window is made active before the editor takes
    // focus.
    explicit Window(QWidget *editor)
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(&before);
        layout->addWidget(editor);
        layout->addWidget(&after);
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        editor->setFocus();
    }
};

// The text field inside the spin box, used to read exactly what was typed before it is
// reformatted.
QLineEdit *lineOf(QAbstractSpinBox *box)
{
    return box->findChild<QLineEdit *>();
}

} // namespace

void tst_TypedEntry::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    // Reference: 20 March 2026.
    QTest::newRow("ddMMyyyy") << "14122026" << QDate(2026, 12, 14);
    QTest::newRow("slashes") << "14/12/2026" << QDate(2026, 12, 14);
    QTest::newRow("dashes, one-digit day and month") << "1-2-2026" << QDate(2026, 2, 1);
    QTest::newRow("dots, two-digit year") << "14.12.26" << QDate(2026, 12, 14);
    QTest::newRow("ddMMyy") << "141226" << QDate(2026, 12, 14);
    // With 2026 as reference, a two-digit year stays in this century only up to twenty years
    // ahead: 80 would give 2080, which is too far, so it becomes 1980; 46 gives 2046, exactly
    // twenty ahead, and stays.
    QTest::newRow("two-digit year far ahead is last century") << "010180" << QDate(1980, 1, 1);
    QTest::newRow("two-digit year within twenty years ahead") << "010146" << QDate(2046, 1, 1);
    QTest::newRow("ddMM takes the reference year") << "1412" << QDate(2026, 12, 14);
    QTest::newRow("day only takes the reference month") << "5" << QDate(2026, 3, 5);
    QTest::newRow("day and month split") << "14/12" << QDate(2026, 12, 14);
    QTest::newRow("leap day") << "29022024" << QDate(2024, 2, 29);
    // An impossible date gives a null QDate rather than rolling over into March.
    QTest::newRow("no such day") << "31022026" << QDate();
    QTest::newRow("month 13") << "01132026" << QDate();
    // Seven digits fit no form.
    QTest::newRow("odd digit count") << "1412202" << QDate();
    QTest::newRow("letters") << "14 Des" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void tst_TypedEntry::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // Every row uses the same reference date.
    QCOMPARE(ParseTypedDate(text, QDate(2026, 3, 20)), expected);
}

void tst_TypedEntry::parseTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("HHmm") << "0700" << QTime(7, 0);
    QTest::newRow("HHmm evening") << "2100" << QTime(21, 0);
    QTest::newRow("Hmm") << "730" << QTime(7, 30);
    QTest::newRow("hour only") << "7" << QTime(7, 0);
    QTest::newRow("colon") << "7:00" << QTime(7, 0);
    QTest::newRow("dot") << "21.30" << QTime(21, 30);
    QTest::newRow("midnight") << "0000" << QTime(0, 0);
    // Hour 24 and minute 60 are out of range and give a null QTime.
    QTest::newRow("hour 24") << "2400" << QTime();
    QTest::newRow("minute 60") << "0760" << QTime();
    QTest::newRow("five digits") << "07000" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void tst_TypedEntry::parseTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    QCOMPARE(ParseTypedTime(text), expected);
}

void tst_TypedEntry::typedDate_data()
{
    QTest::addColumn<bool>("blank");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("leaveBy");
    QTest::addColumn<QDate>("expected");
    // The starting date when blank is false; a failed parse must leave it.
    const QDate shown(2026, 5, 12);
    QTest::newRow("digits into an empty field, Tab") << true << "14122026" << int(Qt::Key_Tab) << QDate(2026, 12, 14);
    QTest::newRow("slashes, Enter") << false << "14/12/2026" << int(Qt::Key_Return) << QDate(2026, 12, 14);
    QTest::newRow("day and month, Tab") << false << "0106" << int(Qt::Key_Tab) << QDate(2026, 6, 1);
    // A date that does not exist keeps what was there before: the shown date, or blank.
    QTest::newRow("no such day keeps the date") << false << "31022026" << int(Qt::Key_Tab) << shown;
    QTest::newRow("no such day keeps the field empty") << true << "310226" << int(Qt::Key_Tab) << QDate();
    // leaveBy 0 presses no key: eight digits already make a full date, which is taken as typed.
    QTest::newRow("full date taken without leaving") << false << "14122026" << 0 << QDate(2026, 12, 14);
}

void tst_TypedEntry::typedDate()
{
    QFETCH(bool, blank);
    QFETCH(QString, keys);
    QFETCH(int, leaveBy);
    QFETCH(QDate, expected);
    auto *picker = new DatePicker;
    // After leaving, the field shows this long format with Indonesian month names.
    picker->SetLongDateFormat(QStringLiteral("dd MMMM yyyy"), QLocale(QLocale::Indonesian, QLocale::Indonesia));
    picker->AllowBlank();
    if (blank)
        picker->SetBlankSilently();
    else
        picker->SetDateSilently(QDate(2026, 5, 12));
    Window w(picker);
    QSignalSpy changed(picker, &DatePicker::UserChanged);

    // The first digit stays in the field, and so does the rest as typed.
    QTest::keyClicks(picker, keys.left(1));
    QCOMPARE(lineOf(picker)->text(), keys.left(1));
    QTest::keyClicks(picker, keys.mid(1));
    QCOMPARE(lineOf(picker)->text(), keys);
    if (leaveBy)
        QTest::keyClick(picker, Qt::Key(leaveBy));

    if (expected.isValid()) {
        QCOMPARE(picker->date(), expected);
        if (leaveBy)
            QCOMPARE(lineOf(picker)->text(), QLocale(QLocale::Indonesian).toString(expected, "dd MMMM yyyy"));
    } else {
        QVERIFY(picker->IsBlank());
    }
    // One UserChanged only when the result is valid and differs from 12 May 2026; a blank start
    // that gets a valid date counts too.
    QCOMPARE(changed.count(), expected.isValid() && expected != QDate(2026, 5, 12) ? 1 : 0);
}

void tst_TypedEntry::typedTime_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("0700") << "0700" << QTime(7, 0);
    QTest::newRow("7:00") << "7:00" << QTime(7, 0);
    QTest::newRow("2100") << "2100" << QTime(21, 0);
    QTest::newRow("hour only") << "9" << QTime(9, 0);
    // 2500 is not a valid time, so the time set before typing stays.
    QTest::newRow("no such time keeps the old one") << "2500" << QTime(8, 15);
}

void tst_TypedEntry::typedTime()
{
    QFETCH(QString, keys);
    QFETCH(QTime, expected);
    auto *edit = new TimeEdit;
    edit->setTime(QTime(8, 15));
    Window w(edit);
    QTest::keyClicks(edit, keys);
    QCOMPARE(lineOf(edit)->text(), keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->time(), expected);
    // Leaving reformats to HH:mm; for example, 9 becomes 09:00.
    QCOMPARE(lineOf(edit)->text(), expected.toString(QStringLiteral("HH:mm")));
    // Tab moves focus on to the next line edit.
    QVERIFY(w.after.hasFocus());
}

void tst_TypedEntry::calendarKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    // F4 and Alt+Down open the calendar; plain Down is kept for moving between fields.
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << true;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
    QTest::newRow("Down alone") << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
}

void tst_TypedEntry::calendarKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    auto *picker = new DatePicker;
    picker->SetDateSilently(QDate(2026, 5, 12));
    Window w(picker);
    QTest::keyClick(picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCalendarWidget *calendar = picker->calendarWidget();
    QCOMPARE(calendar->isVisible(), opens);
    if (!opens)
        return;
    // The calendar opens on the current date.
    QCOMPARE(calendar->selectedDate(), QDate(2026, 5, 12));
    // A day picked in the calendar with the keys.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Right);
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    QCOMPARE(picker->date(), QDate(2026, 5, 13));
}

void tst_TypedEntry::arrowsMoveBetweenFields_data()
{
    QTest::addColumn<bool>("time");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("step");
    QTest::newRow("date: Down to the next field") << false << int(Qt::Key_Down) << int(Qt::NoModifier) << "after" << 0;
    QTest::newRow("date: Up to the previous field") << false << int(Qt::Key_Up) << int(Qt::NoModifier) << "before" << 0;
    QTest::newRow("date: Ctrl+Up steps the day") << false << int(Qt::Key_Up) << int(Qt::ControlModifier) << "editor" << 1;
    QTest::newRow("time: Down to the next field") << true << int(Qt::Key_Down) << int(Qt::NoModifier) << "after" << 0;
    QTest::newRow("time: Ctrl+Down steps the hour") << true << int(Qt::Key_Down) << int(Qt::ControlModifier) << "editor" << -1;
}

void tst_TypedEntry::arrowsMoveBetweenFields()
{
    QFETCH(bool, time);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focused);
    QFETCH(int, step);
    QDateTimeEdit *editor = nullptr;
    if (time) {
        editor = new TimeEdit;
        editor->setTime(QTime(8, 15));
    } else {
        auto *picker = new DatePicker;
        picker->SetDateSilently(QDate(2026, 5, 12));
        editor = picker;
    }
    Window w(editor);
    // With the first section current, a Ctrl step changes it: the rows expect one day for the date
    // and one hour for the time.
    editor->setCurrentSectionIndex(0);
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Maps the focused name to a widget; any other name means the editor itself.
    QWidget *expected = focused == "after" ? &w.after : focused == "before" ? static_cast<QWidget *>(&w.before) : editor;
    // Focus may rest on a child of the expected widget, such as the spin box's line edit.
    QVERIFY(expected->hasFocus() || expected->isAncestorOf(QApplication::focusWidget()));
    // Rows with step 0 check that the value stayed; the others expect one day forward or one hour
    // back, from 8:15 to 7:15.
    if (time)
        QCOMPARE(editor->time(), QTime(8, 15).addSecs(step * 3600));
    else
        QCOMPARE(editor->date(), QDate(2026, 5, 12).addDays(step));
}

QTEST_MAIN(tst_TypedEntry)
#include "tst_typedentry.moc"
