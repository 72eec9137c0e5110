// The print run under the record layer's entry points (see printrun.h).
#include "print/printrun.h"

#include "records/listrun.h"

namespace printrun {

namespace {

class Installed final : public parselabels::PrintRun {
public:
    void printlabel(QPainter *g, QString &query, int mode, int pageLeft, int pageTop) override
    {
        run(g, query, mode, pageLeft, pageTop);
    }
    void printerprintlabel() override { printrun::printerprintlabel(); }
};

} // namespace

void install()
{
    static Installed installed;
    parselabels::setPrintRun(&installed);
}

} // namespace printrun
