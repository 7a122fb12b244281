// Password boxes of the login and password dialogs.
#pragma once

#include <QLineEdit>

// Masks with "*", whatever mask character the desktop style would use.
inline void UseStarEcho(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}
