/*
 * Test message service, registered for its lifetime, that logs each box as a kind and text pair
 * and answers confirmations from a queue of booleans.
 */
#include "scriptedmessages.h"

ScriptedMessages::ScriptedMessages()
{
    SetMessageService(this);
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageService(nullptr);
}

bool ScriptedMessages::Show(Kind kind, const QString &text)
{
    m_log.append({kind, text});
    // Only Confirm boxes use up a queued answer; other kinds return true and leave the queue as it
    // is.
    if (kind != Confirm)
        return true;
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

bool ScriptedMessages::ConfirmYesDefault(const QString &text)
{
    // Recorded before Show, so YesDefaults lists it while it still takes the next queued answer.
    m_yesDefaults << text;
    return Show(Confirm, text);
}

void ScriptedMessages::Answer(std::initializer_list<bool> answers)
{
    for (bool a : answers)
        m_answers.append(a);
}

// Resets the log, the pending answers and YesDefaults, so one object can serve several tests.
void ScriptedMessages::Clear()
{
    m_log.clear();
    m_answers.clear();
    m_yesDefaults.clear();
}

QStringList ScriptedMessages::Texts() const
{
    QStringList r;
    for (const auto &e : m_log)
        r << e.second;
    return r;
}

QList<IMessageService::Kind> ScriptedMessages::Kinds() const
{
    QList<Kind> r;
    for (const auto &e : m_log)
        r << e.first;
    return r;
}

QString ScriptedMessages::Last() const
{
    return m_log.isEmpty() ? QString() : m_log.last().second;
}
