#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// The line protocol between the program and a fingerprint terminal (see
/// PROTOCOL.md): one request or reply per line, fields separated by one blank,
/// texts percent-encoded as UTF-8 so that no field holds a blank or a line
/// break. Shared by the network client and the terminal simulator.
namespace FingerProtocol {

inline constexpr const char *Greeting = "KYFP 1";
/// The longest line either side accepts (a template is a few kilobytes).
inline constexpr int MaxLineLength = 1 << 20;

/// One text field: percent-encoded UTF-8; the empty text travels as "-".
QByteArray EncodeText(const QString &text);
QString DecodeText(const QByteArray &field);

/// A line without its end, split at blanks (empty fields kept).
QList<QByteArray> SplitLine(const QByteArray &line);
/// Joins fields with blanks and ends the line.
QByteArray JoinLine(const QList<QByteArray> &fields);

/// A whole decimal number; false when the field is not one.
bool ParseInt(const QByteArray &field, int &value);

} // namespace FingerProtocol
