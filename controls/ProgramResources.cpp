/*
 * Looks up icons by number among the compiled-in resources, registering those once beforehand; an
 * unknown number gives an empty icon.
 */
#include "controls/ProgramResources.h"

#include <QFile>

void EnsureProgramResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(tz4870);
        return true;
    }();
    (void)registered;
}

QIcon ProgramIcon(int id) {
    EnsureProgramResources();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
