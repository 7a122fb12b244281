// Product texts.
#pragma once

#include <QString>

inline const QString AppTitle = QStringLiteral("青枫财务管理高级版");
inline const QString AppNameVersion = QStringLiteral("青枫财务管理高级版 V1.3.0");
