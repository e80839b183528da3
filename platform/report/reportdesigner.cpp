#include "reportdesigner.h"

#include "reportcanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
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

QCheckBox *TriState(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(true); // partly checked: taken from the style
    return box;
}

Qt::CheckState StateOf(const std::optional<bool> &value)
{
    return !value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked;
}

std::optional<bool> ValueOf(const QCheckBox *box)
{
    return box->checkState() == Qt::PartiallyChecked ? std::optional<bool>()
                                                     : std::optional<bool>(box->checkState() == Qt::Checked);
}

constexpr ReportBandKind kBandKinds[] = {
    ReportBandKind::Title,       ReportBandKind::PageHeader, ReportBandKind::ColumnHeader,
    ReportBandKind::GroupHeader, ReportBandKind::MasterData, ReportBandKind::DetailData,
    ReportBandKind::GroupFooter, ReportBandKind::Summary,    ReportBandKind::PageFooter};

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
    m_bold = TriState(object, "chkBold", m_texts.Bold);
    m_italic = TriState(object, "chkItalic", m_texts.Italic);
    m_underline = TriState(object, "chkUnderline", m_texts.Underline);
    m_stretch = new QCheckBox(m_texts.Stretch, object);
    m_stretch->setObjectName("chkStretch");
    m_file = new QLineEdit(object);
    m_file->setObjectName("edtFile");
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
    objectForm->addRow(QString(), m_stretch);
    objectForm->addRow(m_texts.PictureFile, m_file);
    objectForm->addRow(m_texts.Style, m_style);
    objectForm->addRow(m_texts.Format, m_format);
    objectForm->addRow(m_texts.Font, m_font);
    objectForm->addRow(m_texts.Size, m_size);
    auto *fontStyle = new QHBoxLayout;
    fontStyle->addWidget(m_bold);
    fontStyle->addWidget(m_italic);
    fontStyle->addWidget(m_underline);
    objectForm->addRow(QString(), fontStyle);
    objectForm->addRow(m_texts.Align, m_align);
    objectForm->addRow(m_texts.Frame, m_frame);
    m_pages->addWidget(object);

    // A template without bands starts with the usual three.
    ReportTemplate &t = m_engine.Template();
    if (t.Bands.isEmpty()) {
        ReportBand header;
        header.Kind = ReportBandKind::PageHeader;
        header.Height = 15;
        ReportBand data;
        data.Kind = ReportBandKind::MasterData;
        data.DataSet = m_engine.MasterAlias();
        data.Height = 6;
        ReportBand footer;
        footer.Kind = ReportBandKind::PageFooter;
        footer.Height = 8;
        t.Bands << header << data << footer;
    }

    m_canvas = new ReportCanvas(t, this);
    m_canvas->SetBaseFolder(QFileInfo(m_engine.FileName()).absolutePath());
    m_canvas->SetBandCaption([this](int b) { return ItemText(b, -1); });
    m_canvas->BeforeChange = [this](const QString &key) { BeforeChange(key); };
    m_canvas->Changed = [this] {
        m_loading = true;
        LoadEditors();
        m_loading = false;
        AfterChange();
    };
    m_canvas->DeleteRequested = [this] { DeleteSelected(); };
    connect(m_canvas, &ReportCanvas::SelectionChanged, this, [this](int b, int o) { Select(b, o); });
    auto *canvasScroll = new QScrollArea(this);
    canvasScroll->setObjectName("scrCanvas");
    canvasScroll->setWidget(m_canvas);
    canvasScroll->setBackgroundRole(QPalette::Dark);

    m_preview = new ReportPreview(this, m_texts);
    m_preview->SetDocumentName(QFileInfo(m_engine.FileName()).completeBaseName());
    m_warnings = new QLabel(this);
    m_warnings->setObjectName("lblWarnings");
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet("color: #a00000");
    auto *previewPage = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(previewPage);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_preview, 1);
    previewLayout->addWidget(m_warnings);

    m_views = new QTabWidget(this);
    m_views->setObjectName("tabViews");
    m_views->addTab(canvasScroll, m_texts.Layout);
    m_views->addTab(previewPage, m_texts.PreviewTitle);

    // The property pages scroll when the screen is too low for the object page.
    auto *pagesScroll = new QScrollArea(this);
    pagesScroll->setObjectName("scrProperties");
    pagesScroll->setFrameShape(QFrame::NoFrame);
    pagesScroll->setWidgetResizable(true);
    pagesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pagesScroll->setWidget(m_pages);
    auto *left = new QSplitter(Qt::Vertical, this);
    left->setObjectName("splProperties");
    left->addWidget(m_tree);
    left->addWidget(pagesScroll);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_views);
    split->setStretchFactor(1, 1);

    // The tools: what can be added, removed and undone.
    auto *tools = new QHBoxLayout;
    auto tool = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if constexpr (!std::is_same_v<decltype(slot), std::nullptr_t>)
            connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    QPushButton *addBand = tool("btnAddBand", m_texts.AddBand, nullptr);
    auto *bandMenu = new QMenu(addBand);
    bandMenu->setObjectName("mnuBands");
    for (int k = 0; k < int(std::size(kBandKinds)); ++k) {
        const ReportBandKind kind = kBandKinds[k];
        QAction *a = bandMenu->addAction(BandName(kind));
        a->setObjectName("actBand_" + ReportTemplate::KindName(kind));
        connect(a, &QAction::triggered, this, [this, kind] { AddBand(kind); });
    }
    addBand->setMenu(bandMenu);
    tool("btnAddText", m_texts.AddText, &ReportDesigner::AddText);
    tool("btnAddMemo", m_texts.AddMemo, &ReportDesigner::AddMemo);
    tool("btnAddPicture", m_texts.AddPicture, &ReportDesigner::AddPicture);
    tool("btnAddLine", m_texts.AddLine, &ReportDesigner::AddLine);
    tool("btnAddRect", m_texts.AddRect, &ReportDesigner::AddRect);
    tool("btnAddCheckBox", m_texts.AddCheckBox, &ReportDesigner::AddCheckBox);
    tool("btnDelete", m_texts.Delete, &ReportDesigner::DeleteSelected);
    m_undoButton = tool("btnUndo", m_texts.Undo, &ReportDesigner::Undo);
    m_undoButton->setShortcut(QKeySequence::Undo);
    m_undoButton->setEnabled(false);
    tools->addStretch(1);

    auto *buttons = new QDialogButtonBox(this);
    auto addButton = [&](const char *name, const QString &text, QDialogButtonBox::ButtonRole role, auto slot) {
        QPushButton *b = buttons->addButton(text, role);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
    };
    addButton("btnSave", m_texts.Save, QDialogButtonBox::AcceptRole, &ReportDesigner::Save);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setObjectName("keySave");
    connect(saveKey, &QShortcut::activated, this, &ReportDesigner::Save);
    addButton("btnClose", m_texts.Close, QDialogButtonBox::RejectRole, &ReportDesigner::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(300);
    connect(m_refresh, &QTimer::timeout, this, &ReportDesigner::RefreshPreview);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { CurrentFromTree(); });
    for (QDoubleSpinBox *box : findChildren<QDoubleSpinBox *>())
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::Changed);
    for (QLineEdit *edit : {m_bandDataSet, m_bandCondition, m_format, m_font, m_file})
        connect(edit, &QLineEdit::textEdited, this, &ReportDesigner::Changed);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ReportDesigner::Changed);
    for (QComboBox *box : {m_paper, m_style, m_align, m_frame})
        connect(box, &QComboBox::currentTextChanged, this, &ReportDesigner::Changed);
    for (QCheckBox *box : {m_landscape, m_bold, m_italic, m_underline, m_stretch})
        connect(box, &QCheckBox::stateChanged, this, &ReportDesigner::Changed);

    m_before = t;
    BuildTree();
    Select(-1, -1);
    RefreshPreview();
    // As large as suits a template, but never beyond the screen it opens on.
    QSize size(1200, 800);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
    resize(size);
}

QString ReportDesigner::BandName(ReportBandKind kind) const
{
    const int index = int(kind);
    return index < m_texts.BandNames.size() ? m_texts.BandNames.at(index) : ReportTemplate::KindName(kind);
}

QString ReportDesigner::ItemText(int band, int object) const
{
    const ReportTemplate &t = m_engine.Template();
    if (band < 0)
        return m_texts.Page;
    const ReportBand &b = t.Bands.at(band);
    if (object < 0)
        return BandName(b.Kind) + (b.Name.isEmpty() ? QString() : " (" + b.Name + ")")
               + (b.DataSet.isEmpty() ? QString() : ": " + b.DataSet);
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
    m_canvas->Select(band, object);
    LoadEditors();
}

void ReportDesigner::CurrentFromTree()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QPoint key = item ? item->data(0, Qt::UserRole).toPoint() : QPoint(-1, -1);
    m_band = key.x();
    m_object = key.y();
    m_canvas->Select(m_band, m_object);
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
        m_file->setText(o->File);
        m_file->setEnabled(o->Kind == ReportObjectKind::Picture);
        m_stretch->setChecked(o->Stretch);
        m_stretch->setEnabled(o->Kind == ReportObjectKind::Text);
        m_style->clear();
        m_style->addItem(QString());
        m_style->addItems(t.StyleNames());
        m_style->setCurrentText(o->StyleName);
        m_format->setText(o->Format);
        m_font->setText(o->Own.FontFamily.value_or(QString()));
        m_size->setValue(o->Own.FontSize.value_or(0));
        m_bold->setCheckState(StateOf(o->Own.Bold));
        m_italic->setCheckState(StateOf(o->Own.Italic));
        m_underline->setCheckState(StateOf(o->Own.Underline));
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
        if (o->Kind == ReportObjectKind::Picture) {
            o->Field = m_text->toPlainText();
            o->File = m_file->text();
        } else if (o->Kind == ReportObjectKind::Text || o->Kind == ReportObjectKind::CheckBox) {
            o->Text = m_text->toPlainText();
        }
        if (o->Kind == ReportObjectKind::Text)
            o->Stretch = m_stretch->isChecked();
        o->StyleName = m_style->currentText();
        o->Format = m_format->text();
        o->Own.FontFamily = optionalText(m_font->text());
        o->Own.FontSize = m_size->value() > 0 ? std::optional<double>(m_size->value()) : std::nullopt;
        o->Own.Bold = ValueOf(m_bold);
        o->Own.Italic = ValueOf(m_italic);
        o->Own.Underline = ValueOf(m_underline);
        o->Own.HAlign = optionalText(m_align->currentText());
        o->Own.Frame = optionalText(m_frame->currentText());
        if (QTreeWidgetItem *item = m_tree->currentItem())
            item->setText(0, ItemText(m_band, m_object));
    } else if (ReportBand *b = SelectedBand()) {
        b->Height = m_bandHeight->value();
        b->DataSet = m_bandDataSet->text();
        b->Condition = m_bandCondition->text();
        if (QTreeWidgetItem *item = m_tree->currentItem())
            item->setText(0, ItemText(m_band, -1));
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
    BeforeChange(QStringLiteral("%1 %2 %3").arg(sender() ? sender()->objectName() : QString()).arg(m_band).arg(m_object));
    ApplyEditors();
    AfterChange();
}

void ReportDesigner::BeforeChange(const QString &key)
{
    const bool sameRun = !key.isEmpty() && key == m_lastKey && m_lastChange.isValid() && m_lastChange.elapsed() < 1500;
    if (!sameRun) {
        m_undo << m_before;
        if (m_undo.size() > 200)
            m_undo.removeFirst();
    }
    m_lastKey = key;
    m_lastChange.start();
}

void ReportDesigner::AfterChange()
{
    m_before = m_engine.Template();
    m_modified = true;
    m_undoButton->setEnabled(!m_undo.isEmpty());
    m_canvas->Refresh();
    m_refresh->start();
}

void ReportDesigner::StructureChanged(int band, int object)
{
    BuildTree();
    Select(band, object);
    AfterChange();
}

void ReportDesigner::Undo()
{
    if (m_undo.isEmpty())
        return;
    m_engine.Template() = m_undo.takeLast();
    m_before = m_engine.Template();
    m_lastKey.clear();
    const int band = m_band < m_engine.Template().Bands.size() ? m_band : -1;
    BuildTree();
    Select(band, band >= 0 && m_object < m_engine.Template().Bands.at(band).Objects.size() ? m_object : -1);
    m_modified = true;
    m_undoButton->setEnabled(!m_undo.isEmpty());
    m_canvas->Refresh();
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

int ReportDesigner::TargetBand() const
{
    const QList<ReportBand> &bands = m_engine.Template().Bands;
    if (m_band >= 0 && m_band < bands.size())
        return m_band;
    for (int b = 0; b < bands.size(); ++b)
        if (bands.at(b).Kind == ReportBandKind::MasterData)
            return b;
    return bands.isEmpty() ? -1 : 0;
}

void ReportDesigner::AddBand(ReportBandKind kind)
{
    BeforeChange(QString());
    ReportBand band;
    band.Kind = kind;
    band.Height = kind == ReportBandKind::MasterData || kind == ReportBandKind::DetailData ? 6 : 10;
    if (kind == ReportBandKind::MasterData)
        band.DataSet = m_engine.MasterAlias();
    // Bands stand in the order they print: after the last one of the same or
    // an earlier kind.
    QList<ReportBand> &bands = m_engine.Template().Bands;
    int at = 0;
    for (int b = 0; b < bands.size(); ++b)
        if (int(bands.at(b).Kind) <= int(kind))
            at = b + 1;
    bands.insert(at, band);
    StructureChanged(at, -1);
}

void ReportDesigner::AddObject(ReportObject object)
{
    const int bandIndex = TargetBand();
    if (bandIndex < 0)
        return;
    BeforeChange(QString());
    ReportBand &band = m_engine.Template().Bands[bandIndex];
    // A new object fits into its band.
    if (object.Rect.height() > band.Height)
        band.Height = object.Rect.height();
    band.Objects << object;
    StructureChanged(bandIndex, int(band.Objects.size()) - 1);
}

void ReportDesigner::AddText()
{
    ReportObject o;
    o.Kind = ReportObjectKind::Text;
    o.Rect = QRectF(0, 0, 40, 5);
    o.Text = m_texts.Text;
    AddObject(o);
}

void ReportDesigner::AddMemo()
{
    ReportObject o;
    o.Kind = ReportObjectKind::Text;
    o.Rect = QRectF(0, 0, 80, 5);
    o.Text = m_texts.Text;
    o.WordWrap = true;
    o.Stretch = true;
    AddObject(o);
}

void ReportDesigner::AddPicture()
{
    const QString folder = QFileInfo(m_engine.FileName()).absolutePath();
    const QString chosen = m_pictureFile ? m_pictureFile()
                                         : QFileDialog::getOpenFileName(this, m_texts.AddPicture, folder,
                                                                        m_texts.PictureFilter);
    ReportObject o;
    o.Kind = ReportObjectKind::Picture;
    o.Rect = QRectF(0, 0, 30, 15);
    if (!chosen.isEmpty()) {
        // A file beside the template stays found when the folder moves.
        const QString relative = QDir(folder).relativeFilePath(chosen);
        o.File = relative.startsWith(QLatin1String("..")) ? chosen : relative;
    }
    AddObject(o);
}

void ReportDesigner::AddLine()
{
    ReportObject o;
    o.Kind = ReportObjectKind::Line;
    const ReportPageSetup &page = m_engine.Template().Page;
    o.Rect = QRectF(0, 0, page.PaperSize().width() - page.Left - page.Right, 0);
    AddObject(o);
}

void ReportDesigner::AddRect()
{
    ReportObject o;
    o.Kind = ReportObjectKind::Rect;
    o.Rect = QRectF(0, 0, 40, 5);
    AddObject(o);
}

void ReportDesigner::AddCheckBox()
{
    ReportObject o;
    o.Kind = ReportObjectKind::CheckBox;
    o.Rect = QRectF(0, 0, 5, 5);
    o.Text = QStringLiteral("0");
    AddObject(o);
}

void ReportDesigner::DeleteSelected()
{
    ReportBand *band = SelectedBand();
    if (!band)
        return;
    BeforeChange(QString());
    const int bandIndex = m_band;
    if (SelectedObject()) {
        band->Objects.removeAt(m_object);
        StructureChanged(bandIndex, -1);
        return;
    }
    m_engine.Template().Bands.removeAt(bandIndex);
    StructureChanged(-1, -1);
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

void ReportDesigner::reject()
{
    if (m_modified) {
        const QString question = m_texts.AskSave.arg(QFileInfo(m_engine.FileName()).fileName());
        const QMessageBox::StandardButton answer =
            m_askSave ? m_askSave(question)
                      : QMessageBox::question(this, windowTitle(), question,
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !Save()))
            return;
    }
    QDialog::reject();
}
