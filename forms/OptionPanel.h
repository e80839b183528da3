#pragma once

#include <QDate>
#include <QPair>

class DatePicker;
class QFrame;
class QLabel;
class QToolButton;
class RollOutPanel;
class TfrmData;
class TKyAction;
class TKyReport;

/// How a date-range button moves the range.
enum class NRangeMove { ThisMonth, PrevMonth, NextMonth, Today, PrevDay, NextDay };

/// The range after a move: a whole month (this one by Today's date, or the
/// month before or after Start's), or one day (Today, or the day before or
/// after Start).
QPair<QDate, QDate> MoveDateRange(NRangeMove Move, const QDate &Start, const QDate &Today);

/// The option panel that the transaction list windows put at their left: a
/// roll-out panel with the date range dtp1..dtp2, the buttons that move it by
/// month or day, the Filter button, and buttons for the record actions. Every
/// date button moves the range and then runs _Filter, whose handler the
/// window assigns to reload its list for the range. _Reprint ("Cetak Nota")
/// stays hidden until the window shows it; _LayoutNota is a hook.
///
/// The two window classes that have it inherit these parts beside their list
/// form and call BuildOptionPanel from their constructor.
class TOptionPanelParts
{
public:
    RollOutPanel *pnlOption = nullptr;
    QFrame *pnlOptTanggal = nullptr;
    QLabel *lblDari = nullptr;
    DatePicker *dtp1 = nullptr;
    QLabel *lblSampai = nullptr;
    DatePicker *dtp2 = nullptr;
    QToolButton *btnFilter = nullptr;
    QToolButton *btnPrevMonth = nullptr;
    QToolButton *btnThisMonth = nullptr;
    QToolButton *btnNextMonth = nullptr;
    QToolButton *btnPrevDay = nullptr;
    QToolButton *btnToday = nullptr;
    QToolButton *btnNextDay = nullptr;
    QFrame *pnlOptButton = nullptr;
    QToolButton *btnOptTambah = nullptr;
    QToolButton *btnOptUbah = nullptr;
    QToolButton *btnOptHapus = nullptr;
    QToolButton *btnOptReprint = nullptr;
    QToolButton *btnOptCetak = nullptr;

    TKyAction *actThisMonth = nullptr;  // "_ThisMonth"
    TKyAction *actPrevMonth = nullptr;  // "_PrevMonth"
    TKyAction *actNextMonth = nullptr;  // "_NextMonth"
    TKyAction *actToday = nullptr;      // "_Today"
    TKyAction *actPrevDay = nullptr;    // "_PrevDay"
    TKyAction *actNextDay = nullptr;    // "_NextDay"
    TKyAction *actFilter = nullptr;     // "_Filter" (hook)
    TKyAction *actReprint = nullptr;    // "_Reprint"
    TKyAction *actLayoutNota = nullptr; // "_LayoutNota" (hook)

    /// The shared handler of the six date actions: moves the range by the
    /// action that was triggered, then executes _Filter.
    void actThisMonthExecute(TKyAction *Sender);

protected:
    virtual ~TOptionPanelParts() = default;
    void BuildOptionPanel(TfrmData *Form);
    /// The range becomes the month of the server clock; glyphs on the buttons.
    void InitOptionPanel();
    /// _Reprint's enabling: visible, the print right and a non-empty list.
    void UpdateReprint();
    /// _Reprint's right check: refusal box and silent end without the print right.
    void CheckReprintRight();
    /// The report variables of a range window.
    void SetRangeVariables(TKyReport *Report);

private:
    TfrmData *m_form = nullptr;
};
