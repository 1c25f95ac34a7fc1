#include "wizard/platform/application_scope.h"

#include <QThread>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

bool EnvironmentNamesDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// QApplication keeps references to these for its whole life.
int g_argc = 1;
char g_programName[] = "scenecal64";
char* g_argv[] = {g_programName, nullptr};

}  // namespace

ApplicationScope::ApplicationScope() {
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        ready_ = qobject_cast<QApplication*>(existing) != nullptr &&
                 QThread::currentThread() == existing->thread();
        return;
    }
    if (!EnvironmentNamesDisplay()) {
        return;
    }
    // Qt sets the process locale from the environment; the host keeps the one it had.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string savedLocale = current != nullptr ? current : "C";
    g_argc = 1;
    own_ = std::make_unique<QApplication>(g_argc, g_argv);
    std::setlocale(LC_ALL, savedLocale.c_str());
    ready_ = true;
}

ApplicationScope::~ApplicationScope() = default;
