#pragma once
// The HotSync exchange with a Palm handheld through text files in one
// folder, the exchange folder: the preference "sptdata" (a path starting
// with "/", else colon-separated folder names from the top of the file
// system, "Disk:Users:ann:Sync" being "/Disk/Users/ann/Sync"); empty, the
// folder "Korvane Hotsync" in the home folder. A folder not there yet is
// made.
//
// Export (mode 1) writes "HalvexC.txt" ("OOU"), "HalvexFormMTP.txt" (the
// item captions, then the user list and the eight data lists of the
// personality, each a line "7:name:" "|" value ... "|") and "HalvexMTP.txt"
// (one line per item: an empty field, the id, fields 1 to 6, 16, the first
// 48 characters of 36 with each line end as "-", the status and an empty
// field). Lines end with CR; a field holding a comma, quote or line end is
// quoted. Each file is written whole or not at all.
//
// Import (mode 0) applies "HalvexPTM.txt", written by the handheld in the
// same layout: each record's id is made a new item when it is not stored,
// its fields 1 to 6 (and 16, 36 and the status where the record has them)
// are written, the status "In", "Out", "New" (any case) or empty stored as
// "IN", "OUT", "NEW", and the item is stamped. The run is one transaction
// (records/bulkrun.h): a record of fewer than eight fields or a refused
// statement ends it with "Error in syncronised data at line N" and nothing
// applied. The numbering row "*****" is never exported nor imported.
#include <QString>
#include <QStringList>

namespace datastore {

struct SyncOutcome {
    // False when the run could not start (no returned file, an exchange
    // folder that is none): the caller shows its start page.
    bool started = false;
    bool done = false;
    // Item lines written, or records applied.
    int records = 0;
};

// The exchange folder as the preference names it; empty when it names no
// folder ("::").
QString exchangefolder(const QString &sptdata);

// captions: the nine captions of the form file's first line (the item
// details page's labels of fields 0 to 6, 36 and 16), read by the caller.
SyncOutcome syncronisemobile(int mode, const QStringList &captions = {});

} // namespace datastore
