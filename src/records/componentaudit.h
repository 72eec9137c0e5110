#pragma once
// Kit audits: a file of scanned ids holds sections, each the master item's
// id, the ids of the components at hand and the master's id again (or the
// end of the file). Each section is held against the master's component
// list (complist) and gives result lines, written as comma-separated
// records (a field holding a comma, quote or line end quoted) each ended by
// a CR, into "importcomponents.txt" in the support folder:
//   checkcomponents:  "A,a3,Missing" for a component not scanned,
//                     "A,a2,Extra" for a scan that is no component,
//                     "A,,Complete", or "X,,Master Missing" with an Extra
//                     line for each scan of a section whose id is no item;
//   checkcomponents2: each list entry needs a scan of its own;
//                     "A,a1,1,Drill,Blue,Missing" (the stored name's two
//                     parts) lowers the component's quantity in stock by 1
//                     (never below 0; one with none in store keeps it),
//                     "A,,0,Complete", "X,,0,Master Missing", "X,b,-1,Extra".
// Ids match whole and without regard to letter case (a scan of 112 is no
// scan of 12); blank lines and the numbering row are no ids.
//
// The quantities of checkcomponents2 are one unit of work with the result
// file (records/bulkrun.h): a refused statement or a file that cannot be
// written leaves both as they were and says so. Holding the Control key
// stops after the section in hand; what was found so far is written. The
// caller lists a result through its report layout (outcome.layout).
#include <QString>

namespace datastore {

struct AuditOutcome {
    // False when no file was there ("Update cancelled no file chosen"):
    // the caller shows its start page.
    bool started = false;
    bool cancelled = false;
    // The result lines, each ended by a CR; empty when the file held no id
    // (then no result file was written).
    QString lines;
    // The result file written, and the report layout that lists it
    // ("MissingList", "MissingList2"); both empty when nothing was written.
    QString resultFile;
    QString layout;
};

// mode 1: file is a bare name in the support folder ("autoimport.txt") or
// a path; any other mode: the file the user chose in the caller's open
// dialog, empty when it was cancelled.
AuditOutcome checkcomponents(const QString &file, int mode);
AuditOutcome checkcomponents2(const QString &file, int mode);

} // namespace datastore
