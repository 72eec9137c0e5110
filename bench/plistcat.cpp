// plistcat [--xmldict] IN OUT: reads the property list or xmldict document
// IN with XMLDictionary and writes it again to OUT, as a property list (or
// with --xmldict as xmldict). Exit 0; 1 with OUT untouched when IN is
// refused; 2 when OUT cannot be written. A development tool, not part of
// the program.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "plist/xmldictionary.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool xmldict = args.removeAll(QStringLiteral("--xmldict")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: plistcat [--xmldict] IN OUT\n");
        return 2;
    }
    Dictionary dict;
    if (!plist::XMLDictionary::LoadXML(dict, args.at(0))) {
        std::fprintf(stderr, "plistcat: %s refused\n", qPrintable(args.at(0)));
        return 1;
    }
    if (!plist::XMLDictionary::SaveXML(dict, args.at(1), !xmldict)) {
        std::fprintf(stderr, "plistcat: cannot write %s\n", qPrintable(args.at(1)));
        return 2;
    }
    return 0;
}
