#pragma once
// A manifest written back as the text parseManifest reads, so a built one can be edited and
// served with --manifest.
#include "Manifest.h"

#include <QByteArray>

namespace qm::standin {

// UTF-8 text that parses to the same manifest (its `path` aside).
QByteArray manifestText(const Manifest& manifest, const QString& heading = {});

} // namespace qm::standin
