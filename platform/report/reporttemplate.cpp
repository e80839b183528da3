/*
 * Reads and writes report templates and style files in an XML form, and works out the look of each
 * printed object. FromXml, LoadFile and LoadStyleSheet pass the bytes to a TemplateReader, which
 * walks the elements from the top down: page, styles, bands, then each band's objects. It throws a
 * ReportError that names the source and the current line at the first problem it meets. ToXml and
 * StyleSheetToXml write the same elements back and leave out empty or unset values, which the
 * reader turns back into its defaults. ResolveStyle lays the engine defaults, the style that
 * FindStyle finds and the object's own attributes over each other with MergeFrom.
 */
#include "reporttemplate.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The QString is kept beside the std::string held by runtime_error, so Message hands back the text
// without converting it back from bytes.
ReportError::ReportError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void ReportStyle::MergeFrom(const ReportStyle &over)
{
    // `if (theirs)` tests whether the optional holds a value, not what the value is, so an
    // explicit Bold=false in `over` still replaces a true; an unset attribute leaves this style's
    // value as it is.
    auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    take(FontFamily, over.FontFamily);
    take(FontSize, over.FontSize);
    take(Bold, over.Bold);
    take(Italic, over.Italic);
    take(Underline, over.Underline);
    take(Color, over.Color);
    take(Fill, over.Fill);
    take(Frame, over.Frame);
    take(FrameWidth, over.FrameWidth);
    take(FrameColor, over.FrameColor);
    take(HAlign, over.HAlign);
    take(VAlign, over.VAlign);
}

bool ReportStyle::IsEmpty() const
{
    // Name plays no part: a style that only has a name counts as empty.
    return !FontFamily && !FontSize && !Bold && !Italic && !Underline && !Color && !Fill
        && !Frame && !FrameWidth && !FrameColor && !HAlign && !VAlign;
}

// Matches names without regard to case, so "a4" finds A4. On a miss, width and height are left
// untouched and false is returned, which lets callers keep their own values for custom paper.
bool ReportPageSetup::KnownSize(const QString &name, double *width, double *height)
{
    struct Paper { const char *name; double w, h; };
    static const Paper papers[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420},
        {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}, {"Folio", 215, 330},
    };
    for (const Paper &p : papers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *width = p.w;
            *height = p.h;
            return true;
        }
    }
    return false;
}

QSizeF ReportPageSetup::PaperSize() const
{
    // Width and Height matter only for unknown names, because KnownSize overwrites them for a
    // named paper. Example: A4 in landscape gives 210 x 297, swapped to 297 x 210.
    double w = Width, h = Height;
    // Named papers are given upright; a custom paper as it is written.
    KnownSize(Size, &w, &h);
    if (Landscape)
        std::swap(w, h);
    return QSizeF(w, h);
}

namespace {

// Each table is used both ways: to find a kind while reading (band types ignore case, object tags
// must match exactly) and by KindName while writing.
const struct { ReportBandKind kind; const char *name; } kBandNames[] = {
    {ReportBandKind::Title, "title"},
    {ReportBandKind::PageHeader, "pageheader"},
    {ReportBandKind::ColumnHeader, "columnheader"},
    {ReportBandKind::GroupHeader, "groupheader"},
    {ReportBandKind::MasterData, "masterdata"},
    {ReportBandKind::DetailData, "detaildata"},
    {ReportBandKind::GroupFooter, "groupfooter"},
    {ReportBandKind::Summary, "summary"},
    {ReportBandKind::PageFooter, "pagefooter"},
};

const struct { ReportObjectKind kind; const char *name; } kObjectNames[] = {
    {ReportObjectKind::Text, "text"},
    {ReportObjectKind::Picture, "picture"},
    {ReportObjectKind::Line, "line"},
    {ReportObjectKind::Rect, "rect"},
    {ReportObjectKind::CheckBox, "checkbox"},
};

// Uses up to 10 significant digits and 'g' drops trailing zeros, so 210 is written as "210" and
// 215.9 as "215.9".
QString Num(double v)
{
    return QString::number(v, 'g', 10);
}

class TemplateReader
{
public:
    TemplateReader(const QByteArray &xml, const QString &source) : m_xml(xml), m_source(source) {}

    // The line number is wherever the stream reader has got to when Fail is called. An empty
    // source is shown as "template".
    [[noreturn]] void Fail(const QString &what)
    {
        throw ReportError(QStringLiteral("%1 (line %2): %3")
                              .arg(m_source.isEmpty() ? QStringLiteral("template") : m_source)
                              .arg(m_xml.lineNumber())
                              .arg(what));
    }

    // A missing or blank attribute gives def. Any other text must parse as a whole number, so
    // width="12mm" throws.
    double Number(const QXmlStreamAttributes &a, const char *name, double def)
    {
        const QString s = a.value(QLatin1String(name)).toString().trimmed();
        if (s.isEmpty())
            return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("attribute %1 is not a number: \"%2\"").arg(QLatin1String(name), s));
        return v;
    }

    // Any non-empty value other than 1, true or yes (in any case) reads as false, e.g. "on" gives
    // false.
    bool Flag(const QXmlStreamAttributes &a, const char *name, bool def)
    {
        const QString s = a.value(QLatin1String(name)).toString().trimmed().toLower();
        if (s.isEmpty())
            return def;
        return s == "1" || s == "true" || s == "yes";
    }

    // Sets only the attributes that are present. Absent ones stay unset, so MergeFrom skips them
    // later. A present but blank size becomes 9, and a blank bold becomes false.
    ReportStyle Style(const QXmlStreamAttributes &a)
    {
        ReportStyle st;
        st.Name = a.value("name").toString();
        auto text = [&](const char *n, std::optional<QString> &out) {
            if (a.hasAttribute(QLatin1String(n)))
                out = a.value(QLatin1String(n)).toString();
        };
        auto color = [&](const char *n, std::optional<QColor> &out) {
            if (!a.hasAttribute(QLatin1String(n)))
                return;
            // An unparsable colour throws instead of being stored, because an invalid QColor would
            // otherwise reach the output.
            const QColor c = QColor::fromString(a.value(QLatin1String(n)).toString());
            if (!c.isValid())
                Fail(QStringLiteral("attribute %1 is not a colour").arg(QLatin1String(n)));
            out = c;
        };
        auto flag = [&](const char *n, std::optional<bool> &out) {
            if (a.hasAttribute(QLatin1String(n)))
                out = Flag(a, n, false);
        };
        text("font", st.FontFamily);
        if (a.hasAttribute("size"))
            st.FontSize = Number(a, "size", 9);
        flag("bold", st.Bold);
        flag("italic", st.Italic);
        flag("underline", st.Underline);
        color("color", st.Color);
        color("fill", st.Fill);
        text("frame", st.Frame);
        if (a.hasAttribute("framewidth"))
            st.FrameWidth = Number(a, "framewidth", 0.2);
        color("framecolor", st.FrameColor);
        text("align", st.HAlign);
        text("valign", st.VAlign);
        return st;
    }

    // Must be called with the reader on the object's start element. readElementText consumes
    // everything up to its end element, so Band's loop goes on with the next sibling. A child
    // element inside an object is an error.
    ReportObject Object(ReportObjectKind kind)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        ReportObject o;
        o.Kind = kind;
        o.Name = a.value("name").toString();
        o.Rect = QRectF(Number(a, "left", 0), Number(a, "top", 0), Number(a, "width", 0),
                        Number(a, "height", 0));
        o.StyleName = a.value("style").toString();
        o.Own = Style(a);
        // The object's "name" attribute is the object's own name; Style would otherwise have taken
        // it as the style's name.
        o.Own.Name.clear();
        o.Format = a.value("format").toString();
        o.WordWrap = Flag(a, "wrap", true);
        o.Stretch = Flag(a, "stretch", false);
        o.Field = a.value("field").toString();
        o.File = a.value("file").toString();
        if (kind == ReportObjectKind::CheckBox)
            o.Text = a.value("expression").toString();
        const QString inner = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            Fail(m_xml.errorString());
        // Only text objects keep their body text. A check box keeps the expression attribute
        // instead, and body text of any other kind is dropped.
        if (kind == ReportObjectKind::Text)
            o.Text = inner;
        return o;
    }

    // The band type is matched without regard to case, and an unknown type throws before any
    // attribute is read.
    ReportBand Band(const QString &type)
    {
        ReportBand b;
        bool known = false;
        for (const auto &n : kBandNames)
            if (type.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
                b.Kind = n.kind;
                known = true;
            }
        if (!known)
            Fail(QStringLiteral("unknown band type \"%1\"").arg(type));
        const QXmlStreamAttributes a = m_xml.attributes();
        b.Name = a.value("name").toString();
        b.Height = Number(a, "height", 5);
        b.DataSet = a.value("dataset").toString();
        b.Condition = a.value("condition").toString();
        b.Group = a.value("group").toString();
        b.Link = a.value("link").toString();
        b.NewPage = Flag(a, "newpage", false);
        b.Repeat = Flag(a, "repeat", false);
        // readNextStartElement returns false at the band's end element, so only direct children
        // are read, and each one must be a known object tag.
        while (m_xml.readNextStartElement()) {
            bool found = false;
            for (const auto &n : kObjectNames)
                if (m_xml.name() == QLatin1String(n.name)) {
                    b.Objects << Object(n.kind);
                    found = true;
                    break;
                }
            if (!found)
                Fail(QStringLiteral("unknown object <%1>").arg(m_xml.name().toString()));
        }
        return b;
    }

    // Serves both a <styles> element inside a template and the root of a style file.
    // skipCurrentElement discards whatever a <style> element contains, because only its attributes
    // count.
    QList<ReportStyle> Styles()
    {
        QList<ReportStyle> out;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("style"))
                Fail(QStringLiteral("unexpected <%1> among styles").arg(m_xml.name().toString()));
            ReportStyle st = Style(m_xml.attributes());
            if (st.Name.isEmpty())
                Fail(QStringLiteral("a style without a name"));
            out << st;
            m_xml.skipCurrentElement();
        }
        return out;
    }

    // The root must be <report>, and its version attribute is not checked. Several <styles>
    // elements append to the same list.
    ReportTemplate Template()
    {
        ReportTemplate t;
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("report"))
            Fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the root element is not <report>"));
        while (m_xml.readNextStartElement()) {
            const QXmlStreamAttributes a = m_xml.attributes();
            if (m_xml.name() == QLatin1String("page")) {
                ReportPageSetup &p = t.Page;
                // Without a size attribute the page is custom and keeps the default 210 x 297
                // unless width and height are given. A named size first loads its paper into Width
                // and Height, and explicit attributes are read after that.
                p.Size = a.hasAttribute("size") ? a.value("size").toString() : QStringLiteral("custom");
                if (!ReportPageSetup::KnownSize(p.Size, &p.Width, &p.Height)
                    && p.Size.compare("custom", Qt::CaseInsensitive) != 0)
                    Fail(QStringLiteral("unknown paper size \"%1\"").arg(p.Size));
                p.Width = Number(a, "width", p.Width);
                p.Height = Number(a, "height", p.Height);
                // Any orientation other than "landscape" (in any case), including none, means
                // portrait.
                p.Landscape = a.value("orientation").toString().compare("landscape", Qt::CaseInsensitive) == 0;
                p.Left = Number(a, "left", p.Left);
                p.Top = Number(a, "top", p.Top);
                p.Right = Number(a, "right", p.Right);
                p.Bottom = Number(a, "bottom", p.Bottom);
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("styles")) {
                t.Styles << Styles();
            } else if (m_xml.name() == QLatin1String("band")) {
                t.Bands << Band(a.value("type").toString());
            } else {
                Fail(QStringLiteral("unexpected <%1>").arg(m_xml.name().toString()));
            }
        }
        // readNextStartElement also returns false on a parse error, so the error is checked after
        // the loop, or a broken file would load as a short template.
        if (m_xml.hasError())
            Fail(m_xml.errorString());
        return t;
    }

    QList<ReportStyle> StyleSheet()
    {
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("styles"))
            Fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the root element is not <styles>"));
        QList<ReportStyle> out = Styles();
        if (m_xml.hasError())
            Fail(m_xml.errorString());
        return out;
    }

private:
    QXmlStreamReader m_xml;
    QString m_source;
};

// Writes only the attributes that are set. Booleans go out as "1" or "0", which Flag reads back.
// QColor::name gives #rrggbb, so any alpha is lost.
void WriteStyleAttributes(QXmlStreamWriter &w, const ReportStyle &st)
{
    if (st.FontFamily)
        w.writeAttribute("font", *st.FontFamily);
    if (st.FontSize)
        w.writeAttribute("size", Num(*st.FontSize));
    if (st.Bold)
        w.writeAttribute("bold", *st.Bold ? "1" : "0");
    if (st.Italic)
        w.writeAttribute("italic", *st.Italic ? "1" : "0");
    if (st.Underline)
        w.writeAttribute("underline", *st.Underline ? "1" : "0");
    if (st.Color)
        w.writeAttribute("color", st.Color->name());
    if (st.Fill)
        w.writeAttribute("fill", st.Fill->name());
    if (st.Frame)
        w.writeAttribute("frame", *st.Frame);
    if (st.FrameWidth)
        w.writeAttribute("framewidth", Num(*st.FrameWidth));
    if (st.FrameColor)
        w.writeAttribute("framecolor", st.FrameColor->name());
    if (st.HAlign)
        w.writeAttribute("align", *st.HAlign);
    if (st.VAlign)
        w.writeAttribute("valign", *st.VAlign);
}

void WriteStyles(QXmlStreamWriter &w, const QList<ReportStyle> &styles)
{
    w.writeStartElement("styles");
    for (const ReportStyle &st : styles) {
        w.writeStartElement("style");
        w.writeAttribute("name", st.Name);
        WriteStyleAttributes(w, st);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Throws when the file cannot be opened, with the file name and Qt's error text.
QByteArray ReadWholeFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("%1: %2").arg(fileName, f.errorString()));
    return f.readAll();
}

} // namespace

ReportTemplate ReportTemplate::FromXml(const QByteArray &xml, const QString &source)
{
    return TemplateReader(xml, source).Template();
}

// The page always gets orientation and all four margins. Band and object fields are written only
// when they differ from what the reader assumes on its own.
QByteArray ReportTemplate::ToXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement("report");
    w.writeAttribute("version", "1");
    w.writeStartElement("page");
    double kw, kh;
    const bool known = ReportPageSetup::KnownSize(Page.Size, &kw, &kh);
    // A size that KnownSize does not recognise is written as "custom" with explicit width and
    // height. A named paper is written by name alone, since the reader restores its dimensions.
    w.writeAttribute("size", known ? Page.Size : QStringLiteral("custom"));
    if (!known) {
        w.writeAttribute("width", Num(Page.Width));
        w.writeAttribute("height", Num(Page.Height));
    }
    w.writeAttribute("orientation", Page.Landscape ? "landscape" : "portrait");
    w.writeAttribute("left", Num(Page.Left));
    w.writeAttribute("top", Num(Page.Top));
    w.writeAttribute("right", Num(Page.Right));
    w.writeAttribute("bottom", Num(Page.Bottom));
    w.writeEndElement();
    if (!Styles.isEmpty())
        WriteStyles(w, Styles);
    for (const ReportBand &b : Bands) {
        w.writeStartElement("band");
        w.writeAttribute("type", KindName(b.Kind));
        if (!b.Name.isEmpty())
            w.writeAttribute("name", b.Name);
        w.writeAttribute("height", Num(b.Height));
        if (!b.DataSet.isEmpty())
            w.writeAttribute("dataset", b.DataSet);
        if (!b.Condition.isEmpty())
            w.writeAttribute("condition", b.Condition);
        if (!b.Group.isEmpty())
            w.writeAttribute("group", b.Group);
        if (!b.Link.isEmpty())
            w.writeAttribute("link", b.Link);
        if (b.NewPage)
            w.writeAttribute("newpage", "1");
        if (b.Repeat)
            w.writeAttribute("repeat", "1");
        for (const ReportObject &o : b.Objects) {
            w.writeStartElement(KindName(o.Kind));
            if (!o.Name.isEmpty())
                w.writeAttribute("name", o.Name);
            w.writeAttribute("left", Num(o.Rect.left()));
            w.writeAttribute("top", Num(o.Rect.top()));
            w.writeAttribute("width", Num(o.Rect.width()));
            w.writeAttribute("height", Num(o.Rect.height()));
            if (!o.StyleName.isEmpty())
                w.writeAttribute("style", o.StyleName);
            WriteStyleAttributes(w, o.Own);
            if (!o.Format.isEmpty())
                w.writeAttribute("format", o.Format);
            // The reader defaults wrap to true, so only a text object with wrapping turned off
            // needs the attribute.
            if (o.Kind == ReportObjectKind::Text && !o.WordWrap)
                w.writeAttribute("wrap", "0");
            if (o.Stretch)
                w.writeAttribute("stretch", "1");
            if (!o.Field.isEmpty())
                w.writeAttribute("field", o.Field);
            if (!o.File.isEmpty())
                w.writeAttribute("file", o.File);
            if (o.Kind == ReportObjectKind::CheckBox)
                w.writeAttribute("expression", o.Text);
            if (o.Kind == ReportObjectKind::Text)
                w.writeCharacters(o.Text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

ReportTemplate ReportTemplate::LoadFile(const QString &fileName)
{
    return FromXml(ReadWholeFile(fileName), fileName);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the old template in place. Every failure throws with the file name.
void ReportTemplate::SaveFile(const QString &fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToXml()) < 0 || !f.commit())
        throw ReportError(QStringLiteral("%1: %2").arg(fileName, f.errorString()));
}

QList<ReportStyle> ReportTemplate::LoadStyleSheet(const QString &fileName)
{
    return TemplateReader(ReadWholeFile(fileName), fileName).StyleSheet();
}

QByteArray ReportTemplate::StyleSheetToXml(const QList<ReportStyle> &styles)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    WriteStyles(w, styles);
    w.writeEndDocument();
    return out;
}

// Searches SheetStyles before Styles and ignores case, so a style-file entry wins over a template
// style of the same name. The pointer points into the list and is valid only while that list stays
// unchanged.
const ReportStyle *ReportTemplate::FindStyle(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const ReportStyle &st : SheetStyles)
        if (st.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &st;
    for (const ReportStyle &st : Styles)
        if (st.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &st;
    return nullptr;
}

// Template style names come first in their order. A sheet style is added only if no name so far
// matches it without regard to case.
QStringList ReportTemplate::StyleNames() const
{
    QStringList names;
    for (const ReportStyle &st : Styles)
        names << st.Name;
    for (const ReportStyle &st : SheetStyles)
        if (!names.contains(st.Name, Qt::CaseInsensitive))
            names << st.Name;
    return names;
}

// Every attribute except Fill gets a default, so the result is fully set apart from Fill. Example:
// named style size 12 bold, own size 10 gives size 10 and bold, with every other attribute at its
// default.
ReportStyle ReportTemplate::ResolveStyle(const ReportObject &object) const
{
    ReportStyle st;
    st.FontFamily = QStringLiteral("DejaVu Sans");
    st.FontSize = 9;
    st.Bold = false;
    st.Italic = false;
    st.Underline = false;
    st.Color = QColor(Qt::black);
    st.Frame = QStringLiteral("none");
    st.FrameWidth = 0.2;
    st.FrameColor = QColor(Qt::black);
    st.HAlign = QStringLiteral("left");
    st.VAlign = QStringLiteral("top");
    if (const ReportStyle *named = FindStyle(object.StyleName))
        st.MergeFrom(*named);
    st.MergeFrom(object.Own);
    return st;
}

// Returns an empty string for a kind missing from the table.
QString ReportTemplate::KindName(ReportBandKind kind)
{
    for (const auto &n : kBandNames)
        if (n.kind == kind)
            return QLatin1String(n.name);
    return QString();
}

QString ReportTemplate::KindName(ReportObjectKind kind)
{
    for (const auto &n : kObjectNames)
        if (n.kind == kind)
            return QLatin1String(n.name);
    return QString();
}
