#include "wizard/platform/application_scope.h"

#include <dlfcn.h>
#include <QThread>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt ends the process when the X server it is told to use does not answer, so the server is
// asked first through the same client library. Without that library Qt could not use X either.
bool XServerAnswers(const char* display) {
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    using Connect = void* (*)(const char* display, int* screen);
    using HasError = int (*)(void* connection);
    using Disconnect = void (*)(void* connection);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    bool answers = false;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        // A failed connection is a valid object that reports its error and may be ended.
        void* connection = connect(display, nullptr);
        answers = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(library);
    return answers;
}

// A chosen platform or a Wayland display is trusted; an X display alone must answer.
bool DisplayAvailable() {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY")) {
        return true;
    }
    return IsSet("DISPLAY") && XServerAnswers(std::getenv("DISPLAY"));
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
    if (!DisplayAvailable()) {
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
