#pragma once

#include "dataset.h"

#include <QList>
#include <QStringList>
#include <QVariant>

/// Ties a detail data set to the current row of its master. In Requery mode the
/// detail's parameters named by the detail fields take the master's values and
/// an open detail runs its statement again; in Filter mode the detail shows only
/// its rows whose detail fields equal the master's fields. Both react only when
/// the master's values change, and a detail edit is posted (or dropped when
/// unchanged) before the detail follows. Owned by the detail.
class MasterLink
{
public:
    MasterLink(DataSet *detail, DataSet *master, const QString &masterFields, const QString &detailFields,
               DataSet::MasterLinkMode mode);
    ~MasterLink();
    MasterLink(const MasterLink &) = delete;
    MasterLink &operator=(const MasterLink &) = delete;

    DataSet *Master() const { return m_master; }
    DataSet::MasterLinkMode Mode() const { return m_mode; }

    /// The master's current row may be another one: follow it.
    void MasterChanged();
    /// Filter mode: whether a detail row belongs to the master's current row.
    bool Accept(const QList<QVariant> &row) const;
    /// The master is being destroyed.
    void Detach() { m_master = nullptr; }

private:
    QList<QVariant> MasterValues(bool *hasRow) const;

    DataSet *m_detail;
    DataSet *m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    DataSet::MasterLinkMode m_mode;
    QList<QVariant> m_values;
    bool m_hasRow = false;
    bool m_applied = false;
};
