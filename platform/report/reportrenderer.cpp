#include "reportrenderer.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace {

// Stands for the page count until all pages are known.
const QString kTotalPagesMark = QStringLiteral("\x01TotalPages\x01");

// Measures texts at a fixed resolution so that layout does not depend on the
// screen.
constexpr double kMeasureDpi = 600.0;

// Restores a value when it goes out of scope, also when an exception passes.
template <typename T>
class Restore
{
public:
    explicit Restore(T &ref) : m_ref(ref), m_value(ref) {}
    ~Restore() { m_ref = m_value; }

private:
    T &m_ref;
    T m_value;
};

} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &tmpl, const ReportRenderInput &input)
    : m_t(tmpl), m_in(input)
{
    for (const auto &ds : m_in.DataSets)
        m_dataSetNames << ds.first;
}

const ReportDataSource *ReportRenderer::Source(const QString &name) const
{
    for (const auto &ds : m_in.DataSets)
        if (ds.first.compare(name, Qt::CaseInsensitive) == 0)
            return ds.second.get();
    return nullptr;
}

int ReportRenderer::CurrentRow(const ReportDataSource *source) const
{
    if (source == m_detail)
        return m_detailRow;
    if (source == m_master)
        return m_masterRow;
    return 0;
}

void ReportRenderer::Warn(const QString &text)
{
    if (m_warned.contains(text))
        return;
    m_warned.insert(text);
    m_out.Warnings << text;
}

QVariant ReportRenderer::FieldValue(const QString &dataSet, const QString &field)
{
    const ReportDataSource *src = Source(dataSet);
    if (!src) {
        Warn(QStringLiteral("unknown data set \"%1\"").arg(dataSet));
        return {};
    }
    const int index = src->FieldIndex(field);
    if (index < 0) {
        Warn(QStringLiteral("unknown field %1.\"%2\"").arg(dataSet, field));
        return {};
    }
    return src->Value(CurrentRow(src), index);
}

QVariant ReportRenderer::Variable(const QString &name)
{
    for (const auto &v : m_in.Variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return v.second;
    if (m_in.GetValue) {
        const QVariant v = m_in.GetValue(name);
        if (v.isValid())
            return v;
    }
    const QString n = name.toLower();
    if (n == "page")
        return m_pageNo;
    if (n == "totalpages")
        return kTotalPagesMark;
    if (n == "date")
        return m_in.Now.date();
    if (n == "time")
        return m_in.Now.time();
    if (n == "line")
        return m_lineInGroup;
    if (n == "linethrough")
        return m_masterRow + 1;
    Warn(QStringLiteral("unknown variable \"%1\"").arg(name));
    return {};
}

QVariant ReportRenderer::Aggregate(const QString &function, const ReportExpr &arg)
{
    if (m_inAggregate)
        throw ReportError(QStringLiteral("%1 inside another aggregate").arg(function));
    if (function == "COUNT" && (!arg || (arg->NodeKind == ReportExprNode::Kind::Variable && Source(arg->Name))))
        return std::max(0, m_scope.To - m_scope.From);
    Restore<int> keepRow(m_masterRow);
    Restore<bool> keepFlag(m_inAggregate);
    m_inAggregate = true;
    long double sum = 0;
    int count = 0;
    QVariant best;
    for (int r = m_scope.From; r < m_scope.To; ++r) {
        m_masterRow = r;
        const QVariant v = arg ? ReportExpression::Evaluate(arg, *this) : QVariant();
        if (!v.isValid() || v.isNull())
            continue;
        double d = 0;
        const bool numeric = ReportFormatter::ToNumber(v, &d);
        if (function == "COUNT") {
            ++count;
        } else if (function == "SUM" || function == "AVG") {
            if (numeric) {
                sum += d;
                ++count;
            }
        } else {
            // MIN and MAX compare numbers as numbers and everything else as text.
            double b = 0;
            bool better = !best.isValid();
            if (!better && numeric && ReportFormatter::ToNumber(best, &b))
                better = function == "MIN" ? d < b : d > b;
            else if (!better)
                better = function == "MIN" ? m_in.Formatter.ToText(v) < m_in.Formatter.ToText(best)
                                           : m_in.Formatter.ToText(v) > m_in.Formatter.ToText(best);
            if (better)
                best = v;
        }
    }
    if (function == "COUNT")
        return count;
    if (function == "SUM")
        return double(sum);
    if (function == "AVG")
        return count ? QVariant(double(sum / count)) : QVariant();
    return best;
}

const QList<ReportTextPart> &ReportRenderer::Parsed(const QString &text)
{
    auto it = m_parsed.find(text);
    if (it != m_parsed.end())
        return *it;
    QList<ReportTextPart> parts;
    try {
        parts = ReportExpression::ParseText(text, m_dataSetNames);
    } catch (const ReportError &e) {
        Warn(e.Message());
    }
    return *m_parsed.insert(text, parts);
}

QVariant ReportRenderer::EvalCondition(const QString &condition)
{
    const QString text = condition.contains('[') ? condition : '[' + condition + ']';
    const QList<ReportTextPart> &parts = Parsed(text);
    if (parts.size() == 1 && parts.first().Expression)
        return ReportExpression::Evaluate(parts.first().Expression, *this);
    QString joined;
    for (const ReportTextPart &p : parts)
        joined += p.Expression ? m_in.Formatter.ToText(ReportExpression::Evaluate(p.Expression, *this)) : p.Literal;
    return joined;
}

double ReportRenderer::MeasureText(const RenderedItem &item) const
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(kMeasureDpi / 0.0254));
        img.setDotsPerMeterY(int(kMeasureDpi / 0.0254));
        return img;
    }();
    const double pxPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF fm(RenderedReport::FontOf(item.Style), &device);
    const double width = (item.Rect.width() - 2 * RenderedReport::PaddingX) * pxPerMm;
    const QRectF br = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7),
                                      RenderedReport::AlignmentOf(item.Style, item.WordWrap), item.Text);
    return br.height() / pxPerMm * 1.02 + 2 * RenderedReport::PaddingY;
}

QImage ReportRenderer::Picture(const ReportObject &object)
{
    if (!object.Field.isEmpty()) {
        try {
            QString ref = object.Field.trimmed();
            if (ref.startsWith('[') && ref.endsWith(']'))
                ref = ref.mid(1, ref.size() - 2);
            const ReportExpr e = ReportExpression::Parse(ref, m_dataSetNames);
            if (e->NodeKind != ReportExprNode::Kind::Field)
                throw ReportError(QStringLiteral("picture field \"%1\" is not a data field").arg(object.Field));
            const ReportDataSource *src = Source(e->Name);
            const int index = src ? src->FieldIndex(e->Field) : -1;
            if (index < 0) {
                Warn(QStringLiteral("unknown picture field \"%1\"").arg(object.Field));
                return {};
            }
            const QByteArray bytes = src->Blob(CurrentRow(src), index);
            if (bytes.isEmpty())
                return {};
            const QImage img = QImage::fromData(bytes);
            if (img.isNull())
                Warn(QStringLiteral("the picture in \"%1\" cannot be read").arg(object.Field));
            return img;
        } catch (const ReportError &e) {
            Warn(e.Message());
            return {};
        }
    }
    if (!object.File.isEmpty()) {
        const QString path = QDir(m_in.BaseFolder).filePath(object.File);
        QImage img(path);
        if (img.isNull())
            Warn(QStringLiteral("picture file \"%1\" cannot be read").arg(path));
        return img;
    }
    return {};
}

QList<RenderedItem> ReportRenderer::BuildItems(const ReportBand &band, double *height)
{
    QList<RenderedItem> items;
    double h = band.Height;
    for (const ReportObject &obj : band.Objects) {
        RenderedItem it;
        it.Kind = obj.Kind;
        it.Rect = obj.Rect;
        it.Style = m_t.ResolveStyle(obj);
        if (!obj.StyleName.isEmpty() && !m_t.FindStyle(obj.StyleName))
            Warn(QStringLiteral("unknown style \"%1\"").arg(obj.StyleName));
        it.Format = obj.Format;
        it.WordWrap = obj.WordWrap;
        it.Band = band.Kind;
        switch (obj.Kind) {
        case ReportObjectKind::Text: {
            const QList<ReportTextPart> &parts = Parsed(obj.Text);
            for (const ReportTextPart &p : parts) {
                if (!p.Expression) {
                    it.Text += p.Literal;
                    continue;
                }
                QVariant v;
                try {
                    v = ReportExpression::Evaluate(p.Expression, *this);
                } catch (const ReportError &e) {
                    Warn(e.Message());
                }
                if (parts.size() == 1)
                    it.Value = v;
                it.Text += m_in.Formatter.Format(v, obj.Format);
            }
            if (obj.Stretch && !it.Text.isEmpty()) {
                const double need = MeasureText(it);
                if (need > it.Rect.height()) {
                    it.Rect.setHeight(need);
                    h = std::max(h, it.Rect.bottom());
                }
            }
            break;
        }
        case ReportObjectKind::CheckBox: {
            QString text = obj.Text.trimmed();
            if (!text.startsWith('['))
                text = '[' + text + ']';
            const QList<ReportTextPart> &parts = Parsed(text);
            try {
                it.Checked = parts.size() == 1 && parts.first().Expression
                    && ReportExpression::IsTrue(ReportExpression::Evaluate(parts.first().Expression, *this));
            } catch (const ReportError &e) {
                Warn(e.Message());
            }
            break;
        }
        case ReportObjectKind::Picture:
            it.Picture = Picture(obj);
            break;
        case ReportObjectKind::Line:
        case ReportObjectKind::Rect:
            break;
        }
        items << it;
    }
    // Objects that reach the band's bottom grow with it, so frames of a table
    // row stay aligned when one cell needs more lines.
    if (h > band.Height) {
        for (int i = 0; i < items.size(); ++i) {
            const ReportObject &obj = band.Objects.at(i);
            if (std::abs(obj.Rect.bottom() - band.Height) < 0.05 && items[i].Rect.bottom() < h)
                items[i].Rect.setBottom(h);
        }
    }
    *height = h;
    return items;
}

int ReportRenderer::FindBand(ReportBandKind kind) const
{
    for (int i = 0; i < m_t.Bands.size(); ++i)
        if (m_t.Bands.at(i).Kind == kind)
            return i;
    return -1;
}

bool ReportRenderer::Place(int bandIndex, Range scope, bool allowBreak, double keepWithNext)
{
    if (bandIndex < 0)
        return false;
    const ReportBand &band = m_t.Bands.at(bandIndex);
    m_scope = scope;
    double h = 0;
    QList<RenderedItem> items = BuildItems(band, &h);
    if (allowBreak && m_pageHasData && m_y + h + keepWithNext > m_contentBottom + 1e-6) {
        NewPage();
        m_scope = scope;
        items = BuildItems(band, &h);
    }
    for (RenderedItem &it : items) {
        it.Rect.translate(m_t.Page.Left, m_y);
        it.BandInstance = m_bandInstance;
    }
    ++m_bandInstance;
    m_out.Pages.last().Items << items;
    m_y += h;
    if (band.Kind != ReportBandKind::PageHeader && band.Kind != ReportBandKind::ColumnHeader
        && band.Kind != ReportBandKind::PageFooter)
        m_pageHasData = true;
    return true;
}

void ReportRenderer::StartPage()
{
    ++m_pageNo;
    RenderedPage page;
    page.Size = m_t.Page.PaperSize();
    m_out.Pages << page;
    m_y = m_t.Page.Top;
    const int footer = FindBand(ReportBandKind::PageFooter);
    m_contentBottom = page.Size.height() - m_t.Page.Bottom - (footer >= 0 ? m_t.Bands.at(footer).Height : 0);
    m_pageHasData = false;
    m_pageFirstRow = m_lastRowPrinted + 1;
    const Range all{0, m_master ? m_master->RowCount() : 0};
    if (m_pageNo == 1)
        Place(FindBand(ReportBandKind::Title), all, false);
    Place(FindBand(ReportBandKind::PageHeader), all, false);
    if (m_inDataSection)
        Place(FindBand(ReportBandKind::ColumnHeader), all, false);
}

void ReportRenderer::FinishPage()
{
    const int footer = FindBand(ReportBandKind::PageFooter);
    if (footer < 0)
        return;
    Restore<int> keepRow(m_masterRow);
    m_masterRow = std::max(0, m_lastRowPrinted);
    m_y = m_contentBottom;
    Place(footer, Range{m_pageFirstRow, m_lastRowPrinted + 1}, false);
}

void ReportRenderer::NewPage()
{
    FinishPage();
    StartPage();
    if (!m_inDataSection)
        return;
    for (int level = 0; level < m_openGroups.size() && level < m_groups.size(); ++level) {
        const int header = m_groups.at(level).Header;
        if (m_t.Bands.at(header).Repeat)
            Place(header, m_openGroups.at(level), false);
    }
    m_pageHasData = false;
}

RenderedReport ReportRenderer::Render()
{
    const int masterBand = FindBand(ReportBandKind::MasterData);
    if (masterBand >= 0) {
        const QString name = m_t.Bands.at(masterBand).DataSet.isEmpty() ? m_in.MasterName
                                                                        : m_t.Bands.at(masterBand).DataSet;
        m_master = Source(name);
        if (!m_master)
            Warn(QStringLiteral("unknown data set \"%1\"").arg(name));
    } else {
        m_master = Source(m_in.MasterName);
    }

    // Group headers nest in the order they are written; footers name their
    // header or pair with the headers in mirrored order.
    QList<int> unnamedFooters;
    for (int i = 0; i < m_t.Bands.size(); ++i) {
        const ReportBand &b = m_t.Bands.at(i);
        if (b.Kind == ReportBandKind::GroupHeader)
            m_groups << GroupLevel{i, -1};
    }
    for (int i = 0; i < m_t.Bands.size(); ++i) {
        const ReportBand &b = m_t.Bands.at(i);
        if (b.Kind != ReportBandKind::GroupFooter)
            continue;
        bool matched = false;
        for (GroupLevel &g : m_groups)
            if (!b.Group.isEmpty() && m_t.Bands.at(g.Header).Name.compare(b.Group, Qt::CaseInsensitive) == 0) {
                g.Footer = i;
                matched = true;
            }
        if (!matched)
            unnamedFooters << i;
    }
    for (int level = int(m_groups.size()) - 1; level >= 0 && !unnamedFooters.isEmpty(); --level)
        if (m_groups[level].Footer < 0)
            m_groups[level].Footer = unnamedFooters.takeFirst();

    const int rows = (masterBand >= 0 && m_master) ? m_master->RowCount() : 0;
    const int levels = int(m_groups.size());
    QList<QStringList> keys(rows);
    for (int r = 0; r < rows; ++r) {
        m_masterRow = r;
        for (const GroupLevel &g : m_groups) {
            QVariant v;
            try {
                v = EvalCondition(m_t.Bands.at(g.Header).Condition);
            } catch (const ReportError &e) {
                Warn(e.Message());
            }
            keys[r] << m_in.Formatter.ToText(v);
        }
    }
    auto sameUpTo = [&](int a, int b, int level) {
        for (int l = 0; l <= level; ++l)
            if (keys[a][l] != keys[b][l])
                return false;
        return true;
    };

    QList<int> detailBands;
    for (int i = 0; i < m_t.Bands.size(); ++i)
        if (m_t.Bands.at(i).Kind == ReportBandKind::DetailData)
            detailBands << i;
    const double masterHeight = masterBand >= 0 ? m_t.Bands.at(masterBand).Height : 0;

    m_inDataSection = masterBand >= 0;
    m_masterRow = 0;
    StartPage();
    for (int r = 0; r < rows; ++r) {
        int changed = levels;
        for (int l = 0; l < levels; ++l)
            if (r == 0 || keys[r][l] != keys[r - 1][l]) {
                changed = l;
                break;
            }
        if (r > 0) {
            m_masterRow = r - 1;
            for (int l = levels - 1; l >= changed; --l) {
                Place(m_groups.at(l).Footer, m_openGroups.last());
                m_openGroups.removeLast();
            }
        }
        m_masterRow = r;
        for (int l = changed; l < levels; ++l) {
            int end = r + 1;
            while (end < rows && sameUpTo(end, r, l))
                ++end;
            const ReportBand &header = m_t.Bands.at(m_groups.at(l).Header);
            if (header.NewPage && r > 0 && m_pageHasData)
                NewPage();
            Place(m_groups.at(l).Header, Range{r, end}, true, masterHeight);
            m_openGroups << Range{r, end};
            if (l == levels - 1)
                m_lineInGroup = 0;
        }
        ++m_lineInGroup;
        Place(masterBand, Range{m_openGroups.isEmpty() ? 0 : m_openGroups.last().From, r + 1});
        m_lastRowPrinted = r;

        for (int d : detailBands) {
            const ReportBand &band = m_t.Bands.at(d);
            const ReportDataSource *src = Source(band.DataSet);
            if (!src) {
                Warn(QStringLiteral("unknown data set \"%1\"").arg(band.DataSet));
                continue;
            }
            int detailField = -1, masterField = -1;
            if (!band.Link.isEmpty()) {
                const QStringList link = band.Link.split('=');
                detailField = src->FieldIndex(link.value(0).trimmed());
                masterField = m_master->FieldIndex(link.value(1).trimmed());
                if (link.size() != 2 || detailField < 0 || masterField < 0) {
                    Warn(QStringLiteral("bad link \"%1\"").arg(band.Link));
                    continue;
                }
            }
            const QString key = masterField >= 0 ? m_in.Formatter.ToText(m_master->Value(r, masterField)) : QString();
            m_detail = src;
            for (int dr = 0; dr < src->RowCount(); ++dr) {
                if (detailField >= 0 && m_in.Formatter.ToText(src->Value(dr, detailField)) != key)
                    continue;
                m_detailRow = dr;
                Place(d, Range{r, r + 1});
            }
            m_detail = nullptr;
        }
    }
    if (rows > 0) {
        m_masterRow = rows - 1;
        for (int l = levels - 1; l >= 0; --l) {
            Place(m_groups.at(l).Footer, m_openGroups.last());
            m_openGroups.removeLast();
        }
    }
    m_inDataSection = false;
    Place(FindBand(ReportBandKind::Summary), Range{0, rows});
    FinishPage();

    const QString total = QString::number(m_out.PageCount());
    for (RenderedPage &page : m_out.Pages)
        for (RenderedItem &it : page.Items) {
            if (!it.Text.contains(kTotalPagesMark))
                continue;
            it.Text.replace(kTotalPagesMark, total);
            if (it.Value.toString() == kTotalPagesMark)
                it.Value = m_out.PageCount();
        }
    return m_out;
}
