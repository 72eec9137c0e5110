#include "mainwindow/thermalwinside.h"

#include "mainwindow/mainwindow.h"
#include "thermalwin/thermallinks.h"
#include "uitable/kinds.h"

namespace mainwin {

namespace {

class MainWindowSide : public thermalwin::MainSide {
public:
    QWidget *mainWindow() override { return mainwin::exists() ? &mainwin::instance() : nullptr; }
    void setTherwinopen(int value) override
    {
        if (mainwin::exists())
            mainwin::instance().therwinopen = value;
    }
    QStringList visibleLabstarts() override
    {
        QStringList texts;
        if (!mainwin::exists())
            return texts;
        for (int i : {2, 3, 4, 8, 9, 10})
            if (auto *f = mainwin::instance().labstart(i); f && f->isVisible())
                texts << f->text();
        return texts;
    }
    void batchPrinted() override
    {
        if (mainwin::exists())
            mainwin::instance().globquant.clear();
    }
};

} // namespace

thermalwin::MainSide &thermalSide()
{
    static MainWindowSide side;
    return side;
}

} // namespace mainwin
