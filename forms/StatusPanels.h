#pragma once

#include "KyComponents.h"

#include <QColor>
#include <QStatusBar>
#include <QStringList>
#include <array>

/// The main window's status bar: five panels drawn by the bar itself, each
/// with its fixed width, bold text in its own colour and the image of its index
/// from ilStat at its left edge: 0 connection (85), 1 messages (0), 2 server
/// date (135), 3 server time (65), 4 logged-in user (160).
class TStatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;
    static constexpr std::array<int, PanelCount> Widths{85, 0, 135, 65, 160};

    explicit TStatusPanels(QWidget *parent = nullptr);

    QString PanelText(int index) const { return m_texts.value(index); }
    void SetPanelText(int index, const QString &text);
    /// The text colour of a panel; an invalid colour is the bar's default.
    static QColor PanelColor(int index);
    /// The panel's rectangle within the bar: its width above, or more where
    /// the bar's font needs it for the longest text the panel shows (both
    /// connection states, a date in the longest month, a time), so that no
    /// text runs into the next panel's icon.
    QRect PanelRect(int index) const;
    /// The panels' icons.
    const TImageList &ilStat() const { return m_ilStat; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int PanelWidth(int index) const;

    QStringList m_texts;
    TImageList m_ilStat;
};
