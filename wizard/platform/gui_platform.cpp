#include "wizard/platform/gui_platform.h"

#include <dlfcn.h>
#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>
#include <QStringList>

namespace {

// The interface that Qt's platform plugins implement.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

// The platforms Qt tries, in its order: those that QT_QPA_PLATFORM lists (";" between
// entries, ":" before an entry's arguments), else Wayland when a Wayland display or session
// is named, then X.
QByteArrayList CandidatePlatforms() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        QByteArrayList defaults;
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland") {
            defaults << "wayland";
        }
        return defaults << "xcb";
    }
    QByteArrayList names;
    for (const QByteArray& entry : chosen.split(';')) {
        names << entry.split(':').first().toLower();
    }
    return names;
}

// Where Qt looks for platform plugins: its own plugin folder, the folders of QT_PLUGIN_PATH
// and the program's folder, each with "platforms" below, and QT_QPA_PLATFORM_PLUGIN_PATH.
QStringList PlatformPluginFolders() {
    QStringList pluginFolders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    pluginFolders
        << qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    pluginFolders
        << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    QStringList folders;
    for (const QString& folder : pluginFolders) {
        folders << folder + QStringLiteral("/platforms");
    }
    folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                   .split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return folders;
}

// The names of the installed platforms, from the plugins' metadata, without loading them.
QSet<QByteArray> InstalledPlatforms() {
    QSet<QByteArray> installed;
    for (const QString& folder : PlatformPluginFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            if (!QLibrary::isLibrary(file)) {
                continue;
            }
            const QJsonObject metaData = QPluginLoader(dir.filePath(file)).metaData();
            if (!metaData.value(QStringLiteral("IID"))
                     .toString()
                     .startsWith(QLatin1String(kPlatformInterface))) {
                continue;
            }
            const QJsonArray keys = metaData.value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const QJsonValue& key : keys) {
                installed.insert(key.toString().toLower().toUtf8());
            }
        }
    }
    return installed;
}

// The display servers are asked through the client libraries that the platform plugins use;
// without its library a plugin could not run either. Qt's X platform gives up when the server
// of DISPLAY does not answer.
bool XServerAnswers() {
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
        void* connection = connect(nullptr, nullptr);
        answers = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(library);
    return answers;
}

// Qt's Wayland platform gives up when no compositor serves WAYLAND_DISPLAY (default
// "wayland-0") in XDG_RUNTIME_DIR.
bool WaylandCompositorAnswers() {
    // A socket handed down by the compositor can be taken only once: it is left to Qt.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return true;
    }
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    using Connect = void* (*)(const char* name);
    using Disconnect = void (*)(void* display);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
    bool answers = false;
    if (connect != nullptr && disconnect != nullptr) {
        if (void* display = connect(nullptr)) {
            answers = true;
            disconnect(display);
        }
    }
    dlclose(library);
    return answers;
}

// The platforms that need a display server are asked whether theirs answers; the others
// (offscreen, minimal, framebuffers, VNC) start wherever they are installed.
bool PlatformStarts(const QByteArray& name) {
    if (name == "xcb") {
        return XServerAnswers();
    }
    if (name.startsWith("wayland")) {
        return WaylandCompositorAnswers();
    }
    return true;
}

}  // namespace

bool GuiPlatformAvailable() {
    const QSet<QByteArray> installed = InstalledPlatforms();
    for (const QByteArray& name : CandidatePlatforms()) {
        if (installed.contains(name) && PlatformStarts(name)) {
            return true;
        }
    }
    return false;
}
