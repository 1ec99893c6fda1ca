// The LV2 bundle's manifest writer for this build (the `juce_lv2_helper` target, which JUCE runs
// on the built module after linking). It is JUCE's own helper, compiled in whole. Writing ui.ttl
// creates the editor to ask whether it resizes; the helper tells the editor to leave out its web
// view (WebKit's processes crashed the step at times), and a private Xvfb serves as the display
// on a build machine without one.
#define main juceLv2ManifestHelperMain
#include <juce_audio_plugin_client/LV2/juce_LV2ManifestHelper.cpp>
#undef main

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Starts Xvfb on a display it picks itself; returns its pid (0 when it could not start). */
pid_t startPrivateDisplay()
{
    int fds[2];
    if (pipe (fds) != 0)
        return 0;

    const auto pid = fork();
    if (pid == 0)
    {
        // Ends with the helper, and never holds the build's output open after it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        close (fds[0]);
        const auto fd = std::to_string (fds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24", (char*) nullptr);
        _exit (127);
    }
    close (fds[1]);
    if (pid < 0)
    {
        close (fds[0]);
        return 0;
    }

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (fds[0]);

    if (number.empty())
    {
        waitpid (pid, nullptr, 0);
        return 0;
    }
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}
} // namespace

int main (int argc, const char** argv)
{
    // The editor is made only to ask whether it resizes: without its web view (PluginEditor.cpp).
    setenv ("TINDLE_LV2_MANIFEST", "1", 1);
    const auto* display = std::getenv ("DISPLAY");
    const auto xvfb = display == nullptr || *display == 0 ? startPrivateDisplay() : pid_t { 0 };

    const auto result = juceLv2ManifestHelperMain (argc, argv);

    if (xvfb > 0)
    {
        kill (xvfb, SIGTERM);
        waitpid (xvfb, nullptr, 0);
    }
    return result;
}
