// The Qt application a modal run needs: the host's own when it has one, else one made for the
// run and ended when the scope ends.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

class ApplicationScope {
public:
    // programName names an application made here (its argv[0]).
    explicit ApplicationScope(const char* programName = "scenecal64");
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    // False when no window can be shown on this thread: no GUI platform that can start (Qt
    // would abort the process), a core-only application, or a thread other than the one of
    // the host's application.
    bool Ready() const { return ready_; }

private:
    // QApplication keeps references to its arguments for its whole life.
    std::string programName_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> own_;
    bool ready_ = false;
};
