#pragma once
// The record lists print through a layout, but the layout engine lives above
// the record layer: it installs itself here at start-up and the list runs
// load their layout through it.
#include <QString>

namespace datastore {

class LayoutLoading {
public:
    virtual ~LayoutLoading() = default;
    // Loads the layout file at `path` as the current layout.
    virtual void loadtemplate(const QString &path, bool bodyOnly) = 0;
};

void setLayoutLoading(LayoutLoading *engine);
LayoutLoading *layoutLoading();

// Makes the layout at `path` the current one and loads it through the
// installed engine; without one the name is set and nothing is read.
void loadLayout(const QString &path);

} // namespace datastore
