// The display's power state from the DPMS extension, on an xcb connection.
#include "present/display_power_x11.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>

DpmsReading ReadDpms(xcb_connection_t* connection) {
    // The extension's presence is known from the connection's setup after the first query.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    if (extension == nullptr || extension->present == 0) {
        return {};
    }
    xcb_dpms_info_reply_t* info =
        xcb_dpms_info_reply(connection, xcb_dpms_info(connection), nullptr);
    if (info == nullptr) {
        return {};
    }
    const DpmsReading reading{true, info->state != 0, info->power_level};
    std::free(info);
    return reading;
}
