#pragma once
// Answers the program's message boxes and file dialogs from a script, and records what was asked.

#include <QStringList>
#include <deque>

#include "platform/gui/UserPrompts.h"

namespace velmora::test {

class ScriptedPrompts : public UserPrompts {
public:
    std::deque<QMessageBox::StandardButton> answers;  // for Question; Cancel when empty
    std::deque<QString> fileNames;                    // for the file dialogs; "" (cancel) when empty
    QStringList asked;                                // "question|caption|text", "error|text", ...

    QMessageBox::StandardButton Question(QWidget*, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons) override {
        asked << QStringLiteral("question|%1|%2").arg(caption, text);
        return Pop(answers, QMessageBox::Cancel);
    }
    void Error(QWidget*, const QString& text) override { asked << QStringLiteral("error|%1").arg(text); }
    void Information(QWidget*, const QString& caption, const QString& text) override {
        asked << QStringLiteral("information|%1|%2").arg(caption, text);
    }
    QString OpenFileName(QWidget*, const QString& caption, const QString& proposed, const QString& filter) override {
        asked << QStringLiteral("open|%1|%2|%3").arg(caption, proposed, filter);
        return Pop(fileNames, QString());
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& proposed, const QString& filter) override {
        asked << QStringLiteral("save|%1|%2|%3").arg(caption, proposed, filter);
        return Pop(fileNames, QString());
    }

private:
    template <typename T>
    static T Pop(std::deque<T>& q, T fallback) {
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace velmora::test
