// The display's power state as an X server reports it through the DPMS extension.
#pragma once

#include "present/display_watch.h"

struct xcb_connection_t;

/// Asks the server behind `connection` for its DPMS state, one round trip; a server without the
/// extension is not asked and answers "no extension", as a failed request does.
DpmsReading ReadDpms(xcb_connection_t* connection);
