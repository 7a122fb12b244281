// Enter and Escape in the login and password dialogs, which have neither a default
// nor a cancel button.
#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

// Enter only presses a focused button, nothing else submits; Escape does nothing.
// True when the key was taken.
inline bool TakeDialogKey(QWidget* dialog, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(dialog->focusWidget()))
            button->click();
        event->accept();
        return true;
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}
