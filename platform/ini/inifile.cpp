#include "inifile.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    const QByteArray data = f.readAll();
    if (!data.contains("\r\n") && data.contains('\n'))
        m_eol = "\n";
    QList<QByteArray> raw = data.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QByteArray l : raw) {
        if (l.endsWith('\r'))
            l.chop(1);
        Line line;
        line.raw = l;
        const QByteArray t = l.trimmed();
        if (t.startsWith('[') && t.contains(']')) {
            line.isSection = true;
            line.section = t.mid(1, t.indexOf(']') - 1).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#') && t.contains('=')) {
            const int eq = l.indexOf('=');
            line.key = l.left(eq).trimmed();
            line.value = l.mid(eq + 1).trimmed();
        }
        m_lines.append(line);
    }
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return i;
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && !m_lines[i].isSection)
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    if (sectionLine < 0)
        return -1;
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].key, key))
            return i;
    return -1;
}

bool IniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

QByteArray IniFile::ReadBytes(const QString &section, const QString &key, const QByteArray &def) const
{
    const int i = findKey(findSection(section), key);
    return i < 0 ? def : m_lines[i].value;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int i = findKey(findSection(section), key);
    return i < 0 ? def : QString::fromUtf8(m_lines[i].value);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const int i = findKey(findSection(section), key);
    if (i < 0)
        return def;
    bool ok = false;
    const QByteArray v = m_lines[i].value;
    // Hexadecimal values are written with a leading '$' or "0x".
    int n = 0;
    if (v.startsWith('$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith("0x") || v.startsWith("0X"))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

void IniFile::WriteBytes(const QString &section, const QString &key, const QByteArray &value)
{
    int s = findSection(section);
    if (s < 0) {
        Line sec;
        sec.isSection = true;
        sec.section = section.toUtf8();
        sec.raw = '[' + sec.section + ']';
        m_lines.append(sec);
        s = int(m_lines.size()) - 1;
    }
    Line line;
    line.key = key.toUtf8();
    line.value = value;
    line.raw = line.key + '=' + value;
    const int k = findKey(s, key);
    if (k >= 0) {
        line.key = m_lines[k].key; // keep the spelling already in the file
        line.raw = line.key + '=' + value;
        m_lines[k] = line;
        return;
    }
    // After the section's last key line, before any trailing blank lines.
    int at = sectionEnd(s);
    while (at > s + 1 && m_lines[at - 1].key.isEmpty() && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    WriteBytes(section, key, value.toUtf8());
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteBytes(section, key, QByteArray::number(value));
}

bool IniFile::Save()
{
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    // The file can hold a database password: only its owner may read it.
    ::fchmod(f.handle(), S_IRUSR | S_IWUSR);
    for (const Line &l : m_lines) {
        f.write(l.raw);
        f.write(m_eol);
    }
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    m_existed = true;
    return true;
}
