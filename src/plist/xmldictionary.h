#pragma once
// XMLDictionary: a Dictionary tree as an XML document, in the published
// property-list 1.0 form (root "plist" around one "dict") or in our own
// xmldict 1.1 form (the entries directly in the root "xmldict", with
// elements for no value, colours and files besides). Both are laid out the
// same way: one element a line, indented by tabs, data in Base64 lines of
// 45 characters.
//
// Dates: the property-list form writes the instant in UTC with a trailing
// "Z" and reads a trailing "Z" as UTC; the xmldict form writes and reads the
// local calendar fields. Integers: 32-bit values read back as int, larger
// ones as qint64; 64-bit integers are written as "integer" and singles as
// "real" in both forms.
//
// Reading never changes the caller's dictionary unless the whole document
// was understood: the document is read into a tree of its own first and
// then merged (a dictionary under a key that already holds one keeps its
// other entries; every other value replaces what the key held).
#include <QByteArray>
#include <QString>

#include "state/dictionary.h"

namespace plist {

class XMLDictionary {
public:
    // The whole document text, header lines included (UTF-8).
    static QByteArray ExportXMLString(const Dictionary &dict, bool asPlist);
    // Writes the document to a file atomically; false when it could not be
    // written (an existing file then stays as it was).
    static bool SaveXML(const Dictionary &dict, const QString &file, bool asPlist);
    // Reads a document from a file or from its text into `dict`; false, with
    // `dict` unchanged, when the file cannot be read, the text is not
    // well-formed XML, a property list holds no "dict" first, or the version
    // is newer than the form's (1.0 for "plist", 1.1 for any other root).
    static bool LoadXML(Dictionary &dict, const QString &file);
    static bool LoadXMLText(Dictionary &dict, const QByteArray &text);

    // The "real" text: the shortest that reads back as the same double, at
    // least one decimal, no leading zero before the point (3 gives "3.0",
    // 0.25 ".25", 0 ".0"); below 1e-4 and from 1e16 on with an exponent
    // ("1e-20").
    static QString realText(double value);
    // What a dictionary reads as on its own (no merge), or false.
    static bool parse(const QByteArray &text, Dictionary &out);
};

} // namespace plist
