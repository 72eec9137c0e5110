#pragma once
// The one reader of pictures that come from outside the program's own
// hands: a record's stored picture (any shared or imported database may
// hold one) and a picture file a layout names. Decoding is bounded before
// Qt's image readers see the bytes: a PNG chunk or JPEG segment whose
// declared length runs past the bytes present, or a picture that ends
// before its end mark, is refused; the picture's size is read from its
// header and refused above kMaxPictureSide or kMaxPicturePixels; and the
// image allocation is limited (QImageReader::setAllocationLimit).
//
// Each verdict is kept for the run by the picture's content (SHA-1), so a
// label run over many records, or the editor drawing the same layout again
// and again, decodes a picture once; the decoded pictures are kept within a
// 64 MB budget, and one whose pixels would take more than a quarter of it
// is decoded at the scale that takes a quarter (still more than a label
// draws), so it is kept too. A refused picture is written to the
// program's log once, naming whose picture it is; callers that keep a fault
// list (the label walk) add it there too.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace datastore {

// A picture wider or higher than this, or of more pixels, is not decoded.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(32) * 1024 * 1024;
// What one image may take while it is decoded, in megabytes (the pixel
// limit at 32 bits per pixel).
inline constexpr int kPictureAllocationMB = 128;

// Why the bytes are not a picture worth handing to a decoder (a PNG chunk
// or JPEG segment longer than what follows it, a PNG or JPEG without its end
// mark); empty when nothing is wrong with their frame. Other formats are
// left to their reader and the allocation limit.
QString pictureFrameProblem(const QByteArray &bytes);

struct PictureRead {
    QImage image;     // null when there is no picture
    QString refusal;  // why the picture was refused, empty otherwise
    bool tooLarge = false; // refused for its size, not for its frame
};

// The picture held in bytes. whose names the picture in the log ("item
// \"A1\"", "the file /path/logo.png"). Bytes that no reader takes (text,
// an empty field) give a null image without a refusal.
PictureRead decodePicture(const QByteArray &bytes, const QString &whose);

// A picture file read whole (a file over kMaxPictureFileBytes is refused
// unread) and decoded as decodePicture does; a missing or unreadable file
// gives a null image without a refusal. A file read before and not changed
// since (its size, times and inode the same, and settled for a second when
// it was read) is not read again.
inline constexpr qint64 kMaxPictureFileBytes = qint64(128) * 1024 * 1024;
PictureRead readPictureFile(const QString &path);

// How many pictures were handed to a decoder this run (tests: a kept
// verdict is not decoded again).
int pictureDecodeCount();
// How many times a picture file's bytes were read (tests).
int pictureFileReadCount();
// Forgets every kept verdict (tests).
void forgetPictureVerdicts();

} // namespace datastore
