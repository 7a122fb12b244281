// 帮助 → 诊断信息: what whoever helps the user asks first, with a button that copies it.
#pragma once

#include "data/Installsettings.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The lines the window shows: the program's version, the books' place and version,
// the engine's lock folder and where the diagnostic log is.
QString DiagnosticsText(const TInstallSettings& settings, const QString& connectionName);

class T诊断信息窗口 : public QDialog
{
public:
    T诊断信息窗口(QWidget* owner, const TInstallSettings& settings, const QString& connectionName);

    QPlainTextEdit* mem信息;
    QPushButton* btn复制;
    QPushButton* btn关闭;
};
