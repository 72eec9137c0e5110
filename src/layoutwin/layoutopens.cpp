/*
 * Loads a layout by joining its name to the current library folder, making that path the
 * document's layout name and reading the file into the layout handed in.
 */
#include "layoutwin/layoutopens.h"

#include "layout/loader.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "state/labelrun.h"

#include <QDir>

namespace layoutwin {

namespace pl = parselabels;

void InPlaceOpens::openLayout(pl::OpenLayout &layout, const QString &name)
{
    // Kept because the name is changed before the load; a refused load puts it back.
    const QString before = layout.doc.file.labellayoutname;
    pl::SetLabelLayoutName(layout.doc, nullptr, pl::lpath2() + name);
    // A file the load refused (it said why) does not become the layout.
    if (pl::loadtemplate(layout, layout.run, layout.doc.file.labellayoutname, false) == pl::LoadOutcome::Refused) {
        pl::SetLabelLayoutName(layout.doc, nullptr, before);
        return;
    }
    pl::EditorState &ed = *layout.editor;
    // -1 means nothing selected, so no index from the previous layout is left.
    ed.cfield = ed.cfield2 = ed.selection = -1;
}

void InPlaceOpens::openInEditMode(pl::OpenLayout &layout, const QString &name)
{
    const QString path = QDir(pl::lpath2()).filePath(name);
    layout.doc.file.labellayoutname = path;
    pl::loadtemplate(layout, layout.run, path, false);
}

LayoutOpens &inPlaceOpens()
{
    static InPlaceOpens opens;
    return opens;
}

} // namespace layoutwin
