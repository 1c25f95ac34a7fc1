// Runs a piece of a test in a child process without the superuser's rights, whom permissions
// do not bind: the superuser takes the identity of "nobody" there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// The child's wait status. The child exits with what the body answers, or with 3 when it
// cannot give up the superuser's rights.
template <class Body>
int WaitStatusOfUnprivileged(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}
