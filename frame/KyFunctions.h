#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

class QWidget;

/// The silent abort: ends the current action and everything it called; the
/// program's exception handler shows nothing for it.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

/// Raises the silent abort.
[[noreturn]] void Abort();

// Message boxes (through the message service). A confirmation's default
// answer (Enter) is "Tidak"; YesDefault makes it "Ya", for the questions whose
// "Tidak" is the step that ends or loses something.
bool ConfirmMsg(const QString &Text, bool YesDefault = false);
void InfoMsg(const QString &Text);
void WarningMsg(const QString &Text, bool DoAbort = false);
void ErrorMsg(const QString &Text, bool DoAbort = false);

/// When IsEmpty: shows the control's parent, focuses the control, warns
/// "<Caption> harus diisi" and aborts silently. Returns !IsEmpty.
bool RequireField(QWidget *Control, const QString &Caption, bool IsEmpty);

// SQL literals. QuoteStr doubles single quotes and backslashes, so that any text
// stays one string literal for the server.
QString QuoteStr(const QString &S);
QString QuoteDate(const QString &Fmt, const QDateTime &D);
QString QuoteDate(const QString &Fmt, const QDate &D);
QString QuoteTime(const QString &Fmt, const QDateTime &D);
QString QuoteDateTime(const QDateTime &D);
QString FloatToSQL(double X);
QString QuoteFloat(double X);
QString FloatStr(double X);
int BoolToInt(bool B);

// Date and time formatting with the program's patterns: "yyyy", "yy", "m", "mm"
// (minutes right after an hour), "mmm", "mmmm", "d", "dd", "ddd", "dddd", "h",
// "hh", "n", "nn", "s", "ss", "z", "zzz", quoted literals; letters in any case.
QString FormatDT(const QString &Fmt, const QDateTime &D);
QString FormatDT(const QString &Fmt, const QDate &D);
QString FormatDateOnly(const QString &Fmt, const QDateTime &D);
QString FormatTimeOnly(const QString &Fmt, const QDateTime &D);

QDateTime AddSeconds(qint64 Seconds, const QDateTime &D);
QDateTime FirstDayOfMonth(const QDateTime &D);
QDateTime LastDayOfMonth(const QDateTime &D);

/// Switches the long day and month names used by "dddd" and "mmmm" (and the
/// short ones of "ddd" and "mmm") to Indonesian; Sunday is "Ahad".
void SetIndonesianDateNames();
/// Back to the English names the formatter starts with (for tests).
void SetDefaultDateNames();
QString LongDayName(int dayOfWeek);    // 1 = Monday ... 7 = Sunday
QString LongMonthName(int month);      // 1 = January
QString ShortMonthName(int month);

// Passwords and digests.
QByteArray InvertBytes(const QByteArray &S);
QString MD5Hex(const QString &S);

/// Starts a program with an argument list (no shell). With Wait, waits for its
/// end while the event loop keeps running (polled every 50 ms) and returns its
/// exit code; -1 when not waited for. ExtraEnv adds "NAME=value" entries to
/// its environment (used for secrets that must not be on a command line). A program that cannot be started raises
/// std::runtime_error with the system's text.
int ShellRun(const QString &FileName, const QStringList &Params, bool Wait,
             const QStringList &ExtraEnv = QStringList());

/// Waits for a started process to end while the event loop keeps running
/// (polled every 50 ms).
class QProcess;
void WaitForProcess(QProcess &Process);

QString GetEnvVar(const QString &Name);
/// COMPUTERNAME, or the host name where it is not set.
QString GetComputerNameEnv();
