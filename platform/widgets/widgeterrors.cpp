#include "widgeterrors.h"

#include <QMessageBox>
#include <QWidget>

namespace {

WidgetErrorHandler &handler()
{
    static WidgetErrorHandler h;
    return h;
}

} // namespace

void SetWidgetErrorHandler(WidgetErrorHandler h)
{
    handler() = std::move(h);
}

void ReportWidgetError(QObject *sender, const std::exception &error)
{
    if (handler()) {
        handler()(sender, error);
        return;
    }
    QWidget *parent = qobject_cast<QWidget *>(sender);
    QMessageBox::warning(parent ? parent->window() : nullptr, QString(), QString::fromUtf8(error.what()));
}
