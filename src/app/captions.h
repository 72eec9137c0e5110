#pragma once
// The naming stage of the start-up: the main window's captions and the menu
// texts built from the record-kind words, the edition and the booking mode,
// and the record list's paging captions. Both reach the main window through
// its accessor, which makes it when it does not exist yet.
#include <QString>

namespace init {

// Edition adjustments, plural endings (main.ending, ending2, ending3), the
// button and label captions, the booking-mode caption and the menu texts.
void setstartupcaptions();
// "First n", "Prev n" and "Next n" with n = importstuff::grecordlimit.
void setpagingcaptions();
// Opens the page the preference "openingscreen" chooses.
void openingscreen();

} // namespace init

namespace app {
// The booking modes with separate book-in and book-out commands.
bool splitBookingMode(int bookingmode);
// The booking entries' texts for the current words: "Book Items In from
// Users" and "Book Items Out to Users".
QString bookInCaption();
QString bookOutCaption();
} // namespace app
