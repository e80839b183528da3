#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// A Windows-style INI file read and written byte for byte. Sections and keys
/// keep the order of the file (new keys go to the end of their section, new
/// sections to the end of the file), look-ups ignore case, values are raw 8-bit
/// bytes (a scrambled password may hold bytes above 127), and lines the reader
/// does not understand (comments, blank lines) are written back unchanged.
/// Save() writes the whole file at once, readable by its owner only.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString FileName() const { return m_fileName; }
    /// Whether the file existed when it was read.
    bool Existed() const { return m_existed; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    QByteArray ReadBytes(const QString &section, const QString &key, const QByteArray &def = QByteArray()) const;
    /// Text values are UTF-8.
    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    /// A missing value or one that is not a whole number gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;

    void WriteBytes(const QString &section, const QString &key, const QByteArray &value);
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);

    /// Writes the file (atomically, mode 0600). Returns false and sets
    /// ErrorString() when it cannot.
    bool Save();
    QString ErrorString() const { return m_error; }

private:
    struct Line
    {
        QByteArray raw;     // the line as read (without its end), for other lines
        QByteArray key;     // empty unless this is a key line
        QByteArray value;
        bool isSection = false;
        QByteArray section; // name, for section lines
    };

    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;
    int sectionEnd(int sectionLine) const;

    QString m_fileName;
    QList<Line> m_lines;
    QByteArray m_eol = "\r\n";
    bool m_existed = false;
    QString m_error;
};
