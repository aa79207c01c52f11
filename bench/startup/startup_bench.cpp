// Time from process start to the first rendered frame of the app's root view, against the
// floor of a minimal Qt Quick program, with the peak memory of both, and where the app's time
// goes (startup_phases). Run under a display (xvfb-run -a build/bench/startup_bench on a
// machine without one). The programs run with folders of their own for the app's data,
// settings and runtime socket: a running app of the user is neither reached nor touched.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    bool ok = false;
    double milliseconds = 0;
    /// Processor time of the whole run (every thread, user and system).
    double cpuMilliseconds = 0;
    long peakKb = 0;
    /// Each "phase <name> <ns>" line, as milliseconds after the start.
    std::vector<std::pair<std::string, double>> phases;
};

/// The start of a child in the steady clock, for the phases it reports.
std::chrono::steady_clock::time_point g_started;

void readPhases(const std::string &output, Sample &sample)
{
    std::istringstream lines(output);
    std::string word, name;
    long long nanoseconds = 0;
    while (lines >> word >> name >> nanoseconds) {
        if (word != "phase")
            continue;
        const auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
        sample.phases.emplace_back(name, std::chrono::duration<double, std::milli>(at - g_started).count());
    }
}

Sample runOnce(const std::vector<std::string> &command, bool readAll = false)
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
    g_started = start;
    Sample sample;
    char buffer[4096];
    ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
    const auto frame = std::chrono::steady_clock::now();
    std::string output(buffer, size_t(std::max<ssize_t>(got, 0)));
    for (ssize_t more = got; readAll && more > 0;) {
        more = read(pipeFds[0], buffer, sizeof(buffer));
        if (more > 0)
            output.append(buffer, size_t(more));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.ok = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    sample.milliseconds = std::chrono::duration<double, std::milli>(frame - start).count();
    sample.peakKb = usage.ru_maxrss;
    sample.cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    readPhases(output, sample);
    return sample;
}

/// Folders of the bench's own for the app's data, settings and runtime socket.
void useOwnFolders()
{
    char folder[] = "/tmp/vantelia-startup-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string root = folder;
    for (const char *sub : {"/data", "/config", "/runtime"})
        mkdir((root + sub).c_str(), 0700);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
}

/// Median time of each phase after the start, and of each step from the phase before.
void printPhases(const std::vector<Sample> &samples)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> at, step;
    for (const Sample &sample : samples) {
        double previous = 0;
        for (const auto &[name, ms] : sample.phases) {
            if (std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
            at[name].push_back(ms);
            step[name].push_back(ms - previous);
            previous = ms;
        }
    }
    std::printf("where the app's first frame goes (startup_phases, medians in ms):\n");
    std::printf("  %-12s %8s %8s\n", "step", "took", "at");
    for (const std::string &name : order) {
        std::vector<double> a = at[name], d = step[name];
        std::sort(a.begin(), a.end());
        std::sort(d.begin(), d.end());
        std::printf("  %-12s %8.1f %8.1f\n", name.c_str(), d[d.size() / 2], a[a.size() / 2]);
    }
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
    const std::vector<std::string> phases = {STARTUP_PHASES};
    useOwnFolders();

    // One start of each first, so that both find their files in the page cache.
    if (!runOnce(app).ok || !runOnce(floor).ok) {
        std::fputs("startup_bench: a program did not show its first frame (is there a display?)\n", stderr);
        return 1;
    }
    std::vector<double> appMs, floorMs, appCpu, floorCpu;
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
        appCpu.push_back(a.cpuMilliseconds);
        floorCpu.push_back(f.cpuMilliseconds);
        appKb.push_back(a.peakKb);
        floorKb.push_back(f.peakKb);
    }
    const double appTime = median(appMs), floorTime = median(floorMs);
    const double appMb = double(*std::max_element(appKb.begin(), appKb.end())) / 1024.0;
    const double floorMb = double(*std::max_element(floorKb.begin(), floorKb.end())) / 1024.0;
    std::printf("runs: %d each\n", runs);
    std::printf("first frame, median: app %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.5)\n", appTime,
                floorTime, appTime / floorTime);
    std::printf("peak RSS: app %.1f MB, floor %.1f MB, ratio %.2f (goal <= 1.6)\n", appMb, floorMb,
                appMb / floorMb);
    // Less sensitive than the wall clock to other work on the machine.
    const double appCpuTime = median(appCpu), floorCpuTime = median(floorCpu);
    std::printf("processor time to the first frame, median: app %.1f ms, floor %.1f ms, ratio %.2f\n",
                appCpuTime, floorCpuTime, appCpuTime / floorCpuTime);

    std::vector<Sample> phaseSamples;
    for (int i = 0; i < runs; ++i) {
        const Sample p = runOnce(phases, true);
        if (!p.ok) {
            std::fputs("startup_bench: a run of startup_phases failed\n", stderr);
            return 1;
        }
        phaseSamples.push_back(p);
    }
    printPhases(phaseSamples);
    return 0;
}
