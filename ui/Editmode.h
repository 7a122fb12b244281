// What an edit dialog is opened for: a new row, or the current row changed.
#pragma once

enum class TEditMode {
    Add,
    Modify,
};
