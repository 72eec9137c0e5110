#pragma once
// What the record display, find and creation operations call in the parts
// around them: the details pages' own methods, the list fillers of the
// history lists, the commit step of the window's navigation, the automatic
// numbering, the picture store and the record list. Each link starts with the
// least that keeps the record layer whole (noted beside it); the part that
// owns the real routine sets the link when it is built. Tests set links to
// watch the calls.
#include "db/database.h"

#include <QImage>
#include <QString>
#include <functional>

namespace kinds {
class Listbox;
}

namespace datastore {

struct RecordLayerLinks {
    // The item page's detail panel by code (0, 2, 11 to 14).
    // Default: nothing (the details pages fill the panel themselves).
    std::function<void(int code)> doitemslayer;
    // The user page's item list: the user's booking history.
    // Default: nothing.
    std::function<void(const QString &userId)> getuseritems;
    // The items a user holds now, into a list box. Default: nothing.
    std::function<void(const QString &userId, kinds::Listbox *list)> getuseritemscurrent;
    // The location page's item list. Default: nothing.
    std::function<void(const QString &locationId)> getlocitems;

    // Commits the record shown before a details page is left.
    // Default: datastore::updateornot (commit.cpp), the record commit.
    std::function<void()> updateornot;
    // Saves the record shown on a kind's page over its stored row.
    // Default: nothing (the edit is kept on the page only).
    std::function<void(const QString &table)> dbupdate;

    // The next automatic id of "item", "user" or "loc" (the counter is not
    // moved); a none handle opens the kind's database itself.
    // Default: datastore::getserialnumber (numbering.cpp).
    std::function<QString(const QString &counter, const databaseutils::DbHandle &db)> getserialnumber;
    // Whether a table ("items", "users", "locations") holds a row with that
    // id; mode 0 also reports a found one. Default: datastore::recordalreadyexists (save.cpp).
    std::function<bool(const QString &table, const QString &id, int mode)> recordalreadyexists;
    // Moves a kind's automatic numbering on by one. Default: datastore::serialinc (numbering.cpp).
    std::function<void(const QString &counter, const databaseutils::DbHandle &db)> serialinc;

    // Stores (or, for a null picture, removes) a record's picture; kind 0
    // item, 1 user, 2 location; an empty path means "temp.jpg" in the
    // preferences folder. Default: standin::AddPictureToDatabase (insertnumbering.cpp).
    std::function<void(const databaseutils::DbHandle &db, const QString &id, const QImage &picture, int kind,
                       const QString &path)>
        AddPictureToDatabase;
};

RecordLayerLinks &recordlinks();
// Puts every link back to its default (tests).
void resetRecordLinks();

} // namespace datastore
