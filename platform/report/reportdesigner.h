#pragma once

#include "reportengine.h"
#include "reportpreview.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

/// A template editor: the bands and their objects in a tree, the properties of
/// the selected page, band or object (position, size, text with expressions,
/// style, format, font, alignment, frame), and a live preview rendered from the
/// engine's data sets and variables. Save writes the template back to its file
/// (the style file's styles stay out of it).
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    ReportDesigner(ReportEngine &engine, QWidget *parent = nullptr, const ReportUiTexts &texts = ReportUiTexts());

    ReportPreview *Preview() const { return m_preview; }
    bool IsModified() const { return m_modified; }
    /// Selects the page (band -1), a band (object -1) or an object.
    void Select(int band, int object);
    void SetErrorHandler(std::function<void(const QString &)> handler) { m_errorHandler = std::move(handler); }

public slots:
    /// Writes the template to its file; false (and the error handler told)
    /// when it could not be written.
    bool Save();
    void AddText();
    void AddLine();
    void DeleteSelected();
    void RefreshPreview();

private:
    void BuildTree();
    QString ItemText(int band, int object) const;
    void LoadEditors();
    void ApplyEditors();
    void Changed();
    void CurrentFromTree();
    ReportObject *SelectedObject();
    ReportBand *SelectedBand();

    ReportEngine &m_engine;
    ReportUiTexts m_texts;
    int m_band = -1;
    int m_object = -1;
    bool m_loading = false;
    bool m_modified = false;
    std::function<void(const QString &)> m_errorHandler;

    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    // page
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_paperWidth = nullptr;
    QDoubleSpinBox *m_paperHeight = nullptr;
    QCheckBox *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    // band
    QDoubleSpinBox *m_bandHeight = nullptr;
    QLineEdit *m_bandDataSet = nullptr;
    QLineEdit *m_bandCondition = nullptr;
    // object
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_style = nullptr;
    QLineEdit *m_format = nullptr;
    QLineEdit *m_font = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_align = nullptr;
    QComboBox *m_frame = nullptr;

    ReportPreview *m_preview = nullptr;
    QLabel *m_warnings = nullptr;
    QTimer *m_refresh = nullptr;
};
