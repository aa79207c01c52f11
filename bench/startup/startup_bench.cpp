// Time from process start to the first rendered frame of the app's root view, against the
// floor of a minimal Qt Quick program, with the peak memory of both. Run under a display
// (xvfb-run -a build/bench/startup_bench on a machine without one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    bool ok = false;
    double milliseconds = 0;
    long peakKb = 0;
};

Sample runOnce(const std::vector<std::string> &command)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeFds[0]);
        std::vector<char *> argv;
        for (const std::string &part : command)
            argv.push_back(const_cast<char *>(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    Sample sample;
    char buffer[16];
    const ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
    const auto frame = std::chrono::steady_clock::now();
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.ok = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    sample.milliseconds = std::chrono::duration<double, std::milli>(frame - start).count();
    sample.peakKb = usage.ru_maxrss;
    return sample;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::vector<std::string> app = {STARTUP_PROBE, APP_LIBRARY};
    const std::vector<std::string> floor = {STARTUP_FLOOR};

    // One start of each first, so that both find their files in the page cache.
    if (!runOnce(app).ok || !runOnce(floor).ok) {
        std::fputs("startup_bench: a program did not show its first frame (is there a display?)\n", stderr);
        return 1;
    }
    std::vector<double> appMs, floorMs;
    std::vector<long> appKb, floorKb;
    for (int i = 0; i < runs; ++i) {
        const Sample a = runOnce(app);
        const Sample f = runOnce(floor);
        if (!a.ok || !f.ok) {
            std::fputs("startup_bench: a run failed\n", stderr);
            return 1;
        }
        appMs.push_back(a.milliseconds);
        floorMs.push_back(f.milliseconds);
        appKb.push_back(a.peakKb);
        floorKb.push_back(f.peakKb);
    }
    const double appTime = median(appMs), floorTime = median(floorMs);
    const double appMb = double(*std::max_element(appKb.begin(), appKb.end())) / 1024.0;
    const double floorMb = double(*std::max_element(floorKb.begin(), floorKb.end())) / 1024.0;
    std::printf("runs: %d each\n", runs);
    std::printf("first frame, median: app %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.5)\n", appTime,
                floorTime, appTime / floorTime);
    std::printf("peak RSS: app %.1f MB, floor %.1f MB, ratio %.2f (goal < 2)\n", appMb, floorMb,
                appMb / floorMb);
    return 0;
}
