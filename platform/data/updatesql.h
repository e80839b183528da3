#pragma once

#include <QChar>
#include <QObject>
#include <QString>

/// The statements through which a DataSet writes its rows back: one each for a
/// new row, a changed row and a deleted row, and an optional statement that
/// reads a written row again (to pick up values the server filled in).
/// Parameters are written "<marker>name" for the row's new value of field
/// "name" and "<marker>OLD_name" for the value the row had before the edit;
/// they are always bound, never pasted into the text. A name that is not a
/// field is taken from the data set's own parameters. The marker is the data
/// set's unless one is set here.
class UpdateSql : public QObject
{
    Q_OBJECT
public:
    explicit UpdateSql(QObject *parent = nullptr) : QObject(parent) {}

    QString InsertSQL() const { return m_insert; }
    void SetInsertSQL(const QString &sql) { m_insert = sql; }
    QString ModifySQL() const { return m_modify; }
    void SetModifySQL(const QString &sql) { m_modify = sql; }
    QString DeleteSQL() const { return m_delete; }
    void SetDeleteSQL(const QString &sql) { m_delete = sql; }
    QString RefreshSQL() const { return m_refresh; }
    void SetRefreshSQL(const QString &sql) { m_refresh = sql; }

    /// The parameter marker; a null character means the data set's.
    QChar ParamChar() const { return m_paramChar; }
    void SetParamChar(QChar marker) { m_paramChar = marker; }

private:
    QString m_insert;
    QString m_modify;
    QString m_delete;
    QString m_refresh;
    QChar m_paramChar;
};
