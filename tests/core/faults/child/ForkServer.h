#pragma once
// The fork server of the fault harness's runners: one program start, a
// process of its own for each run.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

/// Forks a process for each request read from the standard input and
/// runs it there (see DoorFaultRun.cpp for the requests).
inline int serveRuns(int (*runOnce)(const std::vector<std::string>&))
{
    for (std::string line; std::getline(std::cin, line);) {
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        std::size_t dash = 0;
        while (dash < fields.size() && fields[dash] != "--")
            ++dash;
        if (dash + 2 >= fields.size()) {
            std::cout << "bad request" << std::endl;
            continue;
        }
        std::cout.flush();
        const pid_t child = ::fork();
        if (child == 0) {
            for (std::size_t i = 0; i < dash; ++i) {
                const std::size_t equals = fields[i].find('=');
                ::setenv(fields[i].substr(0, equals).c_str(), fields[i].substr(equals + 1).c_str(), 1);
            }
            const int out = ::open(fields[dash + 1].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0 || ::dup2(out, 1) < 0)
                ::_exit(127);
            // A run that waits for good (a lock never freed) ends.
            ::alarm(60);
            const int code = runOnce(std::vector<std::string>(fields.begin() + std::ptrdiff_t(dash) + 2, fields.end()));
            std::cout.flush();
            std::exit(code);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0) {
        }
        std::cout << (child > 0 ? status : -1) << std::endl;
    }
    return 0;
}

