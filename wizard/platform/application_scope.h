// The Qt application a modal run needs: the host's own when it has one, else one made for the
// run and ended when the scope ends.
#pragma once

#include <QApplication>
#include <memory>

class ApplicationScope {
public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    // False when no window can be shown on this thread: no display to show it on, or an X
    // display whose server does not answer (Qt would abort the process on either), a
    // core-only application, or a thread other than the one of the host's application.
    bool Ready() const { return ready_; }

private:
    std::unique_ptr<QApplication> own_;
    bool ready_ = false;
};
