// The UI service of the command-line tools in bench/: a message goes to
// standard error under the tool's name, every question is answered No and
// every prompt declined, and the messages are counted (a tool that showed
// one exits with 1).
#pragma once

#include "ui/uiservice.h"

#include <cstdio>

namespace bench {

class ConsoleUi final : public ui::UiService {
public:
    explicit ConsoleUi(const char *tool) : m_tool(tool) {}
    int messages = 0;
    void message(const QString &text, const QString &) override
    {
        ++messages;
        std::fprintf(stderr, "%s: %s\n", m_tool, qPrintable(text));
    }
    ui::Answer question(const QString &text, const QString &, bool, QWidget *) override
    {
        message(text, {});
        return ui::Answer::No;
    }
    bool prompt(const QString &text, const QString &, QString &, bool) override
    {
        message(text, {});
        return false;
    }
    void progressShow(const QString &) override {}
    void progressSetCaption(const QString &) override {}
    void progressClose() override {}
    bool progressVisible() const override { return false; }

private:
    const char *m_tool;
};

} // namespace bench
