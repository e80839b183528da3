/*
 * Ties a detail data set to its master's current row. The constructor checks the field lists and
 * registers the link with the master. MasterChanged takes a snapshot of the master's key values
 * and passes it to the detail, as parameters plus a refresh or as a refilter. Accept then judges
 * detail rows against that snapshot (m_values, m_hasRow), so before the first MasterChanged every
 * row is rejected.
 */
#include "masterlink.h"

#include <stdexcept>

namespace {
QStringList SplitFields(const QString &fields)
{
    QStringList out;
    // Splits on ';', drops empty pieces and trims the rest, so "ID; Code;" gives ["ID","Code"];
    // master and detail names pair up by position.
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}
} // namespace

MasterLink::MasterLink(DataSet *detail, DataSet *master, const QString &masterFields, const QString &detailFields,
                       DataSet::MasterLinkMode mode)
    : m_detail(detail), m_master(master), m_masterFields(SplitFields(masterFields)),
      m_detailFields(SplitFields(detailFields)), m_mode(mode)
{
    if (!master || master == detail)
        throw std::invalid_argument("A detail needs a master other than itself");
    if (m_masterFields.isEmpty() || m_masterFields.size() != m_detailFields.size())
        throw std::invalid_argument("Master and detail fields must pair up");
    // In Requery mode each detail field must name an existing detail parameter, checked once here;
    // Filter mode looks its fields up on each Accept instead.
    if (mode == DataSet::MasterLinkMode::Requery)
        for (const QString &p : m_detailFields)
            if (!detail->HasParam(p))
                throw std::invalid_argument(
                    QStringLiteral("%1: Parameter '%2' not found").arg(detail->objectName(), p).toStdString());
    // The destructor removes the link again unless Detach has already cleared m_master.
    master->m_detailLinks << this;
}

MasterLink::~MasterLink()
{
    if (m_master)
        m_master->m_detailLinks.removeOne(this);
}

QList<QVariant> MasterLink::MasterValues(bool *hasRow) const
{
    QList<QVariant> values;
    *hasRow = m_master && m_master->Active() && m_master->RecNo() > 0;
    for (const QString &name : m_masterFields) {
        if (!*hasRow) {
            values << QVariant();
            continue;
        }
        values << m_master->FieldByName(name)->AsVariant();
    }
    return values;
}

void MasterLink::MasterChanged()
{
    bool hasRow = false;
    const QList<QVariant> values = MasterValues(&hasRow);
    // Moving between master rows with equal keys (both 7) neither requeries nor refilters;
    // m_applied makes the very first call always apply.
    if (m_applied && hasRow == m_hasRow && values == m_values)
        return;
    m_applied = true;
    m_values = values;
    m_hasRow = hasRow;
    if (m_mode == DataSet::MasterLinkMode::Requery) {
        if (m_detail->Active())
            m_detail->CheckBrowseMode();
        // Parameters are set even on a closed detail, so it opens later with the master's values.
        for (int i = 0; i < m_detailFields.size(); ++i)
            m_detail->SetParam(m_detailFields[i], values[i]);
        if (m_detail->Active())
            m_detail->Refresh();
    } else if (m_detail->Active()) {
        m_detail->ApplyFilter();
    }
}

bool MasterLink::Accept(const QList<QVariant> &row) const
{
    if (!m_hasRow)
        return false;
    for (int i = 0; i < m_detailFields.size(); ++i) {
        const DataField *f = m_detail->FindField(m_detailFields[i]);
        // A missing detail field or a null on either side rejects the row, so null keys never
        // match one another.
        if (!f)
            return false;
        const QVariant &v = row.at(f->Index());
        if (!v.isValid() || !m_values[i].isValid())
            return false;
        // Compare in the detail field's kind, so an int master key meets a text detail key.
        QVariant want;
        // A master value the detail type cannot hold (text "abc" for an integer field) simply
        // makes the row a non-match.
        try {
            want = DataField::ToCanonical(f->Type(), m_values[i]);
        } catch (const std::invalid_argument &) {
            return false;
        }
        if (v != want)
            return false;
    }
    return true;
}
