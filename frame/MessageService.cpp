#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class BoxMessageService : public IMessageService
{
public:
    bool Show(Kind kind, const QString &text) override
    {
        QWidget *parent = QApplication::activeWindow();
        const QString title = QApplication::applicationDisplayName();
        switch (kind) {
        case Confirm:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes;
        case Info:
            QMessageBox::information(parent, title, text);
            return true;
        case Warning:
            QMessageBox::warning(parent, title, text);
            return true;
        case Error:
            QMessageBox::critical(parent, title, text);
            return true;
        }
        return true;
    }
};

IMessageService *s_service = nullptr;

} // namespace

void SetMessageService(IMessageService *service)
{
    s_service = service;
}

IMessageService &MessageService()
{
    static BoxMessageService boxes;
    return s_service ? *s_service : boxes;
}
