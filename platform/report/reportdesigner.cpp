#include "reportdesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *MmBox(QWidget *parent, const char *name, double max = 2000)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(0.5);
    return box;
}

enum { kPageIndex, kBandIndex, kObjectIndex };

} // namespace

ReportDesigner::ReportDesigner(ReportEngine &engine, QWidget *parent, const ReportUiTexts &texts)
    : QDialog(parent), m_engine(engine), m_texts(texts)
{
    setObjectName("ReportDesigner");
    setWindowTitle(m_texts.DesignerTitle + " - " + m_engine.FileName());
    setSizeGripEnabled(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("treBands");
    m_tree->setHeaderHidden(true);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("stkProperties");

    // Page properties.
    auto *page = new QWidget(m_pages);
    auto *pageForm = new QFormLayout(page);
    m_paper = new QComboBox(page);
    m_paper->setObjectName("cmbPaper");
    m_paper->addItems({"A4", "A5", "A3", "Letter", "Legal", "Folio", "custom"});
    m_paperWidth = MmBox(page, "spnPaperWidth");
    m_paperHeight = MmBox(page, "spnPaperHeight");
    m_landscape = new QCheckBox(m_texts.Landscape, page);
    m_landscape->setObjectName("chkLandscape");
    pageForm->addRow(m_texts.PaperSize, m_paper);
    pageForm->addRow(m_texts.Width, m_paperWidth);
    pageForm->addRow(m_texts.Height, m_paperHeight);
    pageForm->addRow(QString(), m_landscape);
    auto *marginRow = new QHBoxLayout;
    const char *marginNames[] = {"spnMarginLeft", "spnMarginTop", "spnMarginRight", "spnMarginBottom"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = MmBox(page, marginNames[i], 100);
        marginRow->addWidget(m_margins[i]);
    }
    pageForm->addRow(m_texts.Margins, marginRow);
    m_pages->addWidget(page);

    // Band properties.
    auto *band = new QWidget(m_pages);
    auto *bandForm = new QFormLayout(band);
    m_bandHeight = MmBox(band, "spnBandHeight");
    m_bandDataSet = new QLineEdit(band);
    m_bandDataSet->setObjectName("edtBandDataSet");
    m_bandCondition = new QLineEdit(band);
    m_bandCondition->setObjectName("edtBandCondition");
    bandForm->addRow(m_texts.Height, m_bandHeight);
    bandForm->addRow(m_texts.DataSet, m_bandDataSet);
    bandForm->addRow(m_texts.Condition, m_bandCondition);
    m_pages->addWidget(band);

    // Object properties.
    auto *object = new QWidget(m_pages);
    auto *objectForm = new QFormLayout(object);
    m_left = MmBox(object, "spnLeft");
    m_top = MmBox(object, "spnTop");
    m_width = MmBox(object, "spnWidth");
    m_height = MmBox(object, "spnHeight");
    m_text = new QPlainTextEdit(object);
    m_text->setObjectName("edtText");
    m_text->setMaximumHeight(90);
    m_style = new QComboBox(object);
    m_style->setObjectName("cmbStyle");
    m_style->setEditable(true);
    m_format = new QLineEdit(object);
    m_format->setObjectName("edtFormat");
    m_font = new QLineEdit(object);
    m_font->setObjectName("edtFont");
    m_size = new QDoubleSpinBox(object);
    m_size->setObjectName("spnSize");
    m_size->setRange(0, 72);
    m_size->setDecimals(1);
    m_size->setSpecialValueText(" "); // 0: taken from the style
    m_bold = new QCheckBox(m_texts.Bold, object);
    m_bold->setObjectName("chkBold");
    m_bold->setTristate(true); // partly checked: taken from the style
    m_align = new QComboBox(object);
    m_align->setObjectName("cmbAlign");
    m_align->addItems({"", "left", "center", "right", "justify"});
    m_frame = new QComboBox(object);
    m_frame->setObjectName("cmbFrame");
    m_frame->setEditable(true);
    m_frame->addItems({"", "none", "all", "top,bottom", "bottom", "left,right"});
    objectForm->addRow(m_texts.Left, m_left);
    objectForm->addRow(m_texts.Top, m_top);
    objectForm->addRow(m_texts.Width, m_width);
    objectForm->addRow(m_texts.Height, m_height);
    objectForm->addRow(m_texts.Text, m_text);
    objectForm->addRow(m_texts.Style, m_style);
    objectForm->addRow(m_texts.Format, m_format);
    objectForm->addRow(m_texts.Font, m_font);
    objectForm->addRow(m_texts.Size, m_size);
    objectForm->addRow(QString(), m_bold);
    objectForm->addRow(m_texts.Align, m_align);
    objectForm->addRow(m_texts.Frame, m_frame);
    m_pages->addWidget(object);

    m_preview = new ReportPreview(this, m_texts);
    m_preview->SetDocumentName(QFileInfo(m_engine.FileName()).completeBaseName());
    m_warnings = new QLabel(this);
    m_warnings->setObjectName("lblWarnings");
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet("color: #a00000");

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tree, 1);
    leftLayout->addWidget(m_pages);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_preview, 1);
    rightLayout->addWidget(m_warnings);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    auto addButton = [&](const char *name, const QString &text, QDialogButtonBox::ButtonRole role, auto slot) {
        QPushButton *b = buttons->addButton(text, role);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
    };
    addButton("btnAddText", m_texts.AddText, QDialogButtonBox::ActionRole, &ReportDesigner::AddText);
    addButton("btnAddLine", m_texts.AddLine, QDialogButtonBox::ActionRole, &ReportDesigner::AddLine);
    addButton("btnDelete", m_texts.Delete, QDialogButtonBox::ActionRole, &ReportDesigner::DeleteSelected);
    addButton("btnSave", m_texts.Save, QDialogButtonBox::AcceptRole, &ReportDesigner::Save);
    addButton("btnClose", m_texts.Close, QDialogButtonBox::RejectRole, &ReportDesigner::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(300);
    connect(m_refresh, &QTimer::timeout, this, &ReportDesigner::RefreshPreview);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { CurrentFromTree(); });
    for (QDoubleSpinBox *box : findChildren<QDoubleSpinBox *>())
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::Changed);
    for (QLineEdit *edit : {m_bandDataSet, m_bandCondition, m_format, m_font})
        connect(edit, &QLineEdit::textEdited, this, &ReportDesigner::Changed);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ReportDesigner::Changed);
    for (QComboBox *box : {m_paper, m_style, m_align, m_frame})
        connect(box, &QComboBox::currentTextChanged, this, &ReportDesigner::Changed);
    for (QCheckBox *box : {m_landscape, m_bold})
        connect(box, &QCheckBox::stateChanged, this, &ReportDesigner::Changed);

    BuildTree();
    Select(-1, -1);
    RefreshPreview();
    resize(1200, 800);
}

QString ReportDesigner::ItemText(int band, int object) const
{
    const ReportTemplate &t = m_engine.Template();
    if (band < 0)
        return m_texts.Page;
    const ReportBand &b = t.Bands.at(band);
    if (object < 0)
        return ReportTemplate::KindName(b.Kind) + (b.Name.isEmpty() ? QString() : " (" + b.Name + ")");
    const ReportObject &o = b.Objects.at(object);
    QString text = o.Kind == ReportObjectKind::Text ? o.Text : (o.Field + o.File + o.Text);
    text.replace('\n', ' ');
    return ReportTemplate::KindName(o.Kind) + ": " + text.left(40);
}

void ReportDesigner::BuildTree()
{
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto *pageItem = new QTreeWidgetItem(m_tree, {ItemText(-1, -1)});
    pageItem->setData(0, Qt::UserRole, QPoint(-1, -1));
    const ReportTemplate &t = m_engine.Template();
    for (int b = 0; b < t.Bands.size(); ++b) {
        auto *bandItem = new QTreeWidgetItem(m_tree, {ItemText(b, -1)});
        bandItem->setData(0, Qt::UserRole, QPoint(b, -1));
        for (int o = 0; o < t.Bands.at(b).Objects.size(); ++o) {
            auto *objectItem = new QTreeWidgetItem(bandItem, {ItemText(b, o)});
            objectItem->setData(0, Qt::UserRole, QPoint(b, o));
        }
    }
    m_tree->expandAll();
}

void ReportDesigner::Select(int band, int object)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toPoint() == QPoint(band, object)) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
    m_band = band;
    m_object = object;
    LoadEditors();
}

void ReportDesigner::CurrentFromTree()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QPoint key = item ? item->data(0, Qt::UserRole).toPoint() : QPoint(-1, -1);
    m_band = key.x();
    m_object = key.y();
    LoadEditors();
}

ReportBand *ReportDesigner::SelectedBand()
{
    auto &bands = m_engine.Template().Bands;
    return m_band >= 0 && m_band < bands.size() ? &bands[m_band] : nullptr;
}

ReportObject *ReportDesigner::SelectedObject()
{
    ReportBand *band = SelectedBand();
    return band && m_object >= 0 && m_object < band->Objects.size() ? &band->Objects[m_object] : nullptr;
}

void ReportDesigner::LoadEditors()
{
    m_loading = true;
    const ReportTemplate &t = m_engine.Template();
    if (ReportObject *o = SelectedObject()) {
        m_pages->setCurrentIndex(kObjectIndex);
        m_left->setValue(o->Rect.left());
        m_top->setValue(o->Rect.top());
        m_width->setValue(o->Rect.width());
        m_height->setValue(o->Rect.height());
        m_text->setPlainText(o->Kind == ReportObjectKind::Picture ? o->Field : o->Text);
        m_text->setEnabled(o->Kind != ReportObjectKind::Line && o->Kind != ReportObjectKind::Rect);
        m_style->clear();
        m_style->addItem(QString());
        m_style->addItems(t.StyleNames());
        m_style->setCurrentText(o->StyleName);
        m_format->setText(o->Format);
        m_font->setText(o->Own.FontFamily.value_or(QString()));
        m_size->setValue(o->Own.FontSize.value_or(0));
        m_bold->setCheckState(!o->Own.Bold ? Qt::PartiallyChecked : *o->Own.Bold ? Qt::Checked : Qt::Unchecked);
        m_align->setCurrentText(o->Own.HAlign.value_or(QString()));
        m_frame->setCurrentText(o->Own.Frame.value_or(QString()));
    } else if (ReportBand *b = SelectedBand()) {
        m_pages->setCurrentIndex(kBandIndex);
        m_bandHeight->setValue(b->Height);
        m_bandDataSet->setText(b->DataSet);
        m_bandCondition->setText(b->Condition);
        m_bandDataSet->setEnabled(b->Kind == ReportBandKind::MasterData || b->Kind == ReportBandKind::DetailData);
        m_bandCondition->setEnabled(b->Kind == ReportBandKind::GroupHeader);
    } else {
        m_pages->setCurrentIndex(kPageIndex);
        const ReportPageSetup &p = t.Page;
        double w, h;
        const bool known = ReportPageSetup::KnownSize(p.Size, &w, &h);
        m_paper->setCurrentText(known ? p.Size : QStringLiteral("custom"));
        m_paperWidth->setValue(known ? w : p.Width);
        m_paperHeight->setValue(known ? h : p.Height);
        m_paperWidth->setEnabled(!known);
        m_paperHeight->setEnabled(!known);
        m_landscape->setChecked(p.Landscape);
        const double margins[] = {p.Left, p.Top, p.Right, p.Bottom};
        for (int i = 0; i < 4; ++i)
            m_margins[i]->setValue(margins[i]);
    }
    m_loading = false;
}

void ReportDesigner::ApplyEditors()
{
    auto optionalText = [](const QString &s) { return s.isEmpty() ? std::optional<QString>() : std::optional<QString>(s); };
    if (ReportObject *o = SelectedObject()) {
        o->Rect = QRectF(m_left->value(), m_top->value(), m_width->value(), m_height->value());
        if (o->Kind == ReportObjectKind::Picture)
            o->Field = m_text->toPlainText();
        else if (o->Kind == ReportObjectKind::Text || o->Kind == ReportObjectKind::CheckBox)
            o->Text = m_text->toPlainText();
        o->StyleName = m_style->currentText();
        o->Format = m_format->text();
        o->Own.FontFamily = optionalText(m_font->text());
        o->Own.FontSize = m_size->value() > 0 ? std::optional<double>(m_size->value()) : std::nullopt;
        o->Own.Bold = m_bold->checkState() == Qt::PartiallyChecked
            ? std::optional<bool>() : std::optional<bool>(m_bold->checkState() == Qt::Checked);
        o->Own.HAlign = optionalText(m_align->currentText());
        o->Own.Frame = optionalText(m_frame->currentText());
        if (QTreeWidgetItem *item = m_tree->currentItem())
            item->setText(0, ItemText(m_band, m_object));
    } else if (ReportBand *b = SelectedBand()) {
        b->Height = m_bandHeight->value();
        b->DataSet = m_bandDataSet->text();
        b->Condition = m_bandCondition->text();
    } else {
        ReportPageSetup &p = m_engine.Template().Page;
        p.Size = m_paper->currentText();
        double w, h;
        const bool known = ReportPageSetup::KnownSize(p.Size, &w, &h);
        if (known && (m_paperWidth->value() != w || m_paperHeight->value() != h)) {
            // A named paper shows its own size.
            LoadEditors();
        }
        p.Width = known ? w : m_paperWidth->value();
        p.Height = known ? h : m_paperHeight->value();
        m_paperWidth->setEnabled(!known);
        m_paperHeight->setEnabled(!known);
        p.Landscape = m_landscape->isChecked();
        p.Left = m_margins[0]->value();
        p.Top = m_margins[1]->value();
        p.Right = m_margins[2]->value();
        p.Bottom = m_margins[3]->value();
    }
}

void ReportDesigner::Changed()
{
    if (m_loading)
        return;
    ApplyEditors();
    m_modified = true;
    m_refresh->start();
}

void ReportDesigner::RefreshPreview()
{
    const int page = m_preview->CurrentPage();
    const RenderedReport r = m_engine.Render();
    m_preview->SetReport(r);
    m_preview->SetCurrentPage(page);
    m_warnings->setText(r.Warnings.join('\n'));
    m_warnings->setVisible(!r.Warnings.isEmpty());
}

void ReportDesigner::AddText()
{
    ReportBand *band = SelectedBand();
    if (!band)
        return;
    ReportObject o;
    o.Kind = ReportObjectKind::Text;
    o.Rect = QRectF(0, 0, 40, std::min(5.0, std::max(1.0, band->Height)));
    o.Text = m_texts.Text;
    band->Objects << o;
    const int bandIndex = m_band;
    BuildTree();
    Select(bandIndex, int(band->Objects.size()) - 1);
    m_modified = true;
    m_refresh->start();
}

void ReportDesigner::AddLine()
{
    ReportBand *band = SelectedBand();
    if (!band)
        return;
    ReportObject o;
    o.Kind = ReportObjectKind::Line;
    const QSizeF paper = m_engine.Template().Page.PaperSize();
    o.Rect = QRectF(0, 0, paper.width() - m_engine.Template().Page.Left - m_engine.Template().Page.Right, 0);
    band->Objects << o;
    const int bandIndex = m_band;
    BuildTree();
    Select(bandIndex, int(band->Objects.size()) - 1);
    m_modified = true;
    m_refresh->start();
}

void ReportDesigner::DeleteSelected()
{
    ReportBand *band = SelectedBand();
    if (!band || !SelectedObject())
        return;
    band->Objects.removeAt(m_object);
    const int bandIndex = m_band;
    BuildTree();
    Select(bandIndex, -1);
    m_modified = true;
    m_refresh->start();
}

bool ReportDesigner::Save()
{
    try {
        m_engine.SaveTemplate();
    } catch (const ReportError &e) {
        if (m_errorHandler)
            m_errorHandler(e.Message());
        else
            QMessageBox::warning(this, windowTitle(), e.Message());
        return false;
    }
    m_modified = false;
    return true;
}
