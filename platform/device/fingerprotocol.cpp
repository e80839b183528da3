/*
 * Converts between protocol lines and fields: texts become percent-encoded UTF-8 with "-" standing
 * for the empty text, lines split at blanks and joined with one newline, and numbers parse as
 * whole decimals.
 */
#include "fingerprotocol.h"

namespace FingerProtocol {

QByteArray EncodeText(const QString &text)
{
    if (text.isEmpty())
        return QByteArrayLiteral("-");
    // "-" alone means the empty text, so a text that is a single dash is sent encoded.
    if (text == QLatin1String("-"))
        return QByteArrayLiteral("%2D");
    return text.toUtf8().toPercentEncoding();
}

QString DecodeText(const QByteArray &field)
{
    if (field == "-")
        return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

QList<QByteArray> SplitLine(const QByteArray &line)
{
    QByteArray l = line;
    // Strips any mix of trailing CR and LF, so "USERS 5\r\n" splits into "USERS" and "5".
    while (l.endsWith('\n') || l.endsWith('\r'))
        l.chop(1);
    return l.split(' ');
}

QByteArray JoinLine(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += ' ';
        out += fields.at(i);
    }
    out += '\n';
    return out;
}

bool ParseInt(const QByteArray &field, int &value)
{
    bool ok = false;
    const int v = field.toInt(&ok);
    // On failure, value keeps what it held.
    if (ok)
        value = v;
    return ok;
}

} // namespace FingerProtocol
