/*
 * Shared helpers: message boxes that can end the current action with the silent EAbort, builders
 * of SQL literals, a date and time formatter with its own pattern letters and switchable day and
 * month names, and a way to run programs. The date quoting helpers format first and then escape
 * through QuoteStr, so every literal they make passes through one escaping rule. The day and month
 * names live in one function-local static; SetIndonesianDateNames and SetDefaultDateNames
 * overwrite it in place, and every later call to the formatter uses the new names. ShellRun with
 * Wait hands the started process to WaitForProcess, which keeps the event loop running.
 */
#include "KyFunctions.h"
#include "MessageService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <QWidget>

#include <cmath>

void Abort()
{
    throw EAbort();
}

bool ConfirmMsg(const QString &Text, bool YesDefault)
{
    if (YesDefault)
        return MessageService().ConfirmYesDefault(Text);
    return MessageService().Show(IMessageService::Confirm, Text);
}

void InfoMsg(const QString &Text)
{
    MessageService().Show(IMessageService::Info, Text);
}

void WarningMsg(const QString &Text, bool DoAbort)
{
    MessageService().Show(IMessageService::Warning, Text);
    // The box is shown first and the abort follows, so the user has always seen the message before
    // the caller's action unwinds.
    if (DoAbort)
        Abort();
}

void ErrorMsg(const QString &Text, bool DoAbort)
{
    MessageService().Show(IMessageService::Error, Text);
    if (DoAbort)
        Abort();
}

bool RequireField(QWidget *Control, const QString &Caption, bool IsEmpty)
{
    if (IsEmpty) {
        if (Control) {
            // The parent is made visible before focusing, so a field that sits on a hidden
            // container can still take the focus.
            if (QWidget *parent = Control->parentWidget())
                parent->setVisible(true);
            Control->setFocus();
        }
        // WarningMsg does not abort by itself; the Abort below does. So the return is reached only
        // when IsEmpty is false, and it then always gives true.
        WarningMsg(Caption + QLatin1String(" harus diisi"));
        Abort();
    }
    return !IsEmpty;
}

// ---------------------------------------------------------------------------
// SQL literals

QString QuoteStr(const QString &S)
{
    QString r;
    // Room for the text and its two quotes; every doubled quote or backslash grows the string past
    // this.
    r.reserve(S.size() + 2);
    r += QLatin1Char('\'');
    for (const QChar c : S) {
        // Example: the text O'Brien\x becomes 'O''Brien\\x', one literal with both special
        // characters doubled.
        if (c == QLatin1Char('\''))
            r += QLatin1String("''");
        else if (c == QLatin1Char('\\'))
            r += QLatin1String("\\\\");
        else
            r += c;
    }
    r += QLatin1Char('\'');
    return r;
}

QString QuoteDate(const QString &Fmt, const QDateTime &D)
{
    // The time is set to midnight before formatting, so any hour, minute or second letters in Fmt
    // give zeros.
    return QuoteStr(FormatDateOnly(Fmt, D));
}

QString QuoteDate(const QString &Fmt, const QDate &D)
{
    return QuoteStr(FormatDT(Fmt, D));
}

QString QuoteTime(const QString &Fmt, const QDateTime &D)
{
    // The time is placed on a fixed date, so date letters in Fmt give that date and not the date
    // of D.
    return QuoteStr(FormatTimeOnly(Fmt, D));
}

QString QuoteDateTime(const QDateTime &D)
{
    // "mm" here follows "yyyy", not an hour, so it is the month; "nn" gives the minutes. Every
    // part except the four-digit year is padded to two digits.
    return QuoteStr(FormatDT(QStringLiteral("yyyy-mm-dd hh:nn:ss"), D));
}

// The shortest general form with up to 15 significant digits, as "%.15g" gives
// it, with the decimal point the caller wants.
static QString GeneralFloat(double X, QChar point)
{
    // The upper-case G writes an exponent as 'E': 0.1 gives "0.1" and 1e20 gives "1E+20", because
    // an exponent of 15 or more switches to the exponent form.
    QString s = QString::asprintf("%.15G", X);
    // asprintf follows the C locale: the point is always '.'.
    if (point != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), point);
    return s;
}

QString FloatToSQL(double X)
{
    return GeneralFloat(X, QLatin1Char('.'));
}

QString QuoteFloat(double X)
{
    return QuoteStr(FloatToSQL(X));
}

QString FloatStr(double X)
{
    // Only the first character of the locale's decimal point is used, and '.' is used when the
    // locale gives none.
    const QString point = QLocale().decimalPoint();
    return GeneralFloat(X, point.isEmpty() ? QLatin1Char('.') : point.at(0));
}

int BoolToInt(bool B)
{
    return B ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Date names and the formatter

namespace {

// The lists are read with QStringList::value, so an index out of range gives an empty string
// rather than a crash.
struct DateNames
{
    QStringList longDays;    // Sunday first
    QStringList shortDays;
    QStringList longMonths;  // January first
    QStringList shortMonths;
};

DateNames englishNames()
{
    return {{QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
             QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")},
            {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
             QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")},
            {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
             QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
             QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
             QStringLiteral("December")},
            {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
             QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
             QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")}};
}

DateNames indonesianNames()
{
    return {{QStringLiteral("Ahad"), QStringLiteral("Senin"), QStringLiteral("Selasa"), QStringLiteral("Rabu"),
             QStringLiteral("Kamis"), QStringLiteral("Jumat"), QStringLiteral("Sabtu")},
            {QStringLiteral("Ahd"), QStringLiteral("Sen"), QStringLiteral("Sel"), QStringLiteral("Rab"),
             QStringLiteral("Kam"), QStringLiteral("Jum"), QStringLiteral("Sab")},
            {QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Maret"), QStringLiteral("April"),
             QStringLiteral("Mei"), QStringLiteral("Juni"), QStringLiteral("Juli"), QStringLiteral("Agustus"),
             QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"),
             QStringLiteral("Desember")},
            {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
             QStringLiteral("Mei"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Agu"),
             QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Des")}};
}

DateNames &names()
{
    // The names are built from the English lists on first use; the setters assign to this one
    // instance, so all callers share what was last set.
    static DateNames n = englishNames();
    return n;
}

int sundayFirst(const QDate &d)
{
    // Sunday gives 7 % 7 = 0, Monday 1 and Saturday 6, which is the Sunday-first order of the name
    // lists.
    return d.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
}

QString pad(int v, int width)
{
    // A value is padded but never cut: pad(7, 2) is "07", while pad(123, 2) stays "123".
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

} // namespace

void SetIndonesianDateNames()
{
    names() = indonesianNames();
}

void SetDefaultDateNames()
{
    names() = englishNames();
}

QString LongDayName(int dayOfWeek)
{
    // The % 7 turns 7 (Sunday) into 0 and leaves 1 to 6 as Monday to Saturday, so each index
    // matches the Sunday-first list.
    return names().longDays.value(dayOfWeek % 7);
}

QString LongMonthName(int month)
{
    // Month 1 reads index 0; 0 or 13 fall outside the list and give an empty string.
    return names().longMonths.value(month - 1);
}

QString ShortMonthName(int month)
{
    return names().shortMonths.value(month - 1);
}

// Fmt is read left to right: quoted text is copied without its quotes, other characters that are
// not letters are copied as they are, and each run of one letter in any case is a single token
// whose length picks the form.
QString FormatDT(const QString &Fmt, const QDateTime &D)
{
    const QDate date = D.date();
    const QTime time = D.time();
    QString out;
    QChar lastToken;
    const int n = Fmt.size();
    int i = 0;
    // Counts from i the characters whose upper case equals upper: in "dd/mm", at i = 0 for 'D' it
    // gives 2.
    auto runOf = [&](QChar upper) {
        int j = i;
        while (j < n && Fmt.at(j).toUpper() == upper)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = Fmt.at(i);
        // An unclosed quote copies the rest of Fmt and the loop ends, because j has reached n.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && Fmt.at(j) != c)
                ++j;
            out += Fmt.mid(i + 1, j - i - 1);
            i = j < n ? j + 1 : j;
            continue;
        }
        QChar token = c.toUpper();
        if (!token.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        // lastToken changes only on letters, so in "hh:mm" the ':' keeps it at 'H' and "mm" gives
        // minutes. In "hh dd mm" the 'D' comes between, so "mm" is the month.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        lastToken = token;
        // The run is counted with the letter as written, so an 'M' read as minutes still consumes
        // all of its 'm' characters.
        const int len = runOf(c.toUpper());
        switch (token.unicode()) {
        case 'Y':
            // "y" and "yy" both give two digits (year % 100); three or more give four.
            out += len <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'M':
            // For the month, 5 gives "5", 05 with "mm", the short name with "mmm", and the long
            // name with four or more letters.
            if (len == 1)
                out += QString::number(date.month());
            else if (len == 2)
                out += pad(date.month(), 2);
            else if (len == 3)
                out += names().shortMonths.value(date.month() - 1);
            else
                out += names().longMonths.value(date.month() - 1);
            break;
        case 'D':
            if (len == 1)
                out += QString::number(date.day());
            else if (len == 2)
                out += pad(date.day(), 2);
            else if (len == 3)
                out += names().shortDays.value(sundayFirst(date));
            else
                out += names().longDays.value(sundayFirst(date));
            break;
        case 'H':
            // One letter is unpadded; two or more letters give the same two-digit form, so "hhh"
            // equals "hh".
            out += len == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
            break;
        case 'N':
            out += len == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            break;
        case 'S':
            out += len == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            break;
        case 'Z':
            // For 5 ms, "z" gives "5" and "zzz" gives "005"; "zz" is still unpadded.
            out += len < 3 ? QString::number(time.msec()) : pad(time.msec(), 3);
            break;
        default:
            // A letter with no meaning is copied with its whole run, in the case it was written.
            out += Fmt.mid(i, len);
            break;
        }
        i += len;
    }
    return out;
}

QString FormatDT(const QString &Fmt, const QDate &D)
{
    return FormatDT(Fmt, QDateTime(D, QTime(0, 0)));
}

QString FormatDateOnly(const QString &Fmt, const QDateTime &D)
{
    return FormatDT(Fmt, QDateTime(D.date(), QTime(0, 0)));
}

QString FormatTimeOnly(const QString &Fmt, const QDateTime &D)
{
    return FormatDT(Fmt, QDateTime(QDate(1899, 12, 30), D.time()));
}

QDateTime AddSeconds(qint64 Seconds, const QDateTime &D)
{
    return D.addSecs(Seconds);
}

QDateTime FirstDayOfMonth(const QDateTime &D)
{
    // Moves back day - 1 days (16 from the 17th) and keeps the time of day.
    return D.addDays(-(D.date().day() - 1));
}

QDateTime LastDayOfMonth(const QDateTime &D)
{
    const QDateTime first = FirstDayOfMonth(D);
    // One month on from the first, then one day back, lands on the month's last day whatever its
    // length: from the first of February it reaches the first of March and then the last day of
    // February, 28 or 29.
    return first.addMonths(1).addDays(-1);
}

// ---------------------------------------------------------------------------

QByteArray InvertBytes(const QByteArray &S)
{
    QByteArray r(S);
    // Each byte is complemented bit by bit (0x00 becomes 0xFF), so applying the function twice
    // gives the input back.
    for (char &c : r)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return r;
}

QString MD5Hex(const QString &S)
{
    // The digest is taken over the UTF-8 bytes and written as 32 upper-case hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(S.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

int ShellRun(const QString &FileName, const QStringList &Params, bool Wait, const QStringList &ExtraEnv)
{
    QProcess proc;
    if (!ExtraEnv.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : ExtraEnv) {
            // Only the first '=' splits, so "A=b=c" sets A to "b=c". An entry with no '=', or one
            // that starts with '=', is skipped.
            const int eq = entry.indexOf(QLatin1Char('='));
            if (eq > 0)
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        proc.setProcessEnvironment(env);
    }
    // The program's output and errors go straight to this process's own output and error streams.
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!Wait) {
        proc.setProgram(FileName);
        proc.setArguments(Params);
        proc.setProcessChannelMode(QProcess::ForwardedChannels);
        qint64 pid = 0;
        // A detached start uses the program, arguments and environment set on proc; the pid is not
        // read afterwards.
        if (!proc.startDetached(&pid))
            throw std::runtime_error(proc.errorString().toStdString());
        return -1;
    }
    proc.start(FileName, Params);
    // A timeout of -1 blocks until the program has either started or failed to start.
    if (!proc.waitForStarted(-1))
        throw std::runtime_error(proc.errorString().toStdString());
    WaitForProcess(proc);
    // A program that crashed gives -1; otherwise its own exit code is returned.
    if (proc.exitStatus() != QProcess::NormalExit)
        return -1;
    return proc.exitCode();
}

void WaitForProcess(QProcess &Process)
{
    // Keep windows and timers alive while the program runs. The event loop may
    // handle the program's end itself, after which waitForFinished() only
    // answers false: the state, not its answer, ends the wait.
    while (Process.state() != QProcess::NotRunning) {
        // Each round blocks for at most about 100 ms: 50 waiting for the end and 50 handling
        // events.
        if (!Process.waitForFinished(50))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

QString GetEnvVar(const QString &Name)
{
    return qEnvironmentVariable(Name.toLocal8Bit().constData());
}

QString GetComputerNameEnv()
{
    // When COMPUTERNAME is empty or unset, the host name from QSysInfo is used.
    const QString name = GetEnvVar(QStringLiteral("COMPUTERNAME"));
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}
