#include "app/thermalside.h"

#include "app/state/enginestate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "thermal/window/thermallinks.h"
#include "thermal/window/thermalwin.h"
#include "ui/common/ButtonBox.h"

namespace app {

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
    void showPrinterInstall() override
    {
        mainwin::printerinstall()->showPrinterInstall();
    }
};

} // namespace

void linkThermalWindow()
{
    static MainWindowSide side;
    thermalwin::setMainSide(&side);
    thermalwin::install();
}

void showThermalWindow()
{
    thermalwin::ThermalWin &w = thermalwin::ThermalWin::instance();
    w.ShowWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
    // A layout loaded gives the label's size; without one the saved size
    // stands.
    if (mainwin::exists() && mainwin::instance().therwinopen == 1 && parselabels::lwidth > 0 &&
        parselabels::lheight > 0) {
        w.setText(QStringLiteral("width1"), QString::number(parselabels::lacross * parselabels::lwidth));
        w.setText(QStringLiteral("FeedLength"), QString::number(parselabels::lheight));
    }
}

} // namespace app
