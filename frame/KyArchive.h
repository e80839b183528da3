#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

/// A backup archive that cannot be written or read: a file that cannot be opened,
/// a member too large for the format, a member name with a folder part, a damaged
/// or truncated archive. The text names the file and what went wrong.
class EArchiveError : public std::runtime_error
{
public:
    explicit EArchiveError(const QString &message);
};

// The backup archive (".kwb"): a sequence of zlib-compressed files. All integers
// are 32-bit signed little-endian: the member count, then per member the length
// of its name, the name (the file name only, in the file system's 8-bit
// encoding), the uncompressed size and one zlib stream at level 9 that holds
// exactly that many bytes. The streams carry no length of their own: a reader
// finds the next member by reading each stream to its end.

/// Writes an archive of the listed files under ArchiveName, each member named by
/// the file-name part of its path. An empty list writes nothing. The archive
/// replaces a file of that name only once it is complete. Throws EArchiveError,
/// also for a file of 2 GiB or more, whose size the format cannot hold.
void PackBackupFiles(const QStringList &Files, const QString &ArchiveName);

/// Writes an archive of one member named MemberName whose bytes Read gives
/// (up to Max bytes a call, 0 at the end), compressed as they come: nothing
/// of the member is held whole. The archive replaces a file of that name
/// only once it is complete; Read may throw to give it up. Throws
/// EArchiveError, also for a member of 2 GiB or more.
void PackBackupStream(const QString &ArchiveName, const QString &MemberName,
                      const std::function<qint64(char *, qint64)> &Read);

/// Writes every member of the archive into Folder under its stored name,
/// replacing a file of that name (a symlink of that name is replaced, never
/// followed). A member name that is empty, "." or "..", or that holds "/" or
/// "\", is refused. The whole archive is checked before anything is written:
/// a refused or damaged archive throws EArchiveError and writes nothing.
void UnpackBackupFiles(const QString &ArchiveName, const QString &Folder);

/// Writes only the member named MemberName into TargetFile, which the call
/// creates and which must not exist yet (an existing file or symlink there is
/// refused). Every other member is read and checked but not written. Returns
/// false, creating nothing, when the archive holds no such member. Throws
/// EArchiveError for a damaged archive; TargetFile is then not left behind.
bool ExtractBackupMember(const QString &ArchiveName, const QString &MemberName, const QString &TargetFile);

/// The most a member may grow by when decompressed (beyond a small size
/// every archive may hold). Dumps of this system compress by well under
/// this; a member claiming more is refused before a byte of it is read, so a
/// small archive cannot make a reader inflate gigabytes.
constexpr qint64 kMaxBackupRatio = 100;
/// A member up to this size is taken from an archive of any size.
constexpr qint64 kAlwaysAllowedMember = 16 * 1024 * 1024;

/// Reads one member of an archive as a stream, without writing it anywhere.
/// The member's size as the archive's header gives it must lie within
/// kMaxBackupRatio times the archive's size (or kAlwaysAllowedMember), and the stream may yield neither
/// more nor fewer bytes than that size. Members before it are decompressed
/// only to find it (under the same bound). Throws EArchiveError for a damaged
/// or refused archive.
class BackupMemberReader
{
public:
    BackupMemberReader(const QString &ArchiveName, const QString &MemberName);
    ~BackupMemberReader();
    /// False when the archive holds no member of that name.
    bool Found() const { return m_found; }
    /// The member's size as the archive's header gives it.
    qint64 Size() const { return m_size; }
    /// Up to Max bytes of the member; 0 at its end.
    qint64 Read(char *Data, qint64 Max);

private:
    struct Inflater;
    QFile m_file;
    QString m_archive;
    QString m_member;
    bool m_found = false;
    qint64 m_size = 0;
    qint64 m_done = 0;
    std::unique_ptr<Inflater> m_inflater;
};
