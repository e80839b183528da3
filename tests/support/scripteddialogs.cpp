/*
 * Test file-dialog service, installed for its lifetime, logging each request and answering from a
 * queue of scripted paths.
 */
#include "scripteddialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    SetFileDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetFileDialogService(nullptr);
}

QString ScriptedDialogs::Ask(QWidget *, const Request &request)
{
    m_requests.append(request);
    // An empty queue gives a null string, meaning cancelled.
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

void ScriptedDialogs::Answer(std::initializer_list<QString> paths)
{
    for (const QString &p : paths)
        m_answers.append(p);
}
