// The saver in a host's window as the host's command line asks for it.
#pragma once

#include "app/host_window.h"

/// Runs the saver in the window `host` names (see RunHostWindow), with the settings options of
/// the host's command line for this run only. An invalid request fails with its problem on
/// stderr and exit code 1, before the display is touched.
int RunHosted(const HostWindowRequest& host);
