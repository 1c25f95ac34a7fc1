/*
 * Makes or joins the one Qt application a modal run needs and records whether windows can be
 * shown.
 */
#include "wizard/platform/application_scope.h"

#include <QThread>
#include <clocale>

#include "wizard/platform/gui_platform.h"

ApplicationScope::ApplicationScope(const char* programName) : programName_(programName) {
    // An existing application is used only if it is a GUI one and this is its thread; nothing is
    // made.
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        ready_ = qobject_cast<QApplication*>(existing) != nullptr &&
                 QThread::currentThread() == existing->thread();
        return;
    }
    if (!GuiPlatformAvailable()) {
        return;
    }
    // Qt sets the process locale from the environment; the host keeps the one it had.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string savedLocale = current != nullptr ? current : "C";
    argv_[0] = programName_.data();
    own_ = std::make_unique<QApplication>(argc_, argv_);
    // Put back right after construction, so the host keeps the locale it had.
    std::setlocale(LC_ALL, savedLocale.c_str());
    ready_ = true;
}

ApplicationScope::~ApplicationScope() = default;
