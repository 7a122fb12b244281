// Makes a database file from the schema script when it does not exist yet; an
// existing file is never touched.
//   vuzur-makedb SCHEMA DATABASE [USER [PASSWORD]]
#include "data/Databasecreate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() > 5) {
        std::fprintf(stderr, "usage: vuzur-makedb SCHEMA DATABASE [USER [PASSWORD]]\n");
        return 2;
    }
    const bool existed = QFileInfo::exists(args[2]) || QFileInfo(args[2]).isSymLink();
    const QString error = args.size() == 3   ? CreateDatabaseFromSchema(args[1], args[2])
                          : args.size() == 4 ? CreateDatabaseFromSchema(args[1], args[2], args[3])
                                             : CreateDatabaseFromSchema(args[1], args[2], args[3], args[4]);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "vuzur-makedb: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (!existed)
        std::printf("vuzur-makedb: created %s\n", args[2].toLocal8Bit().constData());
    return 0;
}
