#pragma once

#include "FileDialogService.h"

#include <QList>
#include <QStringList>

/// A file-dialog service for tests: records every request and answers from a
/// queue of paths ("" = cancelled, also when the queue is empty). Installs
/// itself for its lifetime.
class ScriptedDialogs : public IFileDialogService
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    QString Ask(QWidget *parent, const Request &request) override;

    void Answer(std::initializer_list<QString> paths);
    QList<Request> Requests() const { return m_requests; }
    int Count() const { return int(m_requests.size()); }

private:
    QList<Request> m_requests;
    QStringList m_answers;
};
