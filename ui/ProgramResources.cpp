#include "ui/ProgramResources.h"

#include <QFile>

// Qt's resource initialiser has to be named from the global namespace.
static void InitProgramResources() {
    Q_INIT_RESOURCE(tz4870);
}

namespace tz4870 {

void EnsureProgramResources() {
    static const bool registered = [] {
        InitProgramResources();
        return true;
    }();
    (void)registered;
}

QIcon ProgramIcon(int id) {
    EnsureProgramResources();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace tz4870
