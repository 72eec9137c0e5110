#pragma once
// "Resize Database Images": a copy of the items database, "halvxitems2",
// whose item pictures are at most 150 pixels wide (in proportion, 16-bit
// colour), for a handheld or a web catalogue that cannot take the full
// pictures. The items database itself is never changed.
//
// The copy's database and its tables are made when missing. A run with
// From Record 0 copies every item (an item already in the copy is
// overwritten, so a second run is a refresh); From Record n goes on with
// the pictures after the first n, in the order of their ids, and copies no
// item. A picture that cannot be read is counted and left out; the run goes
// on. The progress window shows the counts every 50 rows; the run ends by
// saying what it did.
#include <QSize>
#include <QString>

namespace datastore {

inline const QString kResizedItemsBase = QStringLiteral("halvxitems2");
inline constexpr int kResizedPictureWidth = 150;

// The size a picture is stored at in the copy: its own up to 150 wide, else
// 150 wide and its height in the same proportion, rounded (never 0).
QSize resizedPictureSize(const QSize &size);

struct ResizeCounts {
    bool ran = false;  // the copy's database opened and the items' too
    int items = 0;     // item rows copied
    int pictures = 0;  // pictures stored in the copy
    int skipped = 0;   // the first pictures left for a later run (From Record)
    int unreadable = 0; // picture rows that held no picture the reader takes
    // The item whose row in the copy another station kept held: the run
    // stopped there (what it wrote before stays).
    QString heldAt;
};

// Runs it; fromRecord is the settings window's "From Record" text (a number,
// anything else 0).
ResizeCounts resizepictures(const QString &fromRecord);

} // namespace datastore
