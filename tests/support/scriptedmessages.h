#pragma once

#include "MessageService.h"

#include <QList>
#include <QPair>
#include <QStringList>

/// A message service for tests: records every box and answers confirmations
/// from a queue (No when the queue is empty). Installs itself for its lifetime.
class ScriptedMessages : public IMessageService
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    bool Show(Kind kind, const QString &text) override;
    /// Recorded and answered as any confirmation; also listed in YesDefaults.
    bool ConfirmYesDefault(const QString &text) override;

    /// Answers for the next confirmations, in order.
    void Answer(std::initializer_list<bool> answers);
    void Clear();

    QStringList Texts() const;
    QList<Kind> Kinds() const;
    QString Last() const;
    /// The confirmations asked with "Ya" as the default answer.
    QStringList YesDefaults() const { return m_yesDefaults; }
    int Count() const { return int(m_log.size()); }

private:
    QList<QPair<Kind, QString>> m_log;
    QList<bool> m_answers;
    QStringList m_yesDefaults;
};
