#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <stdexcept>

/// A template or style file that cannot be read, or a report that cannot be
/// written out. The text names the file and, for a template, the line.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

/// The look of an object: a named style of the template or of the style file,
/// or the attributes set on an object itself. Only the attributes that are set
/// take part when styles are laid over each other.
struct ReportStyle
{
    QString Name;
    std::optional<QString> FontFamily;
    std::optional<double> FontSize; // points
    std::optional<bool> Bold;
    std::optional<bool> Italic;
    std::optional<bool> Underline;
    std::optional<QColor> Color;
    std::optional<QColor> Fill;
    std::optional<QString> Frame; // "none", "all" or sides "left,top,right,bottom"
    std::optional<double> FrameWidth; // mm, also the pen of lines
    std::optional<QColor> FrameColor;
    std::optional<QString> HAlign; // left, center, right, justify
    std::optional<QString> VAlign; // top, center, bottom

    /// Takes every attribute that `over` sets.
    void MergeFrom(const ReportStyle &over);
    bool IsEmpty() const;
};

enum class ReportObjectKind { Text, Picture, Line, Rect, CheckBox };

/// One printed element of a band, placed in millimetres from the band's top left.
/// Text holds literal text mixed with [expressions]; a check box holds the
/// expression that ticks it; a picture names a data field holding the picture's
/// bytes or a file (relative to the template's folder).
struct ReportObject
{
    ReportObjectKind Kind = ReportObjectKind::Text;
    QString Name;
    QRectF Rect;
    QString Text;
    QString StyleName;
    ReportStyle Own;
    QString Format;
    bool WordWrap = true;
    bool Stretch = false; // the band grows so that the whole text shows
    QString Field;
    QString File;
};

enum class ReportBandKind {
    Title, PageHeader, ColumnHeader, GroupHeader, MasterData, DetailData,
    GroupFooter, Summary, PageFooter
};

/// A horizontal strip of the page printed once, per page, per group or per row.
/// Group headers carry the expression whose change starts a new group; group
/// footers name their header (or pair with the headers in mirrored order). A
/// detail band lists the rows of its data set whose Link field equals the
/// master's field ("detailfield=masterfield").
struct ReportBand
{
    ReportBandKind Kind = ReportBandKind::MasterData;
    QString Name;
    double Height = 5;
    QString DataSet;
    QString Condition;
    QString Group;
    QString Link;
    bool NewPage = false;
    bool Repeat = false;
    QList<ReportObject> Objects;
};

/// Paper and margins. Size names A4, A5, A3, Letter, Legal and Folio (215 x 330
/// mm) set the paper upright; "custom" takes Width and Height (e.g. a 120 mm
/// wide slip). Landscape turns the paper by swapping its width and height.
struct ReportPageSetup
{
    QString Size = "A4";
    double Width = 210;
    double Height = 297;
    bool Landscape = false;
    double Left = 10;
    double Top = 10;
    double Right = 10;
    double Bottom = 10;

    /// The paper as it is printed (orientation applied), in millimetres.
    QSizeF PaperSize() const;
    static bool KnownSize(const QString &name, double *width, double *height);
};

/// A report template: page setup, named styles and bands. Read from and written
/// to our own XML format (reports/README.md). Styles read from the style file
/// beside the template are kept apart so that saving the template never copies
/// them into it; they win over the template's styles of the same name.
class ReportTemplate
{
public:
    ReportPageSetup Page;
    QList<ReportStyle> Styles;
    QList<ReportStyle> SheetStyles;
    QList<ReportBand> Bands;

    static ReportTemplate FromXml(const QByteArray &xml, const QString &source = QString());
    QByteArray ToXml() const;
    /// Reads a template file; throws ReportError when it cannot be read or parsed.
    static ReportTemplate LoadFile(const QString &fileName);
    /// Writes the template file; throws ReportError on failure.
    void SaveFile(const QString &fileName) const;

    /// Reads a style file (a <styles> element with <style> children).
    static QList<ReportStyle> LoadStyleSheet(const QString &fileName);
    static QByteArray StyleSheetToXml(const QList<ReportStyle> &styles);

    /// The look of an object: engine defaults, then its named style, then its own
    /// attributes.
    ReportStyle ResolveStyle(const ReportObject &object) const;
    const ReportStyle *FindStyle(const QString &name) const;
    QStringList StyleNames() const;

    static QString KindName(ReportBandKind kind);
    static QString KindName(ReportObjectKind kind);
};
