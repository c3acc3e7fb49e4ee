// The host's request handed over to the saver in its window.
#include "app/hosted_run_qt.h"

#include <cstdio>

#include "run/host_window_run_qt.h"
#include "settings/settings.h"

int RunHosted(const HostWindowRequest& host) {
    if (host.Kind == HostWindowKind::Invalid) {
        std::fprintf(stderr, "vennora: %s\n", host.Problem.c_str());
        return 1;
    }
    const SettingsOverrides overrides = host.Overrides;
    return RunHostWindow(host.Kind == HostWindowKind::Window ? host.Window : 0,
                         [overrides](Settings& settings) { ApplyOverrides(overrides, settings); });
}
