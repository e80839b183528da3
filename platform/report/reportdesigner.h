#pragma once

#include "reportengine.h"
#include "reportpreview.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReportCanvas;

/// A template editor. The design surface shows the bands and their objects as
/// they print; the user adds and removes bands, texts, memos (texts that grow
/// with their contents), pictures, lines, rectangles and check boxes, moves and
/// sizes them with the mouse or the arrow keys, and sets in the property pages
/// the page, the band (height, data set, group condition) and the object
/// (position, size, text with [expressions], style, display format, font,
/// alignment, frame, picture field or file). Every change can be undone
/// (Ctrl+Z). A live preview renders the template from the engine's data sets
/// and variables. Save writes the template back to its file (the style file's
/// styles stay out of it); closing with unsaved changes asks whether to save
/// them. A template without bands starts with a page header, a master data
/// band over the master data set and a page footer.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    ReportDesigner(ReportEngine &engine, QWidget *parent = nullptr, const ReportUiTexts &texts = ReportUiTexts());

    ReportPreview *Preview() const { return m_preview; }
    ReportCanvas *Canvas() const { return m_canvas; }
    bool IsModified() const { return m_modified; }
    /// Selects the page (band -1), a band (object -1) or an object.
    void Select(int band, int object);
    void SetErrorHandler(std::function<void(const QString &)> handler) { m_errorHandler = std::move(handler); }
    /// Asks whether to save unsaved changes on closing: Save, Discard or
    /// Cancel (a message box when not set).
    void SetAskSaveHandler(std::function<QMessageBox::StandardButton(const QString &)> handler)
    {
        m_askSave = std::move(handler);
    }
    /// Gives the picture file to add, or an empty text (a file dialog when not set).
    void SetPictureFileHandler(std::function<QString()> handler) { m_pictureFile = std::move(handler); }

public slots:
    /// Writes the template to its file; false (and the error handler told)
    /// when it could not be written.
    bool Save();
    void AddBand(ReportBandKind kind);
    void AddText();
    void AddMemo();
    void AddPicture();
    void AddLine();
    void AddRect();
    void AddCheckBox();
    /// Removes the selected object, or the selected band with its objects.
    void DeleteSelected();
    void Undo();
    void RefreshPreview();
    /// Closes; with unsaved changes only after asking (Cancel keeps it open).
    void reject() override;

private:
    void BuildTree();
    QString BandName(ReportBandKind kind) const;
    QString ItemText(int band, int object) const;
    void LoadEditors();
    void ApplyEditors();
    void Changed();
    void CurrentFromTree();
    ReportObject *SelectedObject();
    ReportBand *SelectedBand();
    /// The band new objects go to: the selected one, else the master data
    /// band, else the first; -1 when there is none.
    int TargetBand() const;
    void AddObject(ReportObject object);
    /// Keeps the state before a change for Undo; changes with the same key
    /// that follow each other quickly (typing, a run of arrow keys) make one step.
    void BeforeChange(const QString &key);
    void AfterChange();
    void StructureChanged(int band, int object);

    ReportEngine &m_engine;
    ReportUiTexts m_texts;
    int m_band = -1;
    int m_object = -1;
    bool m_loading = false;
    bool m_modified = false;
    std::function<void(const QString &)> m_errorHandler;
    std::function<QMessageBox::StandardButton(const QString &)> m_askSave;
    std::function<QString()> m_pictureFile;

    QList<ReportTemplate> m_undo;
    ReportTemplate m_before;
    QString m_lastKey;
    QElapsedTimer m_lastChange;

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
    QLineEdit *m_file = nullptr;
    QComboBox *m_style = nullptr;
    QLineEdit *m_format = nullptr;
    QLineEdit *m_font = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QCheckBox *m_stretch = nullptr;
    QComboBox *m_align = nullptr;
    QComboBox *m_frame = nullptr;

    QPushButton *m_undoButton = nullptr;
    QTabWidget *m_views = nullptr;
    ReportCanvas *m_canvas = nullptr;
    ReportPreview *m_preview = nullptr;
    QLabel *m_warnings = nullptr;
    QTimer *m_refresh = nullptr;
};
