/*
 * Checks how a DataSet writes rows through the insert, modify and delete statements of an
 * UpdateSql, where :name binds the value being written and :OLD_name binds the value read before
 * the edit. initTestCase sets those statements once on m_upd. init rebuilds table emp with ids 1
 * to 3 and resets the refresh statement, which one test replaces, and every test opens the list
 * through OpenList so the same statements apply. After each write the tests read the table through
 * Db and check the data set's state, current row, buffer and events. The cases include failed
 * posts, lost connections and text the column cannot hold.
 */
#include "dataset.h"
#include "dberror.h"
#include "dbconnection.h"
#include "testdb.h"
#include "updatesql.h"

#include <QSqlQuery>
#include <QtTest>

/// Writing through a DataSet: post, cancel and delete through the window's
/// update statements with new and old values, failures that keep the edit,
/// the row read back after a post, and the order of the events.
class tst_DataSetEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void insertTakesServerIdAndRefreshedValues();
    void modifyFindsTheRowByItsOldKey();
    void cancel_data();
    void cancel();
    void deleteRemovesTheRow_data();
    void deleteRemovesTheRow();
    void failedPostKeepsTheEdit_data();
    void failedPostKeepsTheEdit();
    void errorHandlersMayReplaceTheFailure();
    void refreshStatementAnsweringManyRows();
    void movingAwayPostsOrDropsTheEdit();
    void eventsAndTheirOrder();
    void postWithoutStatementsFails();
    void lostLinkKeepsTheEditAndRelinks_data();
    void lostLinkKeepsTheEditAndRelinks();
    void lostLinkToAServerThatIsGone();
    void textTheColumnCannotHold_data();
    void textTheColumnCannotHold();
    void textRefusedInsideATransaction();

private:
    // Returns the statement's result as text, so a whole table can be compared as one GROUP_CONCAT
    // string.
    QString Db(const QString &sql) { return TestDb::Exec(sql, QStringLiteral("tst_datasetedit")).toString(); }
    void OpenList(DataSet &ds);
    DbConnection m_conn;
    // Shared by every test. init resets its refresh statement because
    // refreshStatementAnsweringManyRows replaces it.
    UpdateSql m_upd;
};

static const QString kDb = QStringLiteral("tst_datasetedit");
// note gets a server default and shout is computed by the server, so both can only be filled by
// reading the row back after a post.
static const QString kList = QStringLiteral("SELECT id, code, name, amount, note, UPPER(name) AS shout FROM emp");

void tst_DataSetEdit::initTestCase()
{
    TestDb::Recreate(kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
    // Neither id nor note is written, so the server picks id by AUTO_INCREMENT and fills note with
    // its default.
    m_upd.SetInsertSQL(QStringLiteral("INSERT INTO emp (code, name, amount) VALUES (:code, :name, :amount)"));
    // The row is found by its old code, so changing code itself still updates the right row.
    m_upd.SetModifySQL(QStringLiteral("UPDATE emp SET code = :code, name = :name, amount = :amount"
                                      " WHERE code = :OLD_code"));
    m_upd.SetDeleteSQL(QStringLiteral("DELETE FROM emp WHERE id = :OLD_id"));
}

void tst_DataSetEdit::cleanupTestCase()
{
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void tst_DataSetEdit::init()
{
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS emp"), kDb);
    // Because code is UNIQUE, a repeated code fails with the 1062 that the duplicate-key tests
    // expect. name is varchar(30), which is the limit the text tests check.
    TestDb::Exec(QStringLiteral("CREATE TABLE emp (id int NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                                " code varchar(10) NOT NULL UNIQUE, name varchar(30) NOT NULL DEFAULT '',"
                                " amount decimal(19,4), note varchar(20) DEFAULT 'from server')"), kDb);
    // Fixed ids 1 to 3 make the next AUTO_INCREMENT id 4, which the insert tests expect.
    TestDb::Exec(QStringLiteral("INSERT INTO emp (id, code, name, amount) VALUES"
                                " (1, 'A', 'ani', 10), (2, 'B', 'budi', 20), (3, 'C', 'citra', 30)"), kDb);
    // Reads back a single row by :id, so a new row is read once its server id is known.
    m_upd.SetRefreshSQL(QStringLiteral("SELECT id, code, name, amount, note, UPPER(name) AS shout"
                                       " FROM emp WHERE id = :id"));
}

void tst_DataSetEdit::OpenList(DataSet &ds)
{
    // Ordering by id fixes the record numbers: record 1 is A, 2 is B and 3 is C.
    ds.SetSQL(kList + QStringLiteral(" ORDER BY id"));
    ds.SetUpdateObject(&m_upd);
    ds.Open();
}

void tst_DataSetEdit::insertTakesServerIdAndRefreshedValues()
{
    DataSet ds(&m_conn);
    OpenList(ds);
    // Append adds the new row at the end and makes it current, so the count and the record number
    // are both 4 before anything is written.
    ds.Append();
    QCOMPARE(ds.State(), DataSetState::Insert);
    QCOMPARE(ds.RecordCount(), 4);
    QCOMPARE(ds.RecNo(), 4);
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("D"));
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("dedi"));
    // A value of 13 integer and 4 decimal digits, given as text, fills decimal(19,4) exactly, and
    // the table must hold it digit for digit.
    ds.FieldByName(QStringLiteral("amount"))->SetValue(QStringLiteral("1234567890123.4567"));
    ds.Post();
    QCOMPARE(ds.State(), DataSetState::Browse);
    QCOMPARE(ds.RecNo(), 4);
    // After the post the row takes the server's id 4, and the refreshed note and shout.
    QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    QCOMPARE(ds.FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("from server"));
    QCOMPARE(ds.FieldByName(QStringLiteral("shout"))->AsString(), QStringLiteral("DEDI"));
    QCOMPARE(Db(QStringLiteral("SELECT CONCAT(code, name, amount) FROM emp WHERE id = 4")),
             QStringLiteral("Ddedi1234567890123.4567"));
}

void tst_DataSetEdit::modifyFindsTheRowByItsOldKey()
{
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(2);
    ds.Edit();
    // Code is the very column the modify statement searches by, yet row 2 is still updated because
    // :OLD_code holds B.
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("B2"));
    // The quote and the backslash must reach the table as typed, and shout is read back
    // upper-cased.
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("o'brien \\ x"));
    ds.Post();
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(code, '=', name ORDER BY id) FROM emp")),
             QStringLiteral("A=ani,B2=o'brien \\ x,C=citra"));
    QCOMPARE(ds.FieldByName(QStringLiteral("shout"))->AsString(), QStringLiteral("O'BRIEN \\ X"));
}

void tst_DataSetEdit::cancel_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("edit") << false;
    QTest::newRow("insert") << true;
}

void tst_DataSetEdit::cancel()
{
    QFETCH(bool, inserting);
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(2);
    // Insert, unlike Append, places the new row at the current position, so it becomes record 2.
    inserting ? ds.Insert() : ds.Edit();
    QCOMPARE(ds.RecNo(), 2);
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("changed"));
    // Cancel discards either change. An inserted row is removed, bringing the count back to 3, and
    // an edited one gets budi back; record 2 is current in both cases.
    ds.Cancel();
    QCOMPARE(ds.State(), DataSetState::Browse);
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("budi"));
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM emp")), QStringLiteral("ani,budi,citra"));
}

void tst_DataSetEdit::deleteRemovesTheRow_data()
{
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("currentAfter");
    QTest::newRow("middle row: the next becomes current") << 2 << "A,C" << "C";
    QTest::newRow("last row: the new last becomes current") << 3 << "A,B" << "B";
}

void tst_DataSetEdit::deleteRemovesTheRow()
{
    QFETCH(int, recNo);
    QFETCH(QString, left);
    QFETCH(QString, currentAfter);
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(recNo);
    // After Delete the following row becomes current, or the new last row when the last one was
    // deleted.
    ds.Delete();
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("code"))->AsString(), currentAfter);
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(code ORDER BY id) FROM emp")), left);
}

void tst_DataSetEdit::failedPostKeepsTheEdit_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("duplicate key on insert") << true;
    QTest::newRow("duplicate key on update") << false;
}

void tst_DataSetEdit::failedPostKeepsTheEdit()
{
    QFETCH(bool, inserting);
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(2);
    int reported = 0;
    // OnPostError runs before the error reaches the caller, so reported is already set when Post
    // throws.
    ds.OnPostError = [&reported](DataSet &, const EDatabaseError &e) { reported = e.ErrorCode(); };
    inserting ? ds.Insert() : ds.Edit();
    // Code C belongs to row 3, so the write fails with the duplicate-key error 1062 whether it
    // updates row 2 or inserts a new row.
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("C"));
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("typed"));
    try {
        ds.Post();
        QFAIL("the post of a duplicate key succeeded");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.ErrorCode(), 1062);
    }
    QCOMPARE(reported, 1062);
    // The failed post leaves the state, the modified flag and the typed values as they were.
    QCOMPARE(ds.State(), inserting ? DataSetState::Insert : DataSetState::Edit);
    QVERIFY(ds.Modified());
    QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("typed"));
    // Mended, the same edit goes through.
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("E"));
    ds.Post();
    QCOMPARE(Db(QStringLiteral("SELECT name FROM emp WHERE code = 'E'")), QStringLiteral("typed"));
    QCOMPARE(ds.RecordCount(), inserting ? 4 : 3);
}

void tst_DataSetEdit::errorHandlersMayReplaceTheFailure()
{
    struct Aborted {};
    DataSet ds(&m_conn);
    OpenList(ds);
    // A handler that throws replaces the database error, so Aborted reaches the caller instead of
    // EDatabaseError.
    ds.OnPostError = [](DataSet &, const EDatabaseError &) { throw Aborted(); };
    ds.OnDeleteError = [](DataSet &, const EDatabaseError &) { throw Aborted(); };
    // Row 1 is current after Open. Changing its code to B collides with row 2, so the post fails
    // and the handler throws.
    ds.Edit();
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("B"));
    QVERIFY_THROWS_EXCEPTION(Aborted, ds.Post());
    QCOMPARE(ds.State(), DataSetState::Edit);
    ds.Cancel();

    UpdateSql failing;
    // The extra condition names a column that emp lacks, so the delete fails with error 1054.
    failing.SetDeleteSQL(QStringLiteral("DELETE FROM emp WHERE id = :OLD_id AND nosuchcolumn = 1"));
    ds.SetUpdateObject(&failing);
    QVERIFY_THROWS_EXCEPTION(Aborted, ds.Delete());
    // Without a handler, the EDatabaseError itself is thrown.
    ds.OnDeleteError = nullptr;
    try {
        ds.Delete();
        QFAIL("the failing delete succeeded");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.ErrorCode(), 1054);
    }
    // A failed delete keeps the row both in the data set and in the table.
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(Db(QStringLiteral("SELECT COUNT(*) FROM emp")), QStringLiteral("3"));
}

void tst_DataSetEdit::refreshStatementAnsweringManyRows()
{
    // A window may use its whole list statement as the refresh statement: the
    // posted row must take its own row's values, not the first row's.
    m_upd.SetRefreshSQL(kList);
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("bambang"));
    ds.Post();
    QCOMPARE(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("B"));
    QCOMPARE(ds.FieldByName(QStringLiteral("shout"))->AsString(), QStringLiteral("BAMBANG"));
    // The new row must take its own values from everything the statement returns: id 4, code Z and
    // the default note. The name '' is empty but not NULL, which the NOT NULL column accepts.
    ds.Append();
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("Z"));
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral(""));
    ds.Post();
    QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    QCOMPARE(ds.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("Z"));
    QCOMPARE(ds.FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("from server"));
}

void tst_DataSetEdit::movingAwayPostsOrDropsTheEdit()
{
    DataSet ds(&m_conn);
    OpenList(ds);
    int posts = 0;
    ds.BeforePost = [&posts](DataSet &) { ++posts; };
    // OnNewRecord fills amount with 5 in every new row, and such a default does not mark the row
    // modified.
    ds.OnNewRecord = [](DataSet &d) { d.FieldByName(QStringLiteral("amount"))->SetValue(5); };

    ds.Edit();
    // Leaving an unchanged edit drops it without a post, so BeforePost does not run.
    ds.Next(); // nothing changed: dropped
    QCOMPARE(posts, 0);
    ds.Insert(); // defaults only: dropped on leaving
    QCOMPARE(ds.FieldByName(QStringLiteral("amount"))->AsInteger(), 5);
    QVERIFY(!ds.Modified());
    // Leaving the new row that holds only its default drops it, and the count stays 3.
    ds.First();
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(posts, 0);
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("anita"));
    // Leaving a changed row posts it first, so BeforePost runs once and the table holds anita.
    ds.Last(); // changed: posted
    QCOMPARE(posts, 1);
    QCOMPARE(Db(QStringLiteral("SELECT name FROM emp WHERE id = 1")), QStringLiteral("anita"));
}

void tst_DataSetEdit::eventsAndTheirOrder()
{
    DataSet ds(&m_conn);
    OpenList(ds);
    QStringList log;
    // note builds a handler that appends the given name to log; each event below gets its own
    // handler.
    auto note = [&log](const char *what) { return [&log, what](DataSet &) { log << QLatin1String(what); }; };
    ds.BeforeInsert = note("BeforeInsert");
    ds.OnNewRecord = note("OnNewRecord");
    ds.AfterInsert = note("AfterInsert");
    ds.BeforePost = note("BeforePost");
    ds.AfterPost = note("AfterPost");
    ds.BeforeDelete = note("BeforeDelete");
    ds.AfterDelete = note("AfterDelete");
    ds.AfterCancel = note("AfterCancel");
    ds.AfterOpen = note("AfterOpen");
    ds.AfterRefresh = note("AfterRefresh");
    ds.Append();
    ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("new"));
    ds.Post();
    // Delete removes the row N just posted, which is current after the post.
    ds.Delete();
    ds.Edit();
    // Edit and Cancel log only AfterCancel because no edit handler is set; Close adds nothing
    // either.
    ds.Cancel();
    ds.Refresh();
    ds.Close();
    ds.Open();
    QCOMPARE(log, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost",
                               "BeforeDelete", "AfterDelete", "AfterCancel", "AfterRefresh", "AfterOpen"}));

    // A before-post handler that throws stops the post.
    ds.BeforePost = [](DataSet &) { throw std::runtime_error("required field"); };
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("x"));
    // The handler's exception passes through Post unchanged, and the edit stays in place.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds.Post());
    QCOMPARE(ds.State(), DataSetState::Edit);
    ds.Cancel();
    // The table still holds three rows, so neither the row N, posted and then deleted, nor the
    // refused edit left anything behind.
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM emp")), QStringLiteral("ani,budi,citra"));
}

void tst_DataSetEdit::postWithoutStatementsFails()
{
    // Without an update object there is no statement to write with. Post and Delete throw
    // EDatabaseError, while the edit and the rows stay.
    DataSet ds(&m_conn);
    ds.SetSQL(kList);
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Post());
    QCOMPARE(ds.State(), DataSetState::Edit);
    ds.Cancel();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Delete());
    QCOMPARE(ds.RecordCount(), 3);
}

void tst_DataSetEdit::lostLinkKeepsTheEditAndRelinks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after"); // the table once the action is repeated
    QTest::newRow("changed row") << "edit" << "Aani2,Bbudi,Ccitra";
    QTest::newRow("new row") << "insert" << "Aani,Bbudi,Ccitra,Ddedi";
    QTest::newRow("deleted row") << "delete" << "Bbudi,Ccitra";
}

// The server ends the connection (KILL from another session) while a row is
// being edited: the write fails as a lost link that is already re-established,
// the edit stays in the buffer, and repeating the write saves it.
void tst_DataSetEdit::lostLinkKeepsTheEditAndRelinks()
{
    QFETCH(QString, action);
    QFETCH(QString, after);
    DataSet ds(&m_conn);
    OpenList(ds);
    if (action == QLatin1String("edit")) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("ani2"));
    } else if (action == QLatin1String("insert")) {
        ds.Append();
        ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("D"));
        ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("dedi"));
    }
    // Returns the server's id for m_conn's current connection, or an empty string when the query
    // fails, so a failed query is never taken for a new link.
    const auto connectionId = [this] {
        QSqlQuery q(m_conn.Db());
        return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toString() : QString();
    };
    const QString before = connectionId();
    // KILL is sent through TestDb::Exec from another session and ends m_conn's connection on the
    // server.
    TestDb::Exec(QStringLiteral("KILL ") + before);

    bool relinked = false;
    try {
        // The write fails, and its error reports both that the link was lost and that it has
        // already been re-established.
        action == QLatin1String("delete") ? ds.Delete() : ds.Post();
    } catch (const EDatabaseError &e) {
        relinked = e.Relinked() && e.IsConnectionLost();
    }
    QVERIFY(relinked);
    // The failed attempt wrote nothing.
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(code, name ORDER BY id) FROM emp")),
             QStringLiteral("Aani,Bbudi,Ccitra"));
    const QString now = connectionId();
    // A different connection id shows that a new connection now serves m_conn.
    QVERIFY(!now.isEmpty() && now != before);
    // A failed delete keeps the row, and a failed post keeps the state and the typed value, so
    // repeating the same call completes it.
    if (action == QLatin1String("delete")) {
        QCOMPARE(ds.RecordCount(), 3);
        ds.Delete();
    } else {
        QCOMPARE(ds.State(), action == QLatin1String("edit") ? DataSetState::Edit : DataSetState::Insert);
        QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(),
                 action == QLatin1String("edit") ? QStringLiteral("ani2") : QStringLiteral("dedi"));
        ds.Post();
    }
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(code, name ORDER BY id) FROM emp")), after);
}

// The link is lost and the server cannot be reached again: the write fails
// with the reconnect's own error (the server cannot be reached), the edit
// stays, and once the server answers the next save goes through.
void tst_DataSetEdit::lostLinkToAServerThatIsGone()
{
    // The test uses a connection of its own, so changing its port leaves m_conn untouched. ds is
    // declared after conn and is therefore destroyed before it.
    DbConnection conn;
    TestDb::Configure(conn, kDb);
    conn.Connect();
    DataSet ds(&conn);
    OpenList(ds);
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("ani2"));
    QSqlQuery q(conn.Db());
    QVERIFY(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next());
    TestDb::Exec(QStringLiteral("KILL ") + q.value(0).toString());
    // Port 1 makes the reconnect that follows the lost link fail.
    conn.SetPort(1); // where no server listens: as if the server had stopped
    int code = 0;
    try {
        ds.Post();
    } catch (const EDatabaseError &e) {
        code = e.ErrorCode();
    }
    // Either code is accepted for a server that cannot be reached, and the failure message shows
    // the code received.
    QVERIFY2(code == 2002 || code == 2003, qPrintable(QString::number(code)));
    QCOMPARE(ds.State(), DataSetState::Edit);
    QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("ani2"));
    // After the failed reconnect, the connection reports itself closed.
    QVERIFY(!conn.IsConnected());

    // The server answers again: saving once more opens the link and writes.
    conn.SetPort(TestDb::Settings().port);
    ds.Post();
    QCOMPARE(Db(QStringLiteral("SELECT name FROM emp WHERE id = 1")), QStringLiteral("ani2"));
}

// A text the column would cut or change is refused with the field named and
// nothing written; a text it holds, also beyond Latin-1, is written as typed.
void tst_DataSetEdit::textTheColumnCannotHold_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reason"); // -1: stored
    // Every case runs once for an edit and once for an insert. reason is the ETextNotHeld reason
    // expected: a 4-byte character cannot be held, and 70,000 or 31 characters exceed the 30 of
    // name. The last case is two characters given as UTF-8 plus 28 more, exactly 30 characters,
    // and it is stored.
    const QString emoji = QString::fromUtf8("Budi \xF0\x9F\x98\x80");
    for (const bool inserting : {false, true}) {
        const char *how = inserting ? "insert: " : "edit: ";
        QTest::addRow("%sa 4-byte character", how) << inserting << emoji << int(ETextNotHeld::CharacterNotHeld);
        QTest::addRow("%sa paste of 70,000 characters", how)
            << inserting << QString(70000, QLatin1Char('x')) << int(ETextNotHeld::TooLong);
        QTest::addRow("%sone character too many", how) << inserting << QString(31, QLatin1Char('y')) << int(ETextNotHeld::TooLong);
        QTest::addRow("%sthirty characters beyond Latin-1", how)
            << inserting << QString::fromUtf8("\xC3\xA9\xCE\xA9") + QString(28, QLatin1Char('z')) << -1;
    }
}

void tst_DataSetEdit::textTheColumnCannotHold()
{
    QFETCH(bool, inserting);
    QFETCH(QString, name);
    QFETCH(int, reason);
    DataSet ds(&m_conn);
    OpenList(ds);
    ds.SetRecNo(2);
    if (inserting) {
        ds.Append();
        // For an insert, code N is set too, so that only name can be refused.
        ds.FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("N"));
    } else {
        ds.Edit();
    }
    ds.FieldByName(QStringLiteral("name"))->SetValue(name);
    // The table is read before Post, so the check afterwards can show that nothing was written.
    const QString before = Db(QStringLiteral("SELECT GROUP_CONCAT(code, '=', name ORDER BY id) FROM emp"));
    if (reason < 0) {
        ds.Post();
        QCOMPARE(Db(QStringLiteral("SELECT name FROM emp WHERE code = '%1'").arg(inserting ? "N" : "B")), name);
        return;
    }
    try {
        ds.Post();
        QFAIL("posted");
    } catch (const ETextNotHeld &e) {
        QCOMPARE(int(e.TextReason()), reason);
        QCOMPARE(e.FieldName(), QStringLiteral("name"));
        // 30 is the length of the name column, varchar(30).
        if (reason == ETextNotHeld::TooLong)
            QCOMPARE(e.MaxLength(), 30);
    }
    // The refusal leaves the table exactly as it was before the post.
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(code, '=', name ORDER BY id) FROM emp")), before);
    QCOMPARE(Db(QStringLiteral("SELECT @@in_transaction")), QStringLiteral("0"));
    // The edit stays to be mended.
    QCOMPARE(ds.State(), inserting ? DataSetState::Insert : DataSetState::Edit);
    QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(), name);
}

// Inside the caller's transaction only the refused write is undone.
void tst_DataSetEdit::textRefusedInsideATransaction()
{
    DataSet ds(&m_conn);
    OpenList(ds);
    // q uses m_conn's own database handle, so the transaction it starts also covers the data set's
    // write.
    QSqlQuery q(m_conn.Db());
    QVERIFY(q.exec(QStringLiteral("START TRANSACTION")));
    QVERIFY(q.exec(QStringLiteral("UPDATE emp SET amount = 99 WHERE id = 1")));
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("name"))->SetValue(QString::fromUtf8("\xF0\x9F\x98\x80"));
    // The post is refused inside that transaction.
    QVERIFY_THROWS_EXCEPTION(ETextNotHeld, ds.Post());
    QVERIFY(q.exec(QStringLiteral("COMMIT")));
    // After COMMIT, the amount 99 written earlier in the transaction is kept and budi is
    // unchanged, so the refusal undid only its own write.
    QCOMPARE(Db(QStringLiteral("SELECT GROUP_CONCAT(name, '=', amount ORDER BY id) FROM emp")),
             QStringLiteral("ani=99.0000,budi=20.0000,citra=30.0000"));
}

QTEST_GUILESS_MAIN(tst_DataSetEdit)
#include "tst_datasetedit.moc"
