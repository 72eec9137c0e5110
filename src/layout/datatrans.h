#pragma once
// A data text in both of its forms: the stored form a layout line keeps
// after "Data=" (codes such as "%*i", "[itemfield1]", "<Loans.userfield3>",
// "%f2%", "^" joins and "/r" breaks) and the display form the editor shows
// ("{SerialNum}", "[Item.Description]", "{Batch}", "&" joins, real line
// breaks). Both directions read one table of pairs built from a Context, so
// what one direction writes the other reads back: toStored(toDisplay(s))
// gives s back, letter case aside: stored codes are read in any letter case
// (as printing reads them) and written back in the table's spelling. A code
// whose display form would come back as another code (two fields with one
// caption, a name equal to a token, two relationships to one table) is
// shown in its stored form. Styled (RTF) texts are translated in their source, every
// form written and sought as the RTF codec (layout/rtf.h) writes it.
// No widgets and no engine state are read here except by fromOpenLayout.
#include <QString>
#include <QStringList>

#include <QList>

#include <memory>
#include <utility>

namespace label {
class Document;
}

namespace datatrans {

struct Context {
    // The record-kind words (items, users, locations).
    QString itemTitle, userTitle, locationTitle;
    // The personality's field names by position (line k of each section);
    // a missing or blank name is a field the personality does not use.
    QStringList itemNames, userNames, locationNames;
    // The item page's captions 29, 30, 31, 32 and 35, in that order.
    QStringList captions;
    // The layout's first four "<Relationship|name|query|table|..." lines.
    QStringList relationships;
    // The layout's own table word (its header line's field 8).
    QString source;
    // The layout's print-time field names, in order.
    QStringList printNames;
    // Plain or styled: FromText takes a text beginning "{\rtf" (any case)
    // as styled.
    enum Form { FromText, Plain, Styled } form = FromText;
};

// The context of the open layout: the personality in use, the item page's
// captions, the document's own relationship lines, source word and
// print-time fields.
Context fromOpenLayout(const label::Document &doc);

// The record kinds a field reference names: 0 items, 1 users, 2 locations.
// The kind whose table is the layout's own source word, -1 when the source
// is none of the three tables.
int ownKind(const Context &ctx);
// The name of the relationship through which the layout reads fields of the
// kind: the last of its first four relationships that reaches the kind's
// table while the layout's own table is another; empty for none. A field of
// another kind with no relationship to it has no record to come from.
QString relationshipTo(const Context &ctx, int kind);
// True when a field of the kind can print on the layout: the layout's own
// kind, a kind a relationship reaches, or any kind on a layout whose source
// is none of the three tables.
bool reachesKind(const Context &ctx, int kind);

// True when the first five characters are "{\rtf", in any letter case.
bool startsRtf(const QString &text);

struct Stored {
    QString text;
    QString error; // empty when the text could be stored
    bool ok() const { return error.isEmpty(); }
};

// One context's table, built once and used for any number of texts.
class Translator {
public:
    explicit Translator(const Context &ctx);
    ~Translator();
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

    // The display form of a stored data text. exact (when given) is false
    // when no display form gives the stored bytes back (a stored text that
    // holds a raw line break, an "&" join or a display token itself); the
    // text returned is then the closest one.
    QString toDisplay(const QString &stored, bool *exact = nullptr) const;
    // The stored form of a display text; an error (and the text unchanged)
    // for a text that cannot stand in a layout line.
    Stored toStored(const QString &display) const;
    // The table's (stored, display) pairs as they stand in plain or styled
    // text, in the order display forms are read back.
    QList<std::pair<QString, QString>> pairs(bool styledForm) const;

private:
    struct Table;
    std::unique_ptr<Table> plain, styled;
    Context::Form form;
};

QString toDisplay(const QString &stored, const Context &ctx, bool *exact = nullptr);
Stored toStored(const QString &display, const Context &ctx);

// The text after the first "=" of a layout line's "Data=" field.
QString dataValue(const QString &field);

} // namespace datatrans
