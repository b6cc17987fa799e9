#pragma once

// The talvero-camera program as a process of its own beside the bench, headless, its reports
// thrown away: the camera answers from its own process as a camera on the network or the line
// would, not from the keypad's event loop.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class CameraProcess final {
public:
    // Runs program with the options given after --headless.
    CameraProcess(const char* program, const std::vector<std::string>& options) {
        std::vector<std::string> words{program, "--headless"};
        words.insert(words.end(), options.begin(), options.end());
        m_child = ::fork();
        if (m_child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            std::vector<char*> argv;
            argv.reserve(words.size() + 1);
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            _exit(127);
        }
    }
    ~CameraProcess() {
        if (m_child > 0) {
            ::kill(m_child, SIGTERM);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    CameraProcess(const CameraProcess&) = delete;
    CameraProcess& operator=(const CameraProcess&) = delete;

    bool Started() const { return m_child > 0; }

private:
    pid_t m_child = -1;
};
