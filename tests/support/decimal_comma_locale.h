// The process locale switched to one whose decimal separator is a comma, as a host or a GUI
// toolkit may set it, and back to "C" at the end of the scope. The system's ru_RU is used when
// it exists; otherwise its source, which the "locales" package ships, is compiled into a private
// folder.
#pragma once

#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        if (std::setlocale(LC_ALL, kName) != nullptr) {
            active_ = true;
            return;
        }
        char pattern[] = "/tmp/decimal_comma_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        const std::string command =
            "localedef -c -i ru_RU -f UTF-8 " + (folder_ / kName).string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) >= 0) {
            setenv("LOCPATH", folder_.c_str(), 1);
        }
        active_ = std::setlocale(LC_ALL, kName) != nullptr;
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False when no locale with a decimal comma could be set.
    bool Active() const { return active_; }

private:
    static constexpr const char* kName = "ru_RU.UTF-8";
    std::filesystem::path folder_;
    bool active_ = false;
};
