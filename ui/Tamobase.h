// The picture loader of the splash window. The input rules once here live in
// vesk/Veskinput.h; they come along for the frames that read their boxes with them.
#pragma once

#include "vesk/Veskinput.h"

#include <QString>

class QLabel;

// Loads AppDirectory() + path into the label. When that fails, an error box owned by
// the main window says so and the label keeps its picture; nothing is raised.
void LoadPicture(QLabel* image, const QString& path);
