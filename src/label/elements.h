#pragma once
// The element lines of a document, typed: each line's kind read from its tag
// as the label walk reads it (the first characters of "<Text", "<Barcode",
// "<Picture", "<Line", "<Rectangle", "<Circle", "<Indicator"), and each
// kind's fields by name. The fields stand at fixed places in the line
// ("<Kind=rotation|X=|Y=|W=|H=|…"), and the walk reads them by place, not by
// the key before the "=", so a line whose keys are misspelt still draws:
// the names here are the places' names, and each value is the text between
// a field's first and second "=", as the walk takes it.
//
// An Element is a view: it reads the document's line when asked, so it
// stays right while the document changes, and is valid only while the
// document lives.
#include "label/document.h"

#include <QList>
#include <QString>

namespace label {

enum class ElementKind { Text, Barcode, Picture, Line, Box, Circle, Indicator };

// The kind of an element line, false for a section marker, a section
// query, a comment or any other line the walk draws nothing for.
bool elementKindOf(const QString &line, ElementKind *kind);
// The turn a line's tag field holds ("<Text=90{…"): after its first "=",
// cut at "{", in whole degrees; 0 for none or a number out of reason.
int rotationOfTag(const QString &tag);
// The data text a line's sixth field holds: after its first "Data=", up to
// a second "Data=" should one stand there.
QString dataOfField(const QString &field);

class Element {
public:
    Element(const Document &doc, int index) : mdoc(&doc), mindex(index) {}

    int index() const { return mindex; }
    ElementKind kind() const;
    // The turn the tag holds ("<Text=90{…"), 0 for none.
    int rotation() const;

    // Common to every kind, in millimetres.
    double x() const { return number(1); }
    double y() const { return number(2); }
    double width() const { return number(3); }
    double height() const { return number(4); }

    // Text, barcode, picture, indicator: the data text as typed, with its
    // quotes and codes.
    QString data() const;

    // Text.
    QString font() const { return value(6); }
    double size() const { return number(7); }
    QString style() const { return value(8); }
    QString align() const { return value(kind() == ElementKind::Barcode ? 8 : 9); }

    // Barcode.
    QString symbology() const { return value(6); }
    double barWidth() const { return number(7); }
    QString item() const { return value(9); }
    QString humans() const { return value(10); }

    // Picture.
    QString scaling() const { return value(6); }

    // Line, box, circle: the pen width; box and circle: the fill; box: the
    // corner's rounding.
    QString pen() const { return value(5); }
    QString fill() const { return value(6); }
    QString corner() const { return value(7); }

    // Indicator: the "value-colour~" list and the outline's width.
    QString colours() const { return value(6); }
    QString outline() const { return value(7); }

    // The value of field n (from 0) of the line, by place.
    QString value(int n) const;

private:
    double number(int n) const;
    const Document *mdoc;
    int mindex;
};

// Every element line of the document, in the document's order (section
// markers and other lines left out).
QList<Element> elements(const Document &doc);

} // namespace label
