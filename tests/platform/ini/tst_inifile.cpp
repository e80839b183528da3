/*
 * Checks that IniFile writes new files in the order keys were added, using CRLF line ends and
 * owner-only permissions. It also checks that rewriting an existing file changes only the touched
 * values and keeps comments, blank lines, LF line ends and the original case of names, while
 * lookups ignore case. Further tests cover raw bytes surviving a save and reload, and ReadInteger
 * falling back to its default. The helpers read and write raw bytes inside one temporary directory
 * that every test shares.
 */
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_IniFile : public QObject
{
    Q_OBJECT
private:
    // Shared by all slots, so each test uses its own file name; readInteger rewrites int.ini for
    // every data row.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // An unreadable file yields an empty array, so the following QCOMPARE fails instead of
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void newFileKeepsInsertionOrder()
    {
        IniFile ini(path("new.ini"));
        QVERIFY(!ini.Existed());
        ini.WriteString("database", "server", "localhost");
        ini.WriteString("database", "username", "root");
        ini.WriteInteger("database", "port", 9393);
        ini.WriteString("backup", "directory", "/tmp/x");
        QVERIFY(ini.Save());
        QCOMPARE(read(path("new.ini")),
                 QByteArray("[database]\r\nserver=localhost\r\nusername=root\r\nport=9393\r\n"
                            "[backup]\r\ndirectory=/tmp/x\r\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("new.ini")).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits, leaving owner read/write only.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void rewriteKeepsOtherSectionsCommentsAndCase()
    {
        // The existing file uses LF and mixed-case names; the expected output keeps both, and the
        // new key goes at the end of its section.
        write(path("old.ini"), "; kept\n[Backup]\nDirectory=/data\n\n[DATABASE]\nServer=db1\nPort=3306\n");
        IniFile ini(path("old.ini"));
        QCOMPARE(ini.ReadString("database", "server"), QString("db1"));
        QCOMPARE(ini.ReadString("backup", "DIRECTORY"), QString("/data"));
        ini.WriteString("database", "server", "db2");
        ini.WriteString("database", "username", "u");
        QVERIFY(ini.Save());
        QCOMPARE(read(path("old.ini")),
                 QByteArray("; kept\n[Backup]\nDirectory=/data\n\n[DATABASE]\nServer=db2\nPort=3306\nusername=u\n"));
    }

    void rawBytesRoundTrip()
    {
        // The length is given explicitly, and every byte is at or above 0x80.
        const QByteArray bytes("\x9e\x9d\x9c\xff\x80", 5);
        {
            // The inner scope destroys this instance before the file is opened again.
            IniFile ini(path("raw.ini"));
            ini.WriteBytes("database", "password", bytes);
            QVERIFY(ini.Save());
        }
        IniFile again(path("raw.ini"));
        QCOMPARE(again.ReadBytes("database", "password"), bytes);
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("3306") << 3306;
        // Non-numeric and empty values both yield the supplied default, while surrounding blanks
        // are trimmed.
        QTest::newRow("not a number") << QByteArray("abc") << 9393;
        QTest::newRow("empty") << QByteArray("") << 9393;
        QTest::newRow("blanks around") << QByteArray("  3307 ") << 3307;
    }
    void readInteger()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        write(path("int.ini"), "[database]\nport=" + value + "\n");
        IniFile ini(path("int.ini"));
        QCOMPARE(ini.ReadInteger("database", "port", 9393), expected);
        QCOMPARE(ini.ReadInteger("database", "missing", 9393), 9393);
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
