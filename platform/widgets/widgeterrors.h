#pragma once

#include <QObject>
#include <exception>
#include <functional>

/// Where a failure goes that happens inside a control's own reaction to the
/// user (a typed value the field cannot take, a pending edit that fails to
/// post when the grid moves the cursor). Qt cannot carry an exception through
/// its event loop, so the controls hand it to this handler instead. The
/// program installs its own exception handler; without one the text is shown
/// in a plain warning box, never dropped.
using WidgetErrorHandler = std::function<void(QObject *sender, const std::exception &error)>;

void SetWidgetErrorHandler(WidgetErrorHandler handler);
void ReportWidgetError(QObject *sender, const std::exception &error);

/// Runs f and reports whatever it throws; true when it ran through.
template<typename F>
bool RunReported(QObject *sender, F &&f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        ReportWidgetError(sender, e);
    }
    return false;
}
